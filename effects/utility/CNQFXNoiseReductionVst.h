#pragma once

#include "effects/utility/CNQFXOneParameterVst.h"

// The Noise Reduction module's model: a keyed gate. The key (input 1) opens the gain at once; the
// gain closes slowly towards the floor that "SENS" sets.
class CNQFXNoiseReductionVst : public CNQFXOneParameterVst
{
public:
    enum Parameter : VstInt32
    {
        kSens = 0,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];

    struct NoiseReductionState
    {
        float fastRelease;
        float slowRelease;
        float openScale;
        float speedScale;
        float floorOffset;
        float keyGain;
        float fastEnvelope;
        float slowEnvelope;
        float gain;
    };

    explicit CNQFXNoiseReductionVst (audioMasterCallback audioMaster);
    ~CNQFXNoiseReductionVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void loadDefaults() noexcept override;
    // [message] The release and glide factors follow the rate, so their times stay.
    void sampleRateChanged (float rate) noexcept override;
    void resetState() noexcept override;
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const NoiseReductionState& getState() const noexcept { return takenLiveState<NoiseReductionState>(); }

private:
    void initialiseState (bool keepSensSettings) noexcept;

    NoiseReductionState* state = nullptr;
    VstInt32 sens = 0;
};
