#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

// A stereo ambience unit: each side carries its own equalised signal plus a delayed, inverted copy of
// the other side, mixed with the dry input. Nothing in the program creates it.
class CNQFXLivenessVst : public CNQFXRecordUnitVst
{
public:
    enum Parameter : VstInt32
    {
        kMix = 0, kBypass, kDryWet, kInputGain, kOutputGain, kBlend, kPoint,
        kLeftDelay, kRightDelay, kDepth, kEqTrim, kEqLow, kEqHigh,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];
    static constexpr VstInt32 kDelayFrames = 16384;
    static constexpr VstInt32 kGainSteps = 55;

    struct LivenessState
    {
        VstInt32 mask;
        float trim[2];
        FilterCoefficients lowShelf, highShelf;
        float lowX1[2], lowY1[2];
        float highIn[2], highX1[2], highY1[2];
        VstInt32 leftDelay, rightDelay; // read offsets in samples
        VstInt32 writePosition;
        float wet;
        float smootherTargets[4];
        float smoothing, crossFeed; // per-sample wet smoother factor; cross-feed gain
        std::int32_t clearSerial;   // raised by clearState; the block routine then clears its lines
        // The audio thread's own from here on: too long to travel with every change.
        float scratch[256];
        float bufferLeft[kDelayFrames];
        float bufferRight[kDelayFrames];
    };

    explicit CNQFXLivenessVst (audioMasterCallback audioMaster);
    ~CNQFXLivenessVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return 0x50000; }
    void resumeImpl() noexcept override { clearState(); }
    void sampleRateChanged (float rate) noexcept override;

    VstInt32 moduleCode() const noexcept { return makeFourCC ('e', 'x', 't', '1'); }
    void clearState() noexcept;
    // Gain of INPUT/OUTPUT GAIN step s (0 silence, 42 0 dB); steps outside 0..54 are clamped.
    static float gainTableDb (VstInt32 step) noexcept;
    // L-DELAY/R-DELAY display value to milliseconds: v·0.1 below 100, v − 90 from 100 on.
    static float delayTaperMs (float value) noexcept;

private:
    void applyParameter (VstInt32 index) noexcept;
    void redesignShelves() noexcept;
    float display (VstInt32 index) const noexcept;

    LivenessState* state = nullptr;
    float normalized[kNumParameters] = {};
    float smootherCoefficient = 0.0f;
    std::int32_t seenClearSerial = 0; // [audio]
    float crossFeed = 0.0f, blend = 0.5f, point = 2.0f;
    float lowCorner = 0.0f, highCorner = 0.0f;
    float bypass = 0.0f;
};
