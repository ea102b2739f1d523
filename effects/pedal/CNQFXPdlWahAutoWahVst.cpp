/*
 * Sets up the shared wah so that an envelope follower drives the sweep while the pedal target is
 * held at zero. SENS scales the follower's input, POLARITY inverts its result and ATTACK sets how
 * fast it is followed; TYPE supplies the sweep's end points.
 */
#include "effects/pedal/CNQFXPdlWahAutoWahVst.h"

#include <cstdio>

const ParameterRecord CNQFXPdlWahAutoWahVst::kParameters[kNumParameters] = {
    {0, "SENS", "", 101, 1.0f, 0.0f, 100.0f, 50.0f, 1, 0, 0},
    {2, "POLARITY", "", 2, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0},
    {0, "ATTACK", "", 91, 1.0f, 0.0f, 90.0f, 38.0f, 1, 0, 0},
    {2, "TYPE", "", 2, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0},
    {8, "HPF", "", 500, 1.0f, 1.0f, 500.0f, 200.0f, 0, 0, 0},
    {8, "LowEqFc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 100.0f, 0, 0, 0},
    {13, "LowEqGain", "dB", 361, 1.0f, -180.0f, 180.0f, 30.0f, 0, 0, 0},
    {0, "LowEqQ", "", 98, 1.0f, 3.0f, 100.0f, 5.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlWahAutoWahVst::kIdentity = {
    "AUTO WAH", "AUTO WAH", makeFourCC ('P', 'W', 'A', 'W'), 2, kParameters, kNumParameters, kNumUserParameters, 0,
};

CNQFXPdlWahAutoWahVst::CNQFXPdlWahAutoWahVst (audioMasterCallback audioMaster)
    : CNQFXPdlWahVst (audioMaster, kIdentity, 0.2727051f)
{
    applyConstructionDefaults();
}

void CNQFXPdlWahAutoWahVst::loadDefaults() noexcept
{
    resetForDefaults();
    // The pedal position is added to the envelope in the sweep, so zero leaves the envelope in
    // sole control.
    state->pedalTarget = 0.0f;
    finishDefaults();
}

void CNQFXPdlWahAutoWahVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    CNQFXPdlWahVst::applyValue (index, v);
    const float t = stepToNormalized (v, records[index].steps, 0);
    switch (index)
    {
    case kSens:
        sensAmount = t;
        setValueIfNoRamp (0, &state->sensTarget, t);
        break;
    case kPolarity:
        polarity = v;
        // The loop compares direction with exactly 1.0f, which the steps 0 (UP) and 1 (DOWN) meet
        // without rounding.
        setValueIfNoRamp (0, &state->direction, static_cast<float> (v));
        break;
    case kAttack:
        attackAmount = t;
        // The target is the share of the new envelope taken per sample, so a higher ATTACK is
        // slower: t = 0 gives 0.001565, a time constant near 14 ms at 44100 Hz, and t = 1 gives
        // 0.0000391, near 0.58 s.
        setValueIfNoRamp (
            0, &state->attackTarget,
            static_cast<float> (denormalizeInRange ((1.0f - t) * (1.0f - t), 3.910065e-05f, 0.001565099f)));
        break;
    case kType:
        // True takes both all-pass ends from the curve, as no knob here sets them.
        applyCurve (v, true);
        break;
    default:
        break;
    }
}

void CNQFXPdlWahAutoWahVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept
{
    if (index == kPolarity)
        std::snprintf (out, kValueTextBytes, "%s", v != 0 ? "DOWN" : "UP");
    else if (index == kAttack)
        printOneDecimal (out, static_cast<float> (v) * 0.1f + 1.0f);
    else
        CNQFXPdlWahVst::formatValue (index, v, out, forValueText);
}
