#pragma once

#include "effects/utility/CNQFXOneParameterVst.h"

// The guitar program's output level at the end of the chain: 0..100 rises along a curved taper from
// silence to +3 dB, 100..200 multiplies by up to four more (+15 dB at 200).
class CNQFXProgramLevelVst : public CNQFXOneParameterVst
{
public:
    enum Parameter : VstInt32
    {
        kLevel = 0,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];

    struct GainRecord
    {
        float taperedGain;
        float boost;
    };

    explicit CNQFXProgramLevelVst (audioMasterCallback audioMaster);
    ~CNQFXProgramLevelVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void loadDefaults() noexcept override;
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;

    // Total linear gain applied at the current level.
    float currentGain() const noexcept { return gain->taperedGain * gain->boost; }

private:
    GainRecord* gain = nullptr;
    VstInt32 level = 0;
    float taperInput = 0.0f;
    float boost = 1.0f;
};
