#pragma once

#include "effects/utility/CNQFXOneParameterVst.h"

// The input high-pass unit: a DC blocker with a fixed pole on the guitar input, ahead of the tuner
// and the chain. "HPF Fc" is kept, shown and designed, but the audio path keeps its fixed pole.
class CNQFXHpfVst : public CNQFXOneParameterVst
{
public:
    enum Parameter : VstInt32
    {
        kCutoff = 0,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];

    struct HpfState
    {
        FilterCoefficients coefficients;
        float x1, y1;
        float unused[2];
    };

    explicit CNQFXHpfVst (audioMasterCallback audioMaster);
    ~CNQFXHpfVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    void sampleRateChanged (float rate) noexcept override;

    void redesign (VstInt32 rampLength) noexcept;
    // [audio, between blocks] The live state, every change made so far taken.
    const HpfState& getState() const noexcept { return takenLiveState<HpfState>(); }

private:
    // The pole of a 1 Hz one-pole high-pass at 48 kHz; fixed so the DC blocker behaves alike at every rate.
    static constexpr float kFixedPole = 0.99987f;

    HpfState* state = nullptr;
    float cutoff = 1.0f;
};
