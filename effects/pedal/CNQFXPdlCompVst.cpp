/*
 * Compresses a mono signal with three smoothed controls, where a peak detector sets the target and
 * the reduction follows it within the same sample. applyPosition() turns knob positions into
 * targets, compress() glides to them and carries the envelope, period and DC blocker state from
 * sample to sample in CompState. Intermediate values are not limited to the unit range; the clamp
 * comes at the output. The constructor has to create the state block before constants and defaults
 * are written through it.
 */
#include "effects/pedal/CNQFXPdlCompVst.h"

#include <algorithm>
#include <cmath>

const ParameterRecord CNQFXPdlCompVst::kParameters[kNumParameters] = {
    {0, "SENS", "", 91, 0.1f, 1.0f, 10.0f, 2.9f, 1, 0, 0},
    {0, "LEVEL", "", 101, 0.1f, 0.0f, 10.0f, 5.4f, 1, 0, 0},
    {0, "ATTACK", "", 91, 0.1f, 1.0f, 10.0f, 2.9f, 1, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlCompVst::kIdentity = {
    "COMP", "COMP", makeFourCC ('P', 'C', 'M', 'P'), 1, kParameters, kNumParameters, kNumParameters, 0,
};

CNQFXPdlCompVst::CNQFXPdlCompVst (audioMasterCallback audioMaster) : CNQFXPdlVariantVst (audioMaster, kIdentity)
{
    state = createUnitDspBlock<CompState>();
    writeConstants();
    sampleRateChanged (getSampleRateValue());
    applyVariantDefaults();
}

void CNQFXPdlCompVst::writeConstants() noexcept
{
    CompState& s = *state;
    s.envelopeCoefficient = 0.00828719232f;
    s.shortestPeriod = -17;
    s.longestPeriod = -452;
    s.threshold = 0.00146484387f;
    s.release = 0.999985099f;
    s.outputTrim = 0.375f;
    s.dcPole = 0.992192626f;
}

// Working forms where the earlier model left the framework's empty ones: a compressor that keeps its
// gain reduction across a program load would start the new program ducked.
void CNQFXPdlCompVst::loadDefaults() noexcept
{
    reloadDefaultsAfresh ([this] { writeConstants(); },
                          [this] { state->sensSmoothed = state->levelSmoothed = state->attackSmoothed = 0.0f; });
}

void CNQFXPdlCompVst::resetState() noexcept
{
    CompState& s = *state;
    s.envelope = s.previousScaled = s.previousPeak = s.runningPeak = 0.0f;
    s.gainReduction = s.previousTarget = s.previousStage = s.blockerState = 0.0f;
    s.periodCounter = 0;
}

void CNQFXPdlCompVst::applyPosition (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    // Squaring the position gives finer control near the bottom of each range, while positions 0
    // and 1 still land on the two end values.
    const float t2 = t * t;
    if (index == kSens)
        setValueIfNoRamp (rampLength, &state->sensTarget, 0.0598144606f + (0.956634641f - 0.0598144606f) * t2);
    else if (index == kLevel)
        setValueIfNoRamp (rampLength, &state->levelTarget, 0.0195617694f + (0.42187506f - 0.0195617694f) * t2);
    else if (index == kAttack)
        setValueIfNoRamp (rampLength, &state->attackTarget, -0.139999881f + (-0.0149999876f + 0.139999881f) * t2);
}

namespace
{
// One sample through the compressor: x is the input sample, k the block's smoothing coefficient.
float compress (CNQFXPdlCompVst::CompState& s, float k, float& x) noexcept
{
    const float u = flushInputSample (x);
    s.sensSmoothed = antiDenormal ((1.0f - k) * s.sensTarget + k * s.sensSmoothed);
    s.levelSmoothed = antiDenormal ((1.0f - k) * s.levelTarget + k * s.levelSmoothed);
    s.attackSmoothed = antiDenormal ((1.0f - k) * s.attackTarget + k * s.attackSmoothed);

    const float c = 4.0f * u * s.sensSmoothed;
    const float cp = s.previousScaled;
    s.previousScaled = c;
    s.envelope = antiDenormal (s.envelope - (s.envelope - std::fabs (c)) * s.envelopeCoefficient);
    s.runningPeak = std::max (s.envelope, s.runningPeak);

    // A zero product ends a period too, so silence ends one every 17 samples.
    float pp = s.previousPeak;
    std::int32_t n = s.periodCounter;
    // The counter is tested before it is decremented. From -17 down a sign change or a zero ends
    // the period; below -452 it ends whatever the signal does.
    if (n < s.longestPeriod || (n <= s.shortestPeriod && cp * c <= 0.0f))
    {
        s.previousPeak = s.runningPeak;
        s.runningPeak = 0.0f;
        n = 0;
        // Both peaks are now zero for this one sample, so the target falls to 0 and returns on the
        // next. That return is the rise the attack acts on, once per period: a target of 0.5 with
        // a factor of -0.1 adds 0.05.
        pp = 0.0f;
    }
    s.periodCounter = n - 1;
    // The small offset keeps the division below away from zero.
    const float p = (pp > s.runningPeak ? pp : s.runningPeak) + 1.19208998e-07f;
    // The share of the peak that lies above the threshold: a peak of twice the threshold gives
    // 0.5, one at or below it gives 0.
    const float l = std::clamp (std::max (0.0f, p - s.threshold) / p, 0.0f, 1.0f);
    const float lp = s.previousTarget;
    s.previousTarget = l;
    // A target that falls but stays above the reduction changes nothing, because the inner minimum
    // is then 0; release starts only once the target is below the reduction.
    if (s.gainReduction > l)
        s.gainReduction *= s.release;
    else
        s.gainReduction = std::min (s.gainReduction + std::min (lp - l, 0.0f) * s.attackSmoothed, l);

    const float stage = c * 128.0f * (1.0f - s.gainReduction) * s.outputTrim;
    // Adds the change in stage to the decayed state, so a constant offset dies away. previousStage
    // must be overwritten only after this.
    s.blockerState = antiDenormal (s.blockerState * s.dcPole - (s.previousStage - stage));
    s.previousStage = stage;
    // LEVEL is applied outside the blocker's loop, so moving it does not disturb the stored state.
    return clampUnit (4.0f * s.levelSmoothed * s.blockerState);
}
} // namespace

void CNQFXPdlCompVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    processMono<CompState> (in, out, frames, compress);
}
