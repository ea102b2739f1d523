#pragma once

#include "effects/framework/CNQFXSteppedUnitVst.h"

#include <atomic>
#include <cstdint>
#include <cstring>

// The table-driven part that the modulation, delay and reverb models share: one static record table
// per model (the stepped base answers its names, labels and counts, the integer display values and
// their places in 0..1), the value texts, and the tap-tempo protocol with its tempo light. A model is
// its description (TableModelSpec) plus, where it has one, its own signal path in processAudio.
//
// Threads: processBlock runs on the audio thread [audio]; every other operation comes from the
// engine's threads [message]. Values the audio thread reads are single 32-bit words or atomics.

// How the text of a parameter value is made from its integer display value v.
enum class ValueFormat : std::uint8_t
{
    integer,       // "%d" of v
    tenth,         // "%.1f" of v x 0.1
    tenthPlusOne,  // "%.1f" of v x 0.1 + 1
    hundredth,     // "%.2f" of v x 0.01
    factor,        // the note-value list entry v
    choicePlusOne, // "%d" of v + 1
    speed,         // the model's speed table entry v, in Hz
    nameList,      // names[v]
    zeroOrNot,     // names[0] for 0, names[1] otherwise
    signedOffset,  // v - arg, with "+" above zero
    scaled,        // "%d" of v x arg
    displayOnly,   // empty for the value-text calls, "%d" of v for the host display
    frequencyStep, // "%d" of the frequency step table entry v, in Hz
    rateStep,      // "%.2f" of the rate step table entry v, in Hz
};

struct ValueTextRule
{
    ValueFormat format = ValueFormat::integer;
    std::int32_t arg = 0;
    const char* const* names = nullptr;
    std::int32_t nameCount = 0;
};

// Which parameter a finished tap measurement sets.
enum class TapForm : std::uint8_t
{
    none,
    delayTime, // a time in ms, clamped to the parameter's range
    speedStep, // a step of the model's speed table
};

struct TableModelSpec
{
    const char* displayName = "";
    VstInt32 uniqueId = 0;
    VstInt32 numInputs = 2;
    VstInt32 numOutputs = 2;
    const ParameterRecord* records = nullptr;
    const ValueTextRule* texts = nullptr;
    VstInt32 numParameters = 0;
    VstInt32 numProgramParameters = 0;
    bool appendUnit = true;          // the value-text calls append the record's unit
    bool clampOnSetValue = false;    // setValue limits values to the record's range
    bool hasLoadDefaults = true;     // loadDefaults restores the hidden settings
    VstInt32 firstRestoredParameter = -1; // -1: the first hidden parameter
    TapForm tapForm = TapForm::none;
    VstInt32 tapParameter = -1;
    VstInt32 factorParameter = -1;
    float tapTimeoutSeconds = 0.0f;
    const float* speedTable = nullptr;
    VstInt32 speedTableSize = 0;
    VstInt32 moduleCode = 0;
};

// The note values of the FACTOR parameter.
constexpr int kNumFactorValues = 12;
const char* factorText (std::int32_t index) noexcept; // "" outside 0..11
float factorRatio (std::int32_t index) noexcept;       // 0 outside 0..11

// The speed tables, in Hz.
constexpr int kModulationSpeedSteps = 101;
constexpr int kRotarySpeedSteps = 56;
constexpr int kTextremSpeedSteps = 51;
const float* modulationSpeedTable() noexcept;
const float* rotarySpeedTable() noexcept;
const float* textremSpeedTable() noexcept;

// The high-definition reverb's step tables.
std::int32_t calyxFrequencyHz (std::int32_t step) noexcept;
float calyxRateHz (std::int32_t step) noexcept;

// Prints a speed with the precision its size asks for ("0.145", "0.15", "1.5").
void formatSpeed (char* out, std::size_t size, float hz) noexcept;

class CNQFXTableModelVst : public CNQFXSteppedUnitVst
{
public:
    static constexpr VstInt32 kMaxParameters = 22;
    static_assert (kMaxParameters <= kMaxSteppedParameters, "every parameter has its stored step");
    static constexpr float kBlockRate = 44100.0f; // the common state's rate field

