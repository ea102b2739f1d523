/*
 * Runs a wah made of a first-order all-pass inside a feedback loop, tuned by a sweep value that
 * combines pedal position and input envelope. Derived models write their targets into WahState,
 * while this class handles the high-pass, the LowEq and the curves they share. processBlock picks
 * a loop by which smoothers still move, runs it on a copy of the state and stores the copy back.
 * The loops must agree sample for sample, so a change to the arithmetic in runWah belongs in
 * runPedalSweep too, in both its SSE part and its scalar tail.
 */
#include "effects/pedal/CNQFXPdlWahVst.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char* const CNQFXPdlWahVst::kCurveTexts[2] = {"Mallow", "Marjoram"};

const CNQFXPdlWahVst::Curve CNQFXPdlWahVst::kCurves[2] = {
    {0.9572673f, 0.9983715f, 0.86777186f, 0.9936954f, 0.2348328f, 100, 30, 5},
    {0.95282006f, 0.9984298f, 0.9299284f, 0.99515843f, 0.2727051f, 100, 50, 5},
};

CNQFXPdlWahVst::CNQFXPdlWahVst (audioMasterCallback audioMaster, const Identity& id, float initialLevel)
    : CNQFXPdlBaseVst (audioMaster, id)
{
    state = createUnitDspBlock<WahState>();
    state->release = kRelease;
    state->level = initialLevel;
}

// Called from the derived constructors: while this class's own constructor runs, virtual calls
// would not yet reach the model's applyValue.
void CNQFXPdlWahVst::applyConstructionDefaults() noexcept
{
    applyDefaults (0, kLowEqQ);
    // TYPE once more: it sets the LowEq values, which the first pass stored after it.
    setValue (kType, records[kType].defaultValue);
}

// First half of a model's loadDefaults. The model writes its fixed targets after this and then
// calls finishDefaults.
void CNQFXPdlWahVst::resetForDefaults() noexcept
{
    resetDspBlock();
    state->release = kRelease;
}

void CNQFXPdlWahVst::finishDefaults() noexcept
{
    WahState& s = *state;
    s.hpB0 = s.hpB1 = s.hpA1 = 0.0f;
    resetState();
    s.pedalSmoothed = s.sensSmoothed = s.attackSmoothed = 0.0f;
    copyRecords();
    // Passing the default through setValue designs the high-pass again after its coefficients were
    // cleared above.
    setValue (kHpf, records[kHpf].defaultValue);
    setDefaultsLoaded (true);
}

void CNQFXPdlWahVst::resetState() noexcept
{
    // Clears signal histories and the envelope only. Coefficients, targets and smoothed knob
    // values survive, so old sound stops without changing the setting.
    WahState& s = *state;
    s.hpX1 = s.hpY1 = s.resU1 = s.resY1 = 0.0f;
    s.eqX1 = s.eqX2 = s.eqY1 = s.eqY2 = 0.0f;
    s.envelope = s.envelopeSmoothed = 0.0f;
}

void CNQFXPdlWahVst::applyCurve (VstInt32 type, bool withAllpass) noexcept
{
    curveType = type;
    // Guards the two-entry table; another type leaves the sound as it was.
    if (type != 0 && type != 1)
        return;
    const Curve& c = kCurves[type];
    if (withAllpass)
    {
        setValueIfNoRamp (0, &state->openAllpass, c.openAllpass);
        setValueIfNoRamp (0, &state->closeAllpass, c.closeAllpass);
    }
    setValueIfNoRamp (0, &state->openFeedback, c.openFeedback);
    setValueIfNoRamp (0, &state->closeFeedback, c.closeFeedback);
    setValueIfNoRamp (0, &state->level, c.level);
    // Going through setValue keeps the stored parameters in line with the curve, so choosing a
    // TYPE overwrites earlier LowEq settings. None of these three indices leads back to
    // applyCurve, so the nesting ends there.
    setValue (kLowEqFc, static_cast<float> (c.lowEqFc));
    setValue (kLowEqGain, static_cast<float> (c.lowEqGain));
    setValue (kLowEqQ, static_cast<float> (c.lowEqQ));
}

void CNQFXPdlWahVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    switch (index)
    {
    case kHpf:
    {
        highPassHz = storeClamped (index, v);
        FilterCoefficients c;
        designOnePoleHighPass (static_cast<float> (highPassHz), c);
        setValueIfNoRamp (0, &state->hpB0, c.b0);
        setValueIfNoRamp (0, &state->hpB1, c.b1);
        setValueIfNoRamp (0, &state->hpA1, c.a1);
        break;
    }
    case kLowEqFc:
        lowEqHz = storeClamped (index, v);
        updateLowEq();
        break;
    case kLowEqGain:
        // Steps are tenths of a dB: 50 becomes 5.0.
        lowEqGainDb = static_cast<float> (storeClamped (index, v)) * 0.1f;
        updateLowEq();
        break;
    case kLowEqQ:
        lowEqQ = static_cast<float> (storeClamped (index, v)) * 0.1f;
        updateLowEq();
        break;
    default:
        break;
    }
}

void CNQFXPdlWahVst::updateLowEq() noexcept
{
    // Each of the three fields can affect several coefficients, so all five are designed afresh
    // whichever one changed.
    FilterCoefficients c;
    designPeakingEq (static_cast<float> (lowEqHz), lowEqGainDb, lowEqQ, c);
    setValueIfNoRamp (0, &state->eqB0, c.b0);
    setValueIfNoRamp (0, &state->eqB1, c.b1);
    setValueIfNoRamp (0, &state->eqB2, c.b2);
    setValueIfNoRamp (0, &state->eqA1, c.a1);
    setValueIfNoRamp (0, &state->eqA2, c.a2);
}

void CNQFXPdlWahVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept
{
    switch (index)
    {
    case kType:
        std::snprintf (out, kValueTextBytes, "%s", v != 0 ? kCurveTexts[1] : kCurveTexts[0]);
        break;
    case kHpf:
    case kLowEqFc:
        printInteger (out, v);
        break;
    case kLowEqGain:
    case kLowEqQ:
        // The value text carries the six decimals of %f, so a gain step of 50 reads 5.000000
        // there.
        if (forValueText)
            std::snprintf (out, kValueTextBytes, "%f", static_cast<double> (static_cast<float> (v) * 0.1f));
        else
            printOneDecimal (out, static_cast<float> (v) * 0.1f);
        break;
    default:
        printOneDecimal (out, static_cast<float> (v) * 0.1f);
        break;
    }
}

namespace
{
// The sweep through one block. Settled: pedal, sensitivity and attack sit on their smoothers' fixed
// points for the whole block, so they are constants of the loop and the same numbers come out.
template <bool Settled>
CNQFXPdlWahVst::WahState runWah (CNQFXPdlWahVst::WahState s, float k, float* audio, float* detector, float* dst,
                                 VstInt32 frames) noexcept
{
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float a = flushInputSample (audio[i]);
        const float d = flushInputSample (detector[i]);
        if constexpr (! Settled)
        {
            s.pedalSmoothed = antiDenormal ((1.0f - k) * s.pedalTarget + k * s.pedalSmoothed);
            s.sensSmoothed = antiDenormal ((1.0f - k) * s.sensTarget + k * s.sensSmoothed);
            s.attackSmoothed = antiDenormal ((1.0f - k) * s.attackTarget + k * s.attackSmoothed);
        }

        // The high-pass shapes only the detector signal, never the audio. Feedback terms are added
        // here and in the LowEq, so the designed a coefficients must already carry that sign.
        const float h = antiDenormal (s.hpB0 * d + s.hpB1 * s.hpX1 + s.hpA1 * s.hpY1);
        s.hpX1 = d;
        s.hpY1 = h;
        // The peak falls by the release factor each sample and jumps up at once; the gradual
        // attack comes from the smoother below.
        s.envelope *= s.release;
        // At a sensitivity of 0.5 the scale is 16, so a level of 0.0625 already gives the full 1.
        // fmin returns 1 when its other argument is NaN, which keeps p within 0 to 1.
        const float p = std::fmin (1.0f, std::fabs (h * s.sensSmoothed * 32.0f));
        // The negated test is also true when the envelope is NaN, so such a value is replaced
        // instead of sticking.
        if (!(p < s.envelope))
            s.envelope = p;
        s.envelopeSmoothed =
            antiDenormal (s.attackSmoothed * s.envelope + (1.0f - s.attackSmoothed) * s.envelopeSmoothed);
        // Direction 1 inverts the envelope: 0.25 becomes 0.75, and a louder input closes the wah.
        const float x = s.direction == 1.0f ? 1.0f - s.envelopeSmoothed : s.envelopeSmoothed;
        const float position = std::fabs (x + s.pedalSmoothed);
        // The cube keeps the lower part of the travel near the closed end: a position of 0.5 gives
        // a sweep of 0.125.
        const float sweep = position * position * position;

        const float g = sweep * s.openAllpass + (1.0f - sweep) * s.closeAllpass;
        const float f = sweep * s.openFeedback + (1.0f - sweep) * s.closeFeedback;
        // The all-pass output of the previous sample is fed back inverted, so resY1 must be read
        // here before it is updated.
        const float u = a + f * (-a - s.resY1);
        const float y = antiDenormal (g * s.resY1 + s.resU1 - g * u);
        s.resU1 = u;
        s.resY1 = y;

        const float e =
            antiDenormal (s.eqB0 * y + s.eqB1 * s.eqX1 + s.eqB2 * s.eqX2 + s.eqA1 * s.eqY1 + s.eqA2 * s.eqY2);
        // The older history takes the newer one before that is overwritten; the reverse order
        // would lose a sample of delay.
        s.eqX2 = s.eqX1;
        s.eqX1 = y;
        s.eqY2 = s.eqY1;
        s.eqY1 = e;

        // The LowEq fades out as the wah opens: at sweep 0 only e is heard, at sweep 1 only y.
        const float v = s.level * 16.0f * (y + (1.0f - sweep) * (e - y));
        // The curve peaks at 1 for v = 1 and bends back beyond it: 0.5 gives 0.75 and 2 gives 0.
        // The clamp acts once v passes about 2.41 in size.
        dst[i] = clampUnit (2.0f * v - v * std::fabs (v));
    }
    return s;
}

