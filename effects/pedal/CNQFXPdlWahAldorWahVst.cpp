/*
 * Sets up the shared wah so that MANUAL sweeps it between two all-pass coefficients chosen by
 * CLOSE and OPEN. applyValue lets the base class handle the filter and EQ parameters first, then
 * writes this model's own targets.
 */
#include "effects/pedal/CNQFXPdlWahAldorWahVst.h"

#include <cstdio>

const ParameterRecord CNQFXPdlWahAldorWahVst::kParameters[kNumParameters] = {
    {0, "CLOSE", "", 91, 1.0f, 0.0f, 90.0f, 32.0f, 0, 0, 0},
    {2, "OPEN", "", 91, 1.0f, 0.0f, 90.0f, 36.0f, 0, 0, 0},
    {0, "MANUAL", "", 91, 1.0f, 0.0f, 90.0f, 75.0f, 1, 0, 0},
    {2, "TYPE", "", 2, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0},
    {8, "HPF", "", 500, 1.0f, 1.0f, 500.0f, 200.0f, 0, 0, 0},
    {8, "LowEqFc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 100.0f, 0, 0, 0},
    {13, "LowEqGain", "dB", 361, 1.0f, -180.0f, 180.0f, 50.0f, 0, 0, 0},
    {0, "LowEqQ", "", 98, 1.0f, 3.0f, 100.0f, 5.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlWahAldorWahVst::kIdentity = {
    "ALDOR WAH", "ALDOR WAH", makeFourCC ('P', 'W', 'D', 'W'), 2, kParameters, kNumParameters, kNumUserParameters, 0,
};

CNQFXPdlWahAldorWahVst::CNQFXPdlWahAldorWahVst (audioMasterCallback audioMaster)
    : CNQFXPdlWahVst (audioMaster, kIdentity, 0.0f)
{
    // Allows the pedal-only loop in processBlock, which still checks that sensitivity and attack
    // are zero before using it.
    sweepFromPedalOnly = true;
    applyConstructionDefaults();
}

void CNQFXPdlWahAldorWahVst::loadDefaults() noexcept
{
    resetForDefaults();
    // With no sensitivity, no attack and direction 0, the envelope adds nothing and the sweep is
    // the pedal position alone. These go between the reset and finishDefaults.
    state->sensTarget = 0.0f;
    state->attackTarget = 0.0f;
    state->direction = 0.0f;
    finishDefaults();
}

void CNQFXPdlWahAldorWahVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    CNQFXPdlWahVst::applyValue (index, v);
    const float t = stepToNormalized (v, records[index].steps, 0);
    switch (index)
    {
    case kClose:
        closeAmount = t;
        // A higher CLOSE gives a smaller coefficient and so a higher heel frequency: t = 0 gives
        // 0.9990837, t = 1 gives 0.9974607. OPEN's whole range lies below this one, which keeps
        // the toe above the heel.
        setValueIfNoRamp (0, &state->closeAllpass,
                          static_cast<float> (denormalizeInRange (1.0f - t, 0.9974607f, 0.9990837f)));
        break;
    case kOpen:
        openAmount = t;
        setValueIfNoRamp (0, &state->openAllpass,
                          static_cast<float> (denormalizeInRange (1.0f - t, 0.9094351f, 0.98921484f)));
        break;
    case kManual:
        manualAmount = t;
        setValueIfNoRamp (0, &state->pedalTarget, t);
        break;
    case kType:
        // False leaves both all-pass ends alone, since CLOSE and OPEN set them here.
        applyCurve (v, false);
        break;
    default:
        break;
    }
}

void CNQFXPdlWahAldorWahVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept
{
    // The three model knobs read from 1.0 to 10.0; step 75 shows 8.5.
    if (index <= kManual)
        printOneDecimal (out, static_cast<float> (v) * 0.1f + 1.0f);
    else
        CNQFXPdlWahVst::formatValue (index, v, out, forValueText);
}
