#pragma once

#include "effects/framework/CNQFXSteppedUnitVst.h"

#include <cstdint>

// The parameter side shared by every pedal model: the model's own copy of its definition records
// (which the stepped base answers from), the stored values in display units (integer steps,
// truncated toward zero) and the value texts. A model supplies its identity, its table, the store
// rule of each parameter (applyValue) and, where they differ, its value texts.
//
// Threads: the engine never stores or reads a parameter while the same unit runs its block routine,
// so the stores below write the block routine's targets and coefficients directly.
class CNQFXPdlBaseVst : public CNQFXSteppedUnitVst
{
public:
    static constexpr VstInt32 kMaxRecords = kMaxSteppedParameters;

    // What a model is: names, VST unique ID, channel counts and its parameter table.
    struct Identity
    {
        const char* effectName;    // getEffectNameImpl, at most 31 characters
        const char* productString; // getProductStringImpl, at most 63 characters
        VstInt32 uniqueId;
        VstInt32 numInputs;
        const ParameterRecord* table;
        VstInt32 numRecords;       // getCount (1)
        VstInt32 numProgramParams; // getCount (0): what a guitar program stores
        VstInt32 moduleCode;       // getModuleCode; 0 when the model has none
    };

    CNQFXPdlBaseVst (audioMasterCallback audioMaster, const Identity& identity); // [message]

    // [message] Truncates toward zero, stores the step and hands it to the model's store rule.
    void setValue (VstInt32 index, float value) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getValueTextFor (VstInt32 index, float value, char* out) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    bool getProductStringImpl (char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kUnitVersion; }
    // A rate change redesigns nothing: each filter follows the rate when its parameter is stored again.
    void sampleRateChanged (float) noexcept override {}

    virtual VstInt32 getModuleCode() const noexcept { return identity.moduleCode; }

    VstInt32 numRecords() const noexcept { return identity.numRecords; }
    VstInt32 storedValue (VstInt32 index) const noexcept; // 0 outside the table
    const ParameterRecord& parameterRecord (VstInt32 index) const noexcept { return records[index]; }

protected:
    bool isValidIndex (VstInt32 index) const noexcept { return index >= 0 && index < identity.numRecords; }

    // The model's store rule for a value already stored as `v`.
    virtual void applyValue (VstInt32 index, VstInt32 v) noexcept = 0;
    // The value text of step v of parameter `index`, without unit; `forValueText` is false for the
    // display text (the two differ in a few models). The default prints v x 0.1 with one decimal.
    virtual void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept;

    // Copies the model's table into the unit again (construction and loadDefaults).
    void copyRecords() noexcept;
    // The load-defaults protocol: the running block reset, `rewrite` writing the model's constants and
    // clearing its running values, the table copied in again, `store` storing what the defaults
    // store, and the unit marked as loaded.
    template <typename Rewrite, typename Store>
    void reloadDefaults (Rewrite&& rewrite, Store&& store) noexcept
    {
        resetDspBlock();
        rewrite();
        copyRecords();
        store();
        setDefaultsLoaded (true);
    }
    // [audio] A one-channel block, input 1 to output 1: `sample (s, k, x)` gives each output from its
    // input sample x (in place in the input, so that flushing it stays there), on the unit's live
    // state s and the block's smoothing coefficient k. A block without frames or channels is left alone.
    template <typename State, typename Sample>
    void processMono (float** in, float** out, VstInt32 frames, Sample&& sample) noexcept
    {
        if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
            return;
        State& s = *liveState<State>();
        const float k = liveBlock()->smoothingCoefficient();
        float* src = in[0];
        float* dst = out[0];
        for (VstInt32 i = 0; i < frames; ++i)
            dst[i] = sample (s, k, src[i]);
    }
    // reloadDefaults for a unit whose constants and memories live in its state: `writeConstants`
    // writes them again, the memories are reset, `clearSmoothed` restarts the knobs' ramps, and the
    // rate-dependent values follow the running rate.
    template <typename Write, typename Clear>
    void reloadDefaultsAfresh (Write&& writeConstants, Clear&& clearSmoothed) noexcept
    {
        reloadDefaults (
            [&]
            {
                writeConstants();
                resetState();
                clearSmoothed();
            },
            [this] { sampleRateChanged (getSampleRateValue()); });
    }
    // setValue (i, default of record i) for i in [first, last], through the virtual store.
    void applyDefaults (VstInt32 first, VstInt32 last) noexcept;
    // v limited to the record's range: filter settings and table indices never leave it.
    VstInt32 clampToRecord (VstInt32 index, VstInt32 v) const noexcept;
    // Stores v clamped to the record's range and returns it.
    VstInt32 storeClamped (VstInt32 index, VstInt32 v) noexcept;

    static void printOneDecimal (char* out, float v) noexcept;
    static void printInteger (char* out, VstInt32 v) noexcept;

    const Identity& identity;
    ParameterRecord records[kMaxRecords] = {};
};