// The ALDOR WAH's sweep: with sensitivity and attack at zero the envelope follower can't move the
// sweep, so only the pedal does, and the detector's filter and envelope reach nothing. The block
// then runs in runs of kRun frames: the input guard as a pass of its own, the two recursions (the
// resonator, and the LowEq beside it) in one loop, and the blend, level and clipper four at a time.
// Every step keeps the per-sample loop's operations and order, so the same samples come out.
// Gliding: the pedal has not yet reached its smoother's fixed point.
template <bool Gliding>
CNQFXPdlWahVst::WahState runPedalSweep (CNQFXPdlWahVst::WahState s, float k, float* audio, float* detector,
                                        float* dst, VstInt32 frames) noexcept
{
    constexpr VstInt32 kRun = 64;
    // The aligned loads below need 16-byte alignment; dst belongs to the caller and is written
    // with unaligned stores.
    alignas (16) float a[kRun], y[kRun], e[kRun], rest[kRun];
    // Constant for the block, because the envelope doesn't move in this loop.
    const float x = s.direction == 1.0f ? 1.0f - s.envelopeSmoothed : s.envelopeSmoothed;
    const float pedalStep = (1.0f - k) * s.pedalTarget;
    const float gain = s.level * 16.0f;
    float g = 0.0f, f = 0.0f;
    // Sets g and f as a side effect and returns the LowEq's share of the blend.
    auto setSweep = [&] (float pedal) noexcept
    {
        const float position = std::fabs (x + pedal);
        const float sweep = position * position * position;
        g = sweep * s.openAllpass + (1.0f - sweep) * s.closeAllpass;
        f = sweep * s.openFeedback + (1.0f - sweep) * s.closeFeedback;
        return 1.0f - sweep;
    };
    // In the settled case this one call fixes g, f and the blend for the whole block.
    const __m128 restFixed = _mm_set1_ps (setSweep (s.pedalSmoothed));
    float pedal = s.pedalSmoothed;
    float resU1 = s.resU1, resY1 = s.resY1;
    float eqX1 = s.eqX1, eqX2 = s.eqX2, eqY1 = s.eqY1, eqY2 = s.eqY2;
    for (VstInt32 start = 0; start < frames; start += kRun)
    {
        // The last run may be shorter: 100 frames make runs of 64 and 36.
        const VstInt32 n = std::min (kRun, frames - start);
        // Each run is read in full before its output is written, so input and output may be the
        // same buffer.
        for (VstInt32 i = 0; i < n; ++i)
            a[i] = flushInputSample (audio[start + i]);
        // The results are dropped, but the samples are passed by reference and the per-sample loop
        // guards the detector as well. If both inputs share a buffer, the pass above has done it.
        if (detector != audio)
            for (VstInt32 i = 0; i < n; ++i)
                flushInputSample (detector[start + i]);

        // Each sample needs the previous outputs of both filters, so this part stays scalar.
        for (VstInt32 i = 0; i < n; ++i)
        {
            if constexpr (Gliding)
            {
                // The pedal moves before the sweep is computed, as in runWah.
                pedal = antiDenormal (pedalStep + k * pedal);
                rest[i] = setSweep (pedal);
            }
            const float in = a[i];
            const float u = in + f * (-in - resY1);
            const float r = antiDenormal (g * resY1 + resU1 - g * u);
            resU1 = u;
            resY1 = r;
            const float q = antiDenormal (s.eqB0 * r + s.eqB1 * eqX1 + s.eqB2 * eqX2 + s.eqA1 * eqY1 + s.eqA2 * eqY2);
            eqX2 = eqX1;
            eqX1 = r;
            eqY2 = eqY1;
            eqY1 = q;
            y[i] = r;
            e[i] = q;
        }

        const __m128 gain4 = _mm_set1_ps (gain);
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 sign = _mm_set1_ps (-0.0f);
        VstInt32 i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m128 r = _mm_load_ps (y + i);
            const __m128 rs = Gliding ? _mm_load_ps (rest + i) : restFixed;
            const __m128 v = _mm_mul_ps (gain4, _mm_add_ps (r, _mm_mul_ps (rs, _mm_sub_ps (_mm_load_ps (e + i), r))));
            // Clearing the sign bit with andnot gives the absolute value of v.
            const __m128 w = _mm_sub_ps (_mm_mul_ps (two, v), _mm_mul_ps (v, _mm_andnot_ps (sign, v)));
            _mm_storeu_ps (dst + start + i, clampUnit4 (w));
        }
        // Handles the up to three frames left over, with the same formula.
        for (; i < n; ++i)
        {
            const float rs = Gliding ? rest[i] : _mm_cvtss_f32 (restFixed);
            const float v = gain * (y[i] + rs * (e[i] - y[i]));
            dst[start + i] = clampUnit (2.0f * v - v * std::fabs (v));
        }
    }
    // Only what the loop advanced goes back; the other fields keep the values they came in with.
    s.pedalSmoothed = pedal;
    s.resU1 = resU1;
    s.resY1 = resY1;
    s.eqX1 = eqX1;
    s.eqX2 = eqX2;
    s.eqY1 = eqY1;
    s.eqY2 = eqY2;
    return s;
}

