/*
 * Declares the unit with two faces: the setters work on state and the decibel fields below, while
 * the audio routine runs on a live state with the same layout. Reading the current gains needs no
 * recomputation, as they are refreshed whenever Mix or a maximum is set.
 */
#pragma once

#include "effects/framework/CNQFXSteppedUnitVst.h"

// Loudness compensation for the music: one amount (Mix) scales a treble shelf, a bass shelf and a
// small input cut together.
class CNQFXLoudnessVst : public CNQFXSteppedUnitVst
{
public:
    // The values index kParameters and the stored steps, so a new entry needs a table row at the
    // same place.
    enum Parameter : VstInt32
    {
        kMix = 0,
        kLowEqFc,
        kLowEqMaxGain,
        kHighEqFc,
        kHighEqMaxGain,
        kMaxTrim,
        kSaturation,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];
    static_assert (kNumParameters <= kMaxSteppedParameters, "every parameter has its stored step");

    struct ShelfMemory
    {
        float x1, y1;
    };
    // The setters write the coefficients, gain and saturation; the shelf memories, one per
    // channel, are advanced by processBlock.
    struct LoudnessState
    {
        FilterCoefficients highShelf;
        FilterCoefficients lowShelf;
        float inputGain;
        VstInt32 saturation;
        ShelfMemory high[2];
        ShelfMemory low[2];
    };

    explicit CNQFXLoudnessVst (audioMasterCallback audioMaster);
    ~CNQFXLoudnessVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kUnitVersion; }
    void sampleRateChanged (float rate) noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const LoudnessState& getState() const noexcept { return takenLiveState<LoudnessState>(); }
    float currentLowGainDb() const noexcept { return lowGainDb; }
    float currentHighGainDb() const noexcept { return highGainDb; }
    float currentTrimDb() const noexcept { return trimDb; }

private:
    void redesignHigh() noexcept;
    void redesignLow() noexcept;
    void updateInputGain() noexcept;

    LoudnessState* state = nullptr;
    // Mix after its taper; each current gain is this factor times its maximum, with the trim
    // negated.
    float mixAmount = 0.0f;
    float lowGainMaxDb = 0.0f, lowGainDb = 0.0f;
    float highGainMaxDb = 0.0f, highGainDb = 0.0f;
    float trimMaxDb = 0.0f, trimDb = 0.0f;
    VstInt32 lowCorner = 0, highCorner = 0;
};
