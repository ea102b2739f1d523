#pragma once

#include "effects/pedal/CNQFXPdlVariantVst.h"

// The COMP pedal, the earlier compressor beside COMP MK: SENS, LEVEL and an ATTACK knob. Its
// detector, periods and release are COMP MK's; it has no clamps inside the loop, no second attack
// step, a target taken from this sample's detector and a lighter DC blocker. No engine category
// offers it; the pedal family's factory function makes it.
class CNQFXPdlCompVst final : public CNQFXPdlVariantVst
{
public:
    enum Parameter : VstInt32
    {
        kSens = 0,
        kLevel,
        kAttack,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    struct CompState
    {
        float sensTarget, envelopeCoefficient;
        std::int32_t shortestPeriod, longestPeriod; // -17 and -452: the counter runs below zero
        float threshold, attackTarget, release, outputTrim, dcPole, levelTarget;
        // running state
        float envelope, previousScaled, previousPeak, runningPeak, gainReduction, previousTarget, previousStage,
            blockerState;
        std::int32_t periodCounter;
        float sensSmoothed, levelSmoothed, attackSmoothed;
    };

    explicit CNQFXPdlCompVst (audioMasterCallback audioMaster); // [message]

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;

    const CompState& compState() const noexcept { return takenLiveState<CompState>(); }

protected:
    void applyPosition (VstInt32 index, float t, VstInt32 rampLength) noexcept override;

private:
    void writeConstants() noexcept;

    CompState* state = nullptr;
};