bool settles (float target, float smoothed, float k) noexcept
{
    // Uses the smoother's own expression and exact equality: if one step returns the same number,
    // every later step does too. A tolerance would let the constant-knob loops differ from the
    // gliding ones.
    return antiDenormal ((1.0f - k) * target + k * smoothed) == smoothed;
}
} // namespace

void CNQFXPdlWahVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    // The block runs on a copy of the state: the output may alias any float in memory, so working on
    // the live state itself would store and reload every filter's history at each sample.
    WahState& live = *liveState<WahState>();
    const WahState& s = live;
    const float k = liveBlock()->smoothingCoefficient();
    float* audio = in[0];
    // The array must hold two entries; a null second one makes the audio input drive the follower
    // as well.
    float* detector = in[1] != nullptr ? in[1] : in[0];
    float* dst = out[0];
    const bool pedalSettled = settles (s.pedalTarget, s.pedalSmoothed, k);
    // Zero stays zero through a smoother with a zero target, and the follower's output then holds.
    if (sweepFromPedalOnly && s.sensTarget == 0.0f && s.sensSmoothed == 0.0f && s.attackTarget == 0.0f
        && s.attackSmoothed == 0.0f && antiDenormal (s.envelopeSmoothed) == s.envelopeSmoothed)
    {
        if (pedalSettled)
            live = runPedalSweep<false> (s, k, audio, detector, dst, frames);
        else
            live = runPedalSweep<true> (s, k, audio, detector, dst, frames);
    }
    else if (pedalSettled && settles (s.sensTarget, s.sensSmoothed, k) && settles (s.attackTarget, s.attackSmoothed, k))
        live = runWah<true> (s, k, audio, detector, dst, frames);
    else
        live = runWah<false> (s, k, audio, detector, dst, frames);
}
