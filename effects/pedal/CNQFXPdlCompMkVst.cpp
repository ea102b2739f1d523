/*
 * Compresses a mono signal sample by sample, with the gain reduction chasing a target derived from
 * a peak detector. Steps from the host become smoothing targets in applyValue(), and compressMk()
 * glides towards them while it updates the envelope, the period peaks, the reduction and the
 * output stage. All of this lives in one CompState block, which the constructor creates before
 * anything writes constants or targets through it. The detector is read before it is updated, so
 * the order of statements in the sample function is part of the sound.
 */
#include "effects/pedal/CNQFXPdlCompMkVst.h"

#include <algorithm>
#include <cmath>

const ParameterRecord CNQFXPdlCompMkVst::kParameters[kNumParameters] = {
    {0, "SENS", "", 91, 1.0f, 0.0f, 90.0f, 19.0f, 1, 0, 0},
    {0, "LEVEL", "", 101, 1.0f, 0.0f, 100.0f, 54.0f, 1, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlCompMkVst::kIdentity = {
    "COMP MK", "COMP MK", makeFourCC ('P', 'C', 'M', 'M'), 1, kParameters, kNumParameters, kNumUserParameters, 0,
};

CNQFXPdlCompMkVst::CNQFXPdlCompMkVst (audioMasterCallback audioMaster) : CNQFXPdlBaseVst (audioMaster, kIdentity)
{
    state = createUnitDspBlock<CompState>();
    writeConstants();
    sampleRateChanged (getSampleRateValue());
    applyDefaults (kSens, kLevel);
}

void CNQFXPdlCompMkVst::writeConstants() noexcept
{
    // Both period limits are positive here and negated where they are compared, since the counter
    // runs downwards.
    CompState& s = *state;
    s.envelopeCoefficient = 0.00828719232f;
    s.shortestPeriod = 16;
    s.longestPeriod = 451;
    s.threshold = 0.00146484387f;
    s.attack = 0.111111179f;
    s.release = 0.999985099f;
    s.outputTrim = 0.75f;
    s.dcPole = 0.988281369f;
    s.loudness = 0.0156250019f;
}

void CNQFXPdlCompMkVst::loadDefaults() noexcept
{
    reloadDefaultsAfresh ([this] { writeConstants(); }, [this] { state->sensSmoothed = state->levelSmoothed = 0.0f; });
}

void CNQFXPdlCompMkVst::resetState() noexcept
{
    // Targets, constants and smoothed controls are left alone, so a reset clears the signal
    // history without restarting the SENS and LEVEL glides.
    CompState& s = *state;
    s.detector = s.scaledInput = s.previousInput = s.envelope = s.runningPeak = 0.0f;
    s.periodCounter = 0;
    s.previousPeak = s.gainReduction = s.previousTarget = s.previousStage = s.previousOutput = 0.0f;
}

void CNQFXPdlCompMkVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    if (index == kSens)
    {
        const float sensNormalized = stepToNormalized (v, 91, 0);
        setValueIfNoRamp (
            0, &state->sensTarget,
            static_cast<float> (denormalizeInRange (taperSquare (sensNormalized), 0.00878906343f, 0.25f)));
    }
    else if (index == kLevel)
    {
        const float levelNormalized = stepToNormalized (v, 101, 0);
        setValueIfNoRamp (
            0, &state->levelTarget,
            static_cast<float> (denormalizeInRange (taperInverseComplementSquared (levelNormalized), 0.0f, 0.5f)));
    }
}

void CNQFXPdlCompMkVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool) const noexcept
{
    // SENS is shown from 1.0 and LEVEL from 0.0: step 19 of SENS prints 2.9, step 54 of LEVEL
    // prints 5.4.
    printOneDecimal (out, static_cast<float> (v) * 0.1f + (index == kSens ? 1.0f : 0.0f));
}

namespace
{
// One sample through the compressor: x is the input sample, k the block's smoothing coefficient.
float compressMk (CNQFXPdlCompMkVst::CompState& s, float k, float& x) noexcept
{
    s.sensSmoothed = antiDenormal ((1.0f - k) * s.sensTarget + k * s.sensSmoothed);
    s.levelSmoothed = antiDenormal ((1.0f - k) * s.levelTarget + k * s.levelSmoothed);
    const float u = flushInputSample (x);

    // The target uses the detector level of the previous sample.
    const float l = s.detector < s.threshold ? 0.0f : (s.detector - s.threshold) / s.detector;
    const float m = clampUnit (4.0f * u * s.sensSmoothed);
    s.scaledInput = m;
    const float up = s.previousInput;
    s.previousInput = u;
    s.envelope = antiDenormal (clampUnit (s.envelope + (std::fabs (m) - s.envelope) * s.envelopeCoefficient));
    s.runningPeak = clampUnit (std::max (s.envelope, s.runningPeak));

    // The counter falls by one per sample from 0. Down to -15 a period cannot end, from -16 a sign
    // change ends it, and at -452 it ends regardless. The sign test is strict, so silence runs to
    // the long limit.
    const std::int32_t c = --s.periodCounter;
    if (c > -s.shortestPeriod)
        s.detector = std::max (s.runningPeak, s.previousPeak);
    else if (c < -s.longestPeriod || u * up < 0.0f)
    {
        s.periodCounter = 0;
        s.previousPeak = s.runningPeak;
        s.runningPeak = 0.0f;
        // Zeroing the detector is what paces the attack. The next sample sees a target of 0, and
        // the one after sees it jump back to its full value, so the difference taken below yields
        // one attack step per period. With a steady target of 0.9 that step is about 0.1.
        s.detector = 0.0f;
    }
    else
        s.detector = std::max (s.runningPeak, s.previousPeak);

    float a;
    // Above the target the reduction decays by a constant factor, halving in roughly 46,500
    // samples. Otherwise it moves by a share of the target's change, never past the target; a
    // falling target gives a negative e, which a drops.
    if (s.gainReduction > l)
    {
        s.gainReduction *= s.release;
        a = 0.0f;
    }
    else
    {
        const float e = clampUnit ((l - s.previousTarget) * s.attack);
        s.gainReduction = std::min (s.gainReduction + e, l);
        a = std::max (e, 0.0f);
    }
    s.previousTarget = l;
    s.gainReduction = antiDenormal (clampUnit (s.gainReduction));

    const float h = clampUnit ((1.0f - s.gainReduction) * m);
    // A second attack step for loud samples. At the limit the make-up stage below reaches 0.015625
    // * 96 = 1.5, so it is already clipping. h is computed by now, so the extra reduction first
    // acts on the next sample.
    if (!(std::fabs (h) < s.loudness))
        s.gainReduction = clampUnit (s.gainReduction + a);
    const float hc = clampUnit (h * 128.0f * s.outputTrim);
    // A one-pole DC blocker: a constant hc contributes nothing and the old output fades by dcPole.
    // LEVEL scales the difference inside the loop, and the clamped output is what feeds back.
    float y = antiDenormal ((hc - s.previousStage) * s.levelSmoothed + s.previousOutput * s.dcPole);
    s.previousStage = hc;
    y = clampUnit (y);
    s.previousOutput = y;
    return y;
}
} // namespace

void CNQFXPdlCompMkVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    processMono<CompState> (in, out, frames, compressMk);
}
