#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

// The wah engine of AUTO WAH and ALDOR WAH: a resonant band-pass whose coefficients glide between a
// closed (heel) and an open (toe) pair as a sweep runs from 0 to 1, a low peaking EQ blended in toward
// the closed end, an output level and a soft clipper. The sweep comes from the envelope of the second
// input (AUTO WAH) or from a pedal position (ALDOR WAH). Input 2 is read only, apart from the
// denormal guard.
class CNQFXPdlWahVst : public CNQFXPdlBaseVst
{
public:
    enum Parameter : VstInt32
    {
        kType = 3, // 0 Mallow, 1 Marjoram
        kHpf,
        kLowEqFc,
        kLowEqGain,
        kLowEqQ,
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 4;
    static constexpr float kRelease = 0.999756f;
    static const char* const kCurveTexts[2];

    // The resonator voicing and the LowEq values a curve gives.
    struct Curve
    {
        float openAllpass, closeAllpass, openFeedback, closeFeedback, level;
        VstInt32 lowEqFc, lowEqGain, lowEqQ;
    };
    static const Curve kCurves[2];

    struct WahState
    {
        float hpB0, hpB1, hpA1;
        float sensTarget, release, attackTarget, direction, pedalTarget;
        float openAllpass, closeAllpass, openFeedback, closeFeedback;
        float eqB0, eqB1, eqB2, eqA1, eqA2;
        float level;
        float hpX1, hpY1, resU1, resY1, eqX1, eqX2, eqY1, eqY2;
        float envelope, envelopeSmoothed;
        float pedalSmoothed, sensSmoothed, attackSmoothed;
    };

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void resetState() noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const WahState& wahState() const noexcept { return takenLiveState<WahState>(); }

protected:
    CNQFXPdlWahVst (audioMasterCallback audioMaster, const Identity& identity, float initialLevel);

    // Parameters 3 to 7; the models store 0 to 3 after it.
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;
    // The curve's feedback pair, level and LowEq values; the allpass pair only when asked.
    void applyCurve (VstInt32 type, bool withAllpass) noexcept;
    // What both models' loadDefaults share around their own step.
    void resetForDefaults() noexcept;
    void finishDefaults() noexcept;
    void applyConstructionDefaults() noexcept;

    WahState* state = nullptr;
    // Set by a model whose sweep the detector never moves; its detector memories are then left alone.
    bool sweepFromPedalOnly = false;
    VstInt32 curveType = 0;
    VstInt32 highPassHz = 0, lowEqHz = 0;
    float lowEqGainDb = 0.0f, lowEqQ = 1.0f;

private:
    void updateLowEq() noexcept;
};
