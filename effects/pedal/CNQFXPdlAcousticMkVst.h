#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

// The ACOUSTIC MK pedal: a low path (BASS) and a levelled high path (TREBLE) make the dry tone; a
// feedback comb with two low-passed taps and four EQ sections (chosen by TYPE) make the body, and BODY
// crossfades from the dry tone to the body.
class CNQFXPdlAcousticMkVst final : public CNQFXPdlBaseVst
{
public:
    enum Parameter : VstInt32
    {
        kBody = 0,
        kBass,
        kTreble,
        kType,
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 4;
    static constexpr std::int32_t kRingSize = 65536;
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    // A section whose coefficients are stored at a quarter of their value; its sum is multiplied by 4.
    struct QuarterSection
    {
        float b0, b1, b2, a1, a2;

        // The section's output for input x with the histories given, flushed.
        float run (float x, float x1, float x2, float y1, float y2) const noexcept
        {
            return antiDenormal ((b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2) * 4.0f);
        }
    };

    struct AcousticState
    {
        std::int32_t ringMask;
        float lowInputScale;
        QuarterSection sectionA;
        float highInputScale;
        QuarterSection sectionB, sectionC;
        float peakDecay, levelSmoothing, gainStep, trebleScale, eqInputScale;
        float eq[4][5];
        std::int32_t delay1, delay2;
        float tapPole1, tapPole2, tapGain1, tapGain2;
        float bodyTarget, trebleTarget, bassTarget;
        // running state, cleared by resetState
        float levelPeak;
        float aX1, aX2, aY1, aY2;
        float bX1, bX2, bY1, bY2, cY1, cY2;
        float levelSmoothed, autoGain;
        float eqX1, eqX2, eqY[4][2];
        float tap1, tap2, previousMix, tapState1, tapState2;
        std::int32_t counter;
        // smoothed controls, cleared by loadDefaults only
        float bodySmoothed, bassSmoothed, trebleSmoothed;
        // Raised by every reset; the block routine clears its memories and the ring when it sees a
        // new count, so a reset travels as one word.
        std::uint32_t resets;
        // The block routine's own from here on: the 256 KB ring never travels with a change.
        std::uint32_t resetsServed;
        float ring[kRingSize];
    };

    explicit CNQFXPdlAcousticMkVst (audioMasterCallback audioMaster); // [message]

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;

    // Writes the body voicing of the stored TYPE; with a ramp length of 1 or more nothing is written.
    void applyBodyType (VstInt32 rampLength) noexcept;

    // [audio, between blocks] The live state, every change made so far taken.
    const AcousticState& acousticState() const noexcept { return takenLiveState<AcousticState>(); }

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    bool resetRunsOnLiveBlock() const noexcept override { return false; }
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

private:
    void writeConstants() noexcept;
    static void clearMemories (AcousticState& s) noexcept;

    AcousticState* state = nullptr;
    float bodyNormalized = 0.0f, bassNormalized = 0.0f, trebleNormalized = 0.0f;
};
