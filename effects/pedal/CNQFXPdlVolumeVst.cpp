/*
 * Turns the VOLUME step into a squared gain target and multiplies the input by a smoothed copy of
 * it. applyValue keeps the normalised position, reapplyVolume derives the target from it, and
 * stepSample glides towards that target.
 */
#include "effects/pedal/CNQFXPdlVolumeVst.h"

const ParameterRecord CNQFXPdlVolumeVst::kParameters[kNumParameters] = {
    {0, "VOLUME", "", 101, 1.0f, 0.0f, 100.0f, 100.0f, 1, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlVolumeVst::kIdentity = {
    "VOLUME", "VOLUME", makeFourCC ('P', 'V', 'O', 'L'), 1, kParameters, kNumParameters, 1, 0,
};

CNQFXPdlVolumeVst::CNQFXPdlVolumeVst (audioMasterCallback audioMaster) : CNQFXPdlBaseVst (audioMaster, kIdentity)
{
    state = createUnitDspBlock<VolumeState>();
    sampleRateChanged (getSampleRateValue());
    applyDefaults (kVolume, kVolume);
}

void CNQFXPdlVolumeVst::loadDefaults() noexcept
{
    resetDspBlock();
    // The gain restarts from zero, so the signal fades in.
    state->smoothed = 0.0f;
    sampleRateChanged (getSampleRateValue());
    setDefaultsLoaded (true);
}

void CNQFXPdlVolumeVst::reapplyVolume (VstInt32 rampLength) noexcept
{
    // A position of 0.5 gives a gain of 0.25, about -12 dB.
    setValueIfNoRamp (rampLength, &state->target, normalizedVolume * normalizedVolume);
}

void CNQFXPdlVolumeVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    if (index != kVolume)
        return;
    // 101 repeats the step count in kParameters; the two must change together.
    normalizedVolume = stepToNormalized (v, 101, 0);
    reapplyVolume (0);
}

namespace
{
// One sample of the pedal: `input` is the input sample, k the block's smoothing coefficient.
float stepSample (CNQFXPdlVolumeVst::VolumeState& s, float k, float& input) noexcept
{
    const float x = flushInputSample (input);
    // The gain moves before it is used, so a new target already affects the first sample after it.
    s.smoothed = antiDenormal ((1.0f - k) * s.target + k * s.smoothed);
    return x * s.smoothed;
}
} // namespace

void CNQFXPdlVolumeVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    processMono<VolumeState> (in, out, frames, stepSample);
}