    CNQFXTableModelVst (audioMasterCallback audioMaster, const TableModelSpec& spec);
    // For models with a signal path: the model allocates its own DspBlock (createUnitDspBlock).
    struct OwnDspBlock
    {
    };
    CNQFXTableModelVst (audioMasterCallback audioMaster, const TableModelSpec& spec, OwnDspBlock);
    ~CNQFXTableModelVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]

    void setValue (VstInt32 index, float value) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getValueTextFor (VstInt32 index, float value, char* out) noexcept override;
    void getMeterValue (VstInt32 index, float* out) noexcept override;
    void getAuxCount (VstInt32 index, VstInt32* out) noexcept override;
    void setAuxValue (VstInt32 index, void* in) noexcept override;
    void loadDefaults() noexcept override;
    void resetState() noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kUnitVersion; }

    virtual VstInt32 getModuleCode() const noexcept { return modelSpec.moduleCode; }

    const TableModelSpec& spec() const noexcept { return modelSpec; }
    // Samples of one tempo-light period (the delay time or one LFO cycle).
    std::int32_t tempoPeriod() const noexcept { return ledPeriod.load (std::memory_order_relaxed); }

protected:
    // Called by setValue after the value is stored; the model maps it onto its signal path.
    virtual void valueChanged (VstInt32 index, std::int32_t value) noexcept;
    // What the default valueChanged calls: the value as set, the value limited to its record's
    // range (v) and v's place in 0..1 among the record's steps (n).
    virtual void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept {}
    // [message] The role of each parameter slot in a family's block routine, found by its record's
    // name among `names`; `none` for a name not listed and past the model's parameters.
    template <typename Role> struct RoleName
    {
        const char* name;
        Role role;
    };
    template <typename Role, std::size_t N>
    void rolesByName (const RoleName<Role> (&names)[N], Role none, Role (&roles)[kMaxParameters]) const noexcept
    {
        for (VstInt32 i = 0; i < kMaxParameters; ++i)
        {
            roles[i] = none;
            if (i < modelSpec.numParameters)
                for (const auto& n : names)
                    if (std::strcmp (modelSpec.records[i].name, n.name) == 0)
                        roles[i] = n.role;
        }
    }
    // The pole of the one-pole low-pass on a modulation LFO, from its cutoff in hundredths of a Hz
    // (the models' LfoLpfFc step).
    float lfoLowPassPole (std::int32_t hundredthsOfHz) const noexcept;
    // The model's signal path [audio]; inputs are already cleared of tiny samples. The default
    // passes inputs 1 and 2 to the outputs unchanged.
    virtual void processAudio (float** in, float** out, VstInt32 frames) noexcept;
    // [audio] Runs before processAudio, once a block: where a model answers the resets it was sent.
    virtual void startBlock() noexcept {}
    // Clears the model's running state (memories, phases); parameters stay [message].
    virtual void clearSignalState() noexcept {}

    // Every parameter to its record default in index order, through setValue.
    void applyAllDefaults() noexcept;
    void passThrough (float** in, float** out, VstInt32 frames) const noexcept;

private:
    void formatValue (VstInt32 index, std::int32_t v, char* out, bool forDisplay) const noexcept;
    void updateTempoPeriod (std::int32_t value) noexcept;
    void runTempoLight (VstInt32 frames) noexcept;
    void finishTap (VstInt32* out) noexcept;
    void initialiseValues() noexcept;

    const TableModelSpec& modelSpec;

    // Tap tempo and tempo light; the audio thread counts, both sides clear.
    std::atomic<std::int32_t> tapCount {0};
    std::atomic<std::int32_t> tapCounting {0};
    std::atomic<std::int32_t> ledPeriod {0};
    std::atomic<float> tapLed {0.0f};
    std::int32_t ledCounter = 0; // [audio]
    std::int32_t ledOnCount = 0; // [audio]
    // Set by resetState (1) and loadDefaults (2); the audio thread restarts its counters.
    std::atomic<std::int32_t> ledRestart {0};

    struct MinimalState
    {
        float unused;
    };
};
