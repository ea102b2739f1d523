#pragma once

#include "effects/amp/AmpDspBlock.h"
#include "effects/amp/AmpModelData.h"
#include "effects/amp/AmpParameterIndex.h"
#include "effects/framework/CNQFXRecordUnitVst.h"

#include <atomic>
#include <cstdint>

// The amplifier unit of the Amp module: bright cap, pre-equalisers, tone stack, a four-times
// oversampled preamp clipper and power stage with negative feedback, shelving, output level, four
// post equalisers and presence. The nineteen models only hand it their voicing (AmpModelData).
//
// Threads: processBlock runs on the audio thread. Parameter operations run on the engine's threads
// under the framework's writer lock; each change is designed into the design copy's coefficient set,
// which the framework hands to the audio thread as a whole at the start of a block. Resets travel as
// counters in that set and are done on the audio side.
class CNQFXAmpVst : public CNQFXRecordUnitVst, public AmpParameterIndex
{
public:
    // Saved programs store these numbers too.
    enum : VstInt32
    {
        kPxGain = kSecondGain,
        kPxInputLevel = kNumSharedParameters,
        kPxOutputLevel,
        kPxShelvingHeqFc,
        kPxShelvingHeqGain,
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 7;
    static constexpr VstInt32 kModuleCode = makeFourCC ('T', 'A', 'M', 'P');
    static constexpr int kNumToneComponents = 11;

    // [message] A fully voiced unit at the model's defaults (defaults-loaded flag still clear).
    CNQFXAmpVst (audioMasterCallback audioMaster, const AmpModelData& model);
    ~CNQFXAmpVst() override;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]

    void setValue (VstInt32 index, float value) noexcept override; // [message]
    void getValue (VstInt32 index, float* out) noexcept override;  // [any]
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getValueTextFor (VstInt32 index, float value, char* out) noexcept override;
    void loadDefaults() noexcept override; // [message]
    void resetState() noexcept override;   // [message] takes effect at the start of the next block
    void setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    // [message] Every rate-dependent coefficient follows the new rate at once.
    void sampleRateChanged (float rate) noexcept override;

    virtual VstInt32 getModuleCode() const noexcept { return kModuleCode; }

    // Component-based tone stack (topology 1, from the tone-control positions and toneComponents):
    // a resonant band-pass and two one-pole high-passes whose outputs are added. Other topologies
    // give silent sections.
    virtual void designToneStack (int topology, float sampleRate, AmpBiquad& stack, AmpFirstOrder& first1,
                                  AmpFirstOrder& first2) const noexcept;

    // [message] The coefficient set the last change produced (what the audio thread gets next).
    AmpCoefficients currentCoefficients();
    // [audio] The signal path's memories and the set the block routine runs on; read them only
    // between blocks.
    const AmpState& signalState() const noexcept { return liveState<UnitMemory>()->state; }
    const AmpCoefficients& activeCoefficients() const noexcept { return liveState<UnitMemory>()->coefficients; }
    bool resetRunsOnLiveBlock() const noexcept override { return false; }
    const AmpModelData& model() const noexcept { return modelData; }
    const ParameterRecord& parameterRecord (VstInt32 index) const noexcept { return records[index]; }

    // Tone-control positions 0..1 as last set.
    float getTrebleNorm();
    float getMiddleNorm();
    float getBassNorm();
    float getPresenceNorm();

private:
    // Unit memory inside the DspBlock: the coefficient set and the signal state.
    struct UnitMemory
    {
        AmpCoefficients coefficients;
        AmpState state;
    };

    // Parameter values in physical units, as the designs read them (message side only).
    struct Voicing
    {
        float trebleNorm = 0.0f, middleNorm = 0.0f, bassNorm = 0.0f, presenceNorm = 0.0f;
        int32_t hpfHz = 10;
        float preEq1Db = 0.0f, preEq1Q = 1.0f, preEq2Db = 0.0f, preEq2Q = 1.0f;
        int32_t preEq1Hz = 1000, preEq2Hz = 1000;
        int32_t postEqHz[4] = {1000, 1000, 1000, 1000}; // low, 1, 2, 3
        float postEqDb[4] = {}, postEqQ[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        int32_t presenceHz = 1000;
        float presenceDb = 0.0f;
        int32_t preHpfHz = 10;
        int32_t pxShelfHz = 1000;
        float pxShelfDb = 0.0f;
    };

    // The power-amp filter sets for one rate.
    struct PowerAmpDesign
    {
        AmpPowerFilter filterA[3], filterB[3];
        float nfbCoef = 0.0f, resonanceCoef = 0.0f;
    };

    void applyImage() noexcept;
    void applyAllDefaults() noexcept;
    void storeValue (VstInt32 index, int32_t v) noexcept;
    void storeBaseValue (VstInt32 index, int32_t v) noexcept;
    void storeToneControl (VstInt32 index, int32_t v) noexcept;
    void lookUpBassCurve (float t) noexcept;
    void updateToneStack (int topology) noexcept;
    void designPowerAmpFilters() noexcept;
    void selectPowerAmpFilters() noexcept;
    void redesignRateDependent() noexcept;
    void designPeaking (int32_t hz, float db, float q, AmpBiquad& out) const noexcept;
    void designAllEqualisers() noexcept;
    void formatValue (VstInt32 index, int32_t v, char* out, bool withUnit) const noexcept;

    void honourResets (const AmpCoefficients& next, AmpState& s) noexcept; // [audio]

    const AmpModelData& modelData;
    AmpCoefficients* designSet = nullptr; // in the design copy; written under the writer lock
    ParameterRecord records[kNumParameters];
    float toneComponents[kNumToneComponents] = {};
    std::atomic<int32_t> paramValue[kNumParameters];

    Voicing voicing;      // under the writer lock
    PowerAmpDesign power; // under the writer lock

    // Reset counters last honoured by the audio thread.
    uint32_t seenFullReset = 0, seenPrePowerReset = 0, seenPowerReset = 0, seenFeedbackReset = 0;
};
