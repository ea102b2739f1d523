#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

// The pickup simulator on the guitar input: four peaking bands, a comb stage on a short delay line
// and a soft clipper. "TYPE" sets the twelve band parameters and the comb; "TONE" the comb's amount
// or length.
class CNQFXPickupVst : public CNQFXRecordUnitVst
{
public:
    enum Parameter : VstInt32
    {
        kType = 0,
        kTone,
        kEq1Fc, kEq1Gain, kEq1Q,
        kEq2Fc, kEq2Gain, kEq2Q,
        kEq3Fc, kEq3Gain, kEq3Q,
        kEq4Fc, kEq4Gain, kEq4Q,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];
    static constexpr VstInt32 kNumTypes = 4;
    static const char* const kTypeNames[kNumTypes];
    static constexpr VstInt32 kDelayLength = 64;

    struct PickupState
    {
        VstInt32 delayMask;
        float inputGain;
        FilterCoefficients bands[4];
        float filterHistory[10]; // x[n-1], x[n-2] of the input, then y[n-1], y[n-2] of each band
        VstInt32 combDelay;
        float combDelayedGain;
        float combDirectGain;
        VstInt32 sampleCounter;
        float delayLine[kDelayLength];
    };

    explicit CNQFXPickupVst (audioMasterCallback audioMaster);
    ~CNQFXPickupVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void loadDefaults() noexcept override;
    void resetState() noexcept override;
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kUnitVersion; }
    void sampleRateChanged (float rate) noexcept override;

    // The comb gain of types 0 and 1 at a TONE step (0 above 100).
    static float toneCurve (VstInt32 tone) noexcept;
    // [audio, between blocks] The live state, every change made so far taken.
    const PickupState& getState() const noexcept { return takenLiveState<PickupState>(); }

private:
    void initialiseState() noexcept;
    void applyDefaults() noexcept;
    void applyParameter (VstInt32 index, float t, VstInt32 rampLength) noexcept;
    void setBandValue (VstInt32 index, float value, VstInt32 rampLength) noexcept;
    void designBand (VstInt32 band, VstInt32 rampLength) noexcept;
    void applyType (VstInt32 rampLength) noexcept;
    void applyTone (VstInt32 rampLength) noexcept;

    PickupState* state = nullptr;
    VstInt32 type = 0;
    VstInt32 tone = 0;
    float eqValues[12] = {};
};
