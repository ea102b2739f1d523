/*
 * Sets the shared phaser up with one fixed voicing and leaves speed, depth, mix and the LFO filter
 * to parameters. The voicing is written straight into the state, before any parameter is applied,
 * because it also resets the LFO pole that LfoLpfFc then sets.
 */
#include "effects/pedal/CNQFXPdlPhaserUVibeVst.h"

#include <cstdio>

const ParameterRecord CNQFXPdlPhaserUVibeVst::kParameters[kNumParameters] = {
    {1, "SPEED", "Hz", 51, 1.0f, 0.0f, 50.0f, 22.0f, 1, 0, 0},
    {1, "DEPTH", "", 101, 1.0f, 0.0f, 100.0f, 50.0f, 1, 0, 0},
    {1, "MIX", "", 101, 1.0f, 0.0f, 100.0f, 50.0f, 0, 0, 0},
    {1, "LfoLpfFc", "Hz", 2001, 1.0f, 0.0f, 2000.0f, 1000.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlPhaserUVibeVst::kIdentity = {
    "U-VIBE", "U-VIBE", makeFourCC ('P', 'P', 'U', 'V'), 1, kParameters, kNumParameters, kNumUserParameters, 0,
};

namespace
{
// U-VIBE's speeds are the upper half of the phaser speed table (1 to 10 Hz).
constexpr VstInt32 kUVibeSpeedOffset = 50;
} // namespace

CNQFXPdlPhaserUVibeVst::CNQFXPdlPhaserUVibeVst (audioMasterCallback audioMaster)
    : CNQFXPdlPhaserVst (audioMaster, kIdentity)
{
    writeVoicing();
    applyDefaults (kSpeed, kLfoLpfFc);
}

// Fills the fields that other phasers may drive from knobs. The manual target is squared in the
// sample loop, so 0.28 rests the sweep at about 0.078.
void CNQFXPdlPhaserUVibeVst::writeVoicing() noexcept
{
    state->coefficientOffset = 0.999969602f;
    state->coefficientRange = 0.862243772f;
    state->mode = kWetStage2;
    state->feedbackTarget = 0.0f;
    state->manualTarget = 0.279999882f;
    state->lfoPole = 0.0f;
}

void CNQFXPdlPhaserUVibeVst::loadDefaults() noexcept
{
    resetDspBlock();
    writeVoicing();
    clearRunningState();
    copyRecords();
    // writeVoicing left the pole at 0, which would let the LFO through unfiltered, so the filter
    // is designed again.
    setValue (kLfoLpfFc, records[kLfoLpfFc].defaultValue);
    setDefaultsLoaded (true);
}

void CNQFXPdlPhaserUVibeVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    if (index == kLfoLpfFc)
        return storeLfoFilter (index, v);
    const float t = stepToNormalized (v, records[index].steps, 0);
    switch (index)
    {
    case kSpeed:
        // The knob's own step is clamped and stored before the offset is added. Step 0 becomes
        // table entry 50, 1 Hz; the default 22 becomes 72, which is 1.5 + 0.1 x 12 = 2.7 Hz.
        rateHz = speedTableRate (storeClamped (index, v) + kUVibeSpeedOffset);
        updateLfoRate();
        break;
    case kDepth:
        setValueIfNoRamp (0, &state->oneMinusDepthTarget, 1.0f - t);
        break;
    case kMix:
        // Both gains come from the same t, so one knob moves wet and dry together.
        setValueIfNoRamp (0, &state->wetGain, taperInverseComplementSquared (t));
        setValueIfNoRamp (0, &state->dryGain, taperOneMinusSquare (t));
        break;
    default:
        break;
    }
}

void CNQFXPdlPhaserUVibeVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool) const noexcept
{
    // Needs the same offset as applyValue, or the text would not match the rate heard.
    if (index == kSpeed)
        printRate (out, speedTableRate (v + kUVibeSpeedOffset), false);
    else if (index == kLfoLpfFc)
        printLfoFilter (out, v);
    else
        printOneDecimal (out, static_cast<float> (v) * 0.1f);
}
