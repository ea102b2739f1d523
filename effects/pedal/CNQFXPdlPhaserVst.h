#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

// The phaser engine of SABLE PHASE and U-VIBE: ten first-order all-pass stages sharing one
// coefficient, swept by a shaped triangle LFO that is itself low-pass filtered; a stage mode picks the
// wet stage, the second stage feeds back into the chain input, and wet and dry are mixed.
class CNQFXPdlPhaserVst : public CNQFXPdlBaseVst
{
public:
    // Stage modes: which stage's output is the wet signal.
    enum StageMode : std::int32_t
    {
        kWetStage10 = -1, // and the raw input as dry signal
        kWetStage2 = 0,
        kWetStage4Late = 1, // the fourth stage's output of the previous sample
    };

    struct PhaserState
    {
        float dryGain, wetGain;
        float lfoPole;
        float coefficientOffset, coefficientRange;
        std::int32_t mode;
        float feedbackTarget, manualTarget, oneMinusDepthTarget, stepTarget;
        float stepSmoothed, oneMinusDepthSmoothed, feedbackSmoothed, manualSmoothed;
        float coefficient;
        std::uint32_t phase;
        float lfo;
        float firstInput;
        float stageOut[10];
        float spare;
    };

    // Rates in Hz of SPEED 0..100 (U-VIBE uses entries 50..100).
    static float speedTableRate (VstInt32 index) noexcept;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void resetState() noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const PhaserState& phaserState() const noexcept { return takenLiveState<PhaserState>(); }
    float lfoRateHz() const noexcept { return rateHz; }

protected:
    CNQFXPdlPhaserVst (audioMasterCallback audioMaster, const Identity& identity);

    // The LFO step assumes the block's reference rate (44100), whatever the device rate.
    virtual void updateLfoRate() noexcept;
    // Stores LfoLpfFc (index, in steps of 0.01 Hz) and designs the LFO's low-pass from it.
    void storeLfoFilter (VstInt32 index, VstInt32 v) noexcept;
    // The value text of LfoLpfFc step v.
    static void printLfoFilter (char* out, VstInt32 v) noexcept;
    // Clears what loadDefaults clears: smoothed values, coefficient, phase, filtered LFO, histories.
    void clearRunningState() noexcept;
    static void printRate (char* out, float hz, bool threeDecimalsBelowSlow) noexcept;

    PhaserState* state = nullptr;
    float rateHz = 0.0f;
    float lfoFilterHz = 0.0f;
};
