/*
 * Multiplies the input by an internal oscillator, low-passes the product and adds the dry signal
 * back. Parameter steps reach applyValue, which turns them into targets in RingState; stepSample,
 * handed to processMono, glides the smoothed values towards those targets and computes the output
 * from them. The fixed constants live in the same state block, so loadDefaults writes them again
 * after resetting it.
 */
#include "effects/pedal/CNQFXPdlRingModulatorVst.h"

#include <cmath>
#include <cstring>

const ParameterRecord CNQFXPdlRingModulatorVst::kParameters[kNumParameters] = {
    {0, "DIRECT", "", 101, 1.0f, 0.0f, 100.0f, 50.0f, 1, 0, 0},
    {0, "EFFECT", "", 101, 1.0f, 0.0f, 100.0f, 100.0f, 1, 0, 0},
    {0, "FILTER", "", 91, 1.0f, 0.0f, 90.0f, 43.0f, 1, 0, 0},
    {0, "MANUAL", "", 101, 1.0f, 0.0f, 100.0f, 55.0f, 1, 0, 0},
};

// The same four characters as the tuner unit's: the factory type, not the ID, tells units apart.
const CNQFXPdlBaseVst::Identity CNQFXPdlRingModulatorVst::kIdentity = {
    "RING MODULATOR",
    "RING MODULATOR",
    makeFourCC ('P', 'R', 'G', 'M'),
    1,
    kParameters,
    kNumParameters,
    kNumUserParameters,
    0,
};

namespace
{
constexpr float kRingLevelMax = 0.7062687f;
}

CNQFXPdlRingModulatorVst::CNQFXPdlRingModulatorVst (audioMasterCallback audioMaster)
    : CNQFXPdlBaseVst (audioMaster, kIdentity)
{
    // The block has to exist first, because the calls below write through state.
    state = createUnitDspBlock<RingState>();
    writeConstants();
    sampleRateChanged (getSampleRateValue());
    applyDefaults (kDirect, kManual);
}

void CNQFXPdlRingModulatorVst::writeConstants() noexcept
{
    state->cutoffBase = 0.0119934101f;
    state->cutoffSpan = 0.687347472f;
    // Holds for a single sample: stepSample replaces it with the smoothed EFFECT value at its end.
    state->effectGainInUse = 1.0f;
    state->damping = 1.0f;
    state->frequencyScale = 0.181396499f;
}

void CNQFXPdlRingModulatorVst::loadDefaults() noexcept
{
    resetDspBlock();
    writeConstants();
    RingState& s = *state;
    s.frequencyFactor = 0.0f;
    // Both gains restart from zero, so the sound fades in instead of jumping to its level.
    s.directSmoothed = s.effectSmoothed = s.filterSmoothed = s.manualSmoothed = 0.0f;
    resetState();
    copyRecords();
    sampleRateChanged (getSampleRateValue());
    setDefaultsLoaded (true);
}

void CNQFXPdlRingModulatorVst::resetState() noexcept
{
    // Only the oscillator and the two filter integrators restart; targets and smoothed values
    // stay, so no knob glides anew.
    state->phase = 0;
    state->band = state->low = 0.0f;
}

void CNQFXPdlRingModulatorVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    const float n = stepToNormalized (v, records[index].steps, 0);
    normalized[index] = n;
    switch (index)
    {
    case kDirect:
        setValueIfNoRamp (
            0, &state->directTarget,
            static_cast<float> (denormalizeInRange (taperInverseComplementSquared (n), 0.0f, kRingLevelMax)));
        break;
    case kEffect:
        setValueIfNoRamp (
            0, &state->effectTarget,
            static_cast<float> (denormalizeInRange (taperInverseComplementSquared (n), 0.0f, kRingLevelMax)));
        break;
    case kFilter:
        setValueIfNoRamp (0, &state->filterTarget, taperSquare (n));
        break;
    case kManual:
        // Squared here and again in stepSample after smoothing, so the frequency follows the
        // fourth power of the knob: n = 0.5 settles at a factor of 0.0625.
        setValueIfNoRamp (0, &state->manualTarget, n * n);
        break;
    default:
        break;
    }
}

void CNQFXPdlRingModulatorVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool) const noexcept
{
    // FILTER reads one higher than its step: step 43 shows 5.3, while step 43 of another knob
    // shows 4.3.
    printOneDecimal (out, static_cast<float> (v) * 0.1f + (index == kFilter ? 1.0f : 0.0f));
}

namespace
{
// One sample of the pedal: `input` is the input sample, k the block's smoothing coefficient.
float stepSample (CNQFXPdlRingModulatorVst::RingState& s, float k, float& input) noexcept
{
    s.directSmoothed = antiDenormal ((1.0f - k) * s.directTarget + k * s.directSmoothed);
    s.effectSmoothed = antiDenormal ((1.0f - k) * s.effectTarget + k * s.effectSmoothed);
    s.filterSmoothed = antiDenormal ((1.0f - k) * s.filterTarget + k * s.filterSmoothed);
    s.manualSmoothed = antiDenormal ((1.0f - k) * s.manualTarget + k * s.manualSmoothed);
    const float x = flushInputSample (input);

    // This is the factor the previous sample stored, so the frequency trails the smoothed knob by
    // one sample.
    const float F = s.frequencyFactor;
    // A cycle is 2^32 phase counts. F = 1 advances 0.1814 half cycles a sample, about 4 kHz at
    // 44100 samples a second.
    const auto inc = static_cast<std::int32_t> (2147483648.0f * F * s.frequencyScale);
    s.phase += static_cast<std::uint32_t> (inc);
    std::int32_t signedPhase;
    // The unsigned phase wraps without undefined behaviour; read as signed and scaled by 2^-31 it
    // runs from -1 to 1. A quarter cycle gives p = 0.5 and osc = 1.
    std::memcpy (&signedPhase, &s.phase, sizeof (signedPhase));
    const float p = static_cast<float> (signedPhase) * 4.656612873e-10f;
    // A parabola through the sine's zeros and peaks: 4 (p - p|p|) approximates sin(pi p).
    const float osc = clampUnit (4.0f * (p - p * std::fabs (p)));
    // Modulation depth. Below F = 1/256 it shrinks with F, and at F = 0 the carrier is a constant
    // 1, so the input passes unmodulated rather than being held at a frozen oscillator value.
    const float m = clampUnit (256.0f * F);
    const float carrier = clampUnit (1.0f + m * osc - m);
    s.frequencyFactor = s.manualSmoothed * s.manualSmoothed;

    const float q = clampUnit (s.cutoffBase + s.cutoffSpan * s.filterSmoothed);
    // The band integrator moves first and the low one takes its new value; swapping the two
    // changes the filter.
    s.band = antiDenormal (s.band + q * (x * carrier * s.effectGainInUse - s.damping * s.band - s.low));
    s.low = antiDenormal (s.low + q * s.band);
    s.effectGainInUse = s.effectSmoothed;
    return 2.0f * (s.low + s.directSmoothed * x);
}
} // namespace

void CNQFXPdlRingModulatorVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    processMono<RingState> (in, out, frames, stepSample);
}
