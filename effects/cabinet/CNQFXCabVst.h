#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"
#include "effects/framework/PostEqualiserIndex.h"

#include <cstdint>

// The speaker-cabinet engine of the twelve cabinet models: input scaling, a 20-tap speaker response,
// two short reflections of it, a one-pole high-pass, four peaking bands and a fixed gain of 16, each
// stage clipped to -1..1. Every parameter is voicing: a guitar program stores none of them.
class CNQFXCabVst : public CNQFXRecordUnitVst, public PostEqualiserIndex<4>
{
public:
    enum Parameter : VstInt32
    {
        kHpf = 0,
        kPstLowEqFc,
        kPstLowEqGain,
        kPstLowEqQ
    };
    static_assert (kPstLowEqQ + 1 == kPstEq1Fc, "the post equalisers follow");
    enum : VstInt32
    {
        kNumParameters = kAfterPostEqualisers
    };
    static constexpr int kNumFirTaps = 20;
    static constexpr std::int32_t kReflectionSize = 1024;

    struct CabinetDspState
    {
        std::int32_t reflectionDelay1, reflectionDelay2;
        float reflectionGain1, reflectionGain2;
        float hpB0, hpB1, hpA1, hpX1;
        float band[4][5]; // b0, b1, b2, a1, a2
        float inputGain;
        float hpY1, hpY2;
        float bandY[4][2];
        float lastFirOutput;
        std::int32_t indexMask;
        std::uint32_t writeIndex;
    };

    // A model's voicing: its records (only the defaults differ between models), speaker response
    // and the initial state's input gain and reflections.
    struct CabinetVoicing
    {
        float defaults[kNumParameters];
        float firTaps[kNumFirTaps];
        float inputGain;
        std::int32_t reflectionDelay1;
        float reflectionGain1;
        std::int32_t reflectionDelay2;
        float reflectionGain2;
    };

    // Names, units, kinds, steps and ranges shared by every model.
    static const ParameterRecord kParameterTemplate[kNumParameters];

    ~CNQFXCabVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void loadDefaults() noexcept override;
    void resetState() noexcept override;
    void setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kUnitVersion; }
    // Nothing is redesigned: the filters follow a new rate when a parameter is stored again.
    void sampleRateChanged (float) noexcept override {}

    virtual VstInt32 getModuleCode() const noexcept { return 0; }

    // [audio, between blocks] The live state, every change made so far taken.
    const CabinetDspState& cabinetState() const noexcept { return takenLiveState<CabinetDspState>(); } // first in the unit memory
    const ParameterRecord& parameterRecord (VstInt32 index) const noexcept { return records[index]; }
    const CabinetVoicing& voicing() const noexcept { return modelVoicing; }
    // Whether the high-pass and bands run as eight lanes (where the processor has AVX2) or as a
    // scalar high-pass beside four lanes; both give the same bits. Off leaves the four-lane form.
    [[nodiscard]] bool runsWideLanes() const noexcept { return wideLanes; }
    void setWideLanes (bool on) noexcept { wideLanes = on && hasWideLanes; } // [between blocks]
    static bool isFrequency (VstInt32 index) noexcept { return index == kHpf || (index >= 1 && (index - 1) % 3 == 0); }

protected:
    CNQFXCabVst (audioMasterCallback audioMaster, const char* displayName, VstInt32 uniqueId,
                 const CabinetVoicing& voicing); // [message]

private:
    bool isValidIndex (VstInt32 index) const noexcept { return index >= 0 && index < kNumParameters; }
    void attachDspBlock() noexcept;
    void applyVoicing() noexcept;
    void redesignBand (int band) noexcept;
    void formatValue (VstInt32 index, char* out) const noexcept;

    const CabinetVoicing& modelVoicing;
    CabinetDspState* state = nullptr;
    // The design copy's FIR taps, FIR history and reflection-clear request (the block routine uses the
    // live ones).
    float* firTaps = nullptr;
    float* firHistory = nullptr;
    std::uint32_t* clearReflections = nullptr;
    ParameterRecord records[kNumParameters] = {};
    std::int32_t frequency[kNumParameters] = {}; // the Hz values of indices 0, 1, 4, 7, 10
    float value[kNumParameters] = {};            // gains (dB) and Q values
    bool hasWideLanes = false;
    bool wideLanes = false;
};
