#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

// First-order high-shelf unit, the base of the emphasis and de-emphasis pair. Designed with the same
// corner, an emphasis and a de-emphasis shelf cancel exactly. The output and the filter memory are
// limited to ±1.0.
class CNQFXShelvingHighEqVst : public CNQFXRecordUnitVst
{
public:
    enum Parameter : VstInt32
    {
        kCornerFrequency = 0,
        kShelfGain,
        kNumParameters
    };

    struct ChannelMemory
    {
        float x1, y1;
        float unused[2];
    };
    struct ShelfState
    {
        FilterCoefficients coefficients; // b2 and a2 stay 0
        ChannelMemory channels[2];
    };

    static constexpr float kDefaultCorner = 3581.0f;
    static constexpr float kEmphasisGainDb = 4.5f;

    // `gainDefault` is the derived unit's default of "SHEQGain"; `channels` 1 or 2.
    CNQFXShelvingHighEqVst (audioMasterCallback audioMaster, float gainDefault, VstInt32 channels = 2);
    ~CNQFXShelvingHighEqVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kUnitVersion; }
    void sampleRateChanged (float rate) noexcept override;

    void redesign (VstInt32 rampLength) noexcept;
    // [audio, between blocks] The live state, every change made so far taken.
    const ShelfState& getState() const noexcept { return takenLiveState<ShelfState>(); }

protected:
    ParameterRecord parameters[kNumParameters];

private:
    ShelfState* state = nullptr;
    VstInt32 channels;
    float cornerFrequency = kDefaultCorner;
    float shelfGain = 0.0f;
};
