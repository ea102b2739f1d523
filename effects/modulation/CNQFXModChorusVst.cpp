/*
 * Runs one swept delay line whose voicing, given at construction, decides the sweep range, the
 * filters, the routing and what MODE does. Parameter changes pass through the roles of the rows to
 * stepChanged, which writes targets into params; processAudio picks the routing, and
 * runChorusRouted picks the loop. runChorus handles moving glides and triggers sample by sample,
 * while runChorusSteady plans the sweep ahead once those are at rest. Both leave the running state
 * in the same form, because consecutive blocks may switch between them.
 */
#include "effects/modulation/CNQFXModChorusVst.h"

#include "effects/framework/FractionalTap.h"
#include "effects/framework/OnePole.h"
#include "effects/framework/PlannedTaps.h"
#include "effects/framework/LfoPhase.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

namespace
{
// 10^(-3/20), not 1/sqrt(2) = 0.70710678; exchanging the two would change the samples.
constexpr float kMinusThreeDb = 0.70794564f;
// The depth complement at full DEPTH under the squared law. It leaves the LFO 1 - 0.98285711 =
// 0.01714 of the sweep, about 24 ms of a 1.3995 s range.
constexpr float kModDelayDepthFloor = 0.98285711f;
} // namespace

CNQFXModChorusVst::CNQFXModChorusVst (audioMasterCallback audioMaster, const TableModelSpec& spec, const ChorusVoicing& v)
    : CNQFXStatefulModelVst (audioMaster, spec, &memory), voicing (v)
{
    // MANUAL and TIME drive the same target with different curves, and so do RESONANCE and
    // FEEDBACK.
    static constexpr RoleName<Role> names[] = { { "SPEED", kSpeed },     { "DEPTH", kDepth },       { "MANUAL", kManual }, { "TIME", kTime },
                  { "RESONANCE", kResonance }, { "FEEDBACK", kFeedback }, { "OFFSET", kOffset }, { "MIX", kMix },
                  { "MODE", kMode },       { "TRIGGER", kTrigger },   { "FACTOR", kFactor }, { "LfoLpfFc", kLfoLpfFc } };
    // The roles must be filled before any stepChanged call, which indexes them by row.
    rolesByName (names, kNone, roles);
    applyVoicing (false);
    if (voicing.mode == ModeMapping::classicGains)
        params->dryGain = 0.0f; // the template's; MODE sets it
    applyAllDefaults();
}

// Copies the fixed part of the voicing into params. Fields that MODE owns under the voicing's
// mapping are skipped, so that a MODE choice is not overwritten here.
void CNQFXModChorusVst::applyVoicing (bool keepRetrigger) noexcept
{
    ModChorusParams& p = *params;
    p.feedB0 = voicing.feedB0;
    p.feedB1 = voicing.feedB1;
    p.feedB2 = voicing.feedB2;
    p.feedA1 = voicing.feedA1;
    p.feedA2 = voicing.feedA2;
    p.wetHighPassB0 = voicing.wetHighPassB0;
    p.wetHighPassB1 = voicing.wetHighPassB1;
    p.wetHighPassA1 = voicing.wetHighPassA1;
    p.minDelaySeconds = voicing.minDelaySeconds;
    p.sweepSeconds = voicing.sweepSeconds;
    p.cubicSweep = voicing.cubicSweep;
    if (voicing.mode != ModeMapping::outputRouting)
        p.outputMode = voicing.outputMode;
    if (voicing.mode != ModeMapping::classicGains)
    {
        p.dryGain = voicing.dryGain;
        // Only routing -1 reads these two gains, and that is the routing classicGains voicings
        // use.
        p.dryGainRight = p.wetGainRight = 0.0f;
    }
    if (! keepRetrigger)
        p.startPhase = 0.0f;
}

void CNQFXModChorusVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    ModChorusParams& p = *params;
    // Going through the role lets one switch serve tables with different row orders.
    switch (roles[index])
    {
        case kSpeed:
        {
            const float hz = modulationSpeedTable()[v];
            // Hz x 512 / rate is the number of LFO cycles in 512 samples: 2 Hz at a rate of 51200
            // would give 0.02.
            p.lfoRateTarget = hz * 512.0f / kBlockRate;
            break;
        }
        case kDepth:
            // The complement is the share of the manual position in the sweep: 1 holds the delay
            // still, 0 gives the full triangle. Squaring n makes low DEPTH settings finer: n = 0.5
            // uses a quarter of the range above the floor.
            p.depthComplementTarget = voicing.squaredDepth
                ? static_cast<float> (denormalizeInRange (1.0f - n * n, kModDelayDepthFloor, 1.0f))
                : 1.0f - n;
            break;
        case kManual: p.manualTarget = taperComplementSquared (n); break;
        // Squared for finer steps at short times: n = 0.5 puts the delay a quarter of the way up
        // the sweep range.
        case kTime: p.manualTarget = n * n; break;
        case kResonance: p.feedbackTarget = 1.0f - (1.0f - n) * (1.0f - n); break;
        case kFeedback: p.feedbackTarget = n * n; break;
        case kOffset: p.startPhase = n; break;
        case kMix: p.mixTarget = n; break;
        case kMode:
            // The stored MODE is checked against the choices before it selects anything.
            if (value < 0 || value > 2)
                break;
            if (voicing.mode == ModeMapping::classicGains)
            {
                // Columns are dry left, wet left, dry right, wet right. MODE 0 mixes both on both
                // sides, 1 puts dry on the left and wet on the right, and 2 is wet alone. The wet
                // left gain goes through mixTarget and so glides; the other three take effect
                // without a glide.
                static constexpr float gains[3][4] = { { kMinusThreeDb, kMinusThreeDb, kMinusThreeDb, kMinusThreeDb },
                                                       { 1.0f, 0.0f, 0.0f, 1.0f },
                                                       { 0.0f, 1.0f, 0.0f, 1.0f } };
                p.dryGain = gains[value][0];
                p.mixTarget = gains[value][1];
                p.dryGainRight = gains[value][2];
                p.wetGainRight = gains[value][3];
            }
            else if (voicing.mode == ModeMapping::outputRouting)
            {
                // MODE 0 mixes alike on both sides, 1 sends dry left and wet right, and 2 inverts
                // the wet signal on the right.
                static constexpr std::int32_t routes[3] = { 0, 2, 1 };
                p.outputMode = routes[value];
            }
            break;
        case kTrigger:
            // A count instead of a flag: the audio side compares it with seenRetrigger and never
            // has to clear anything in params. Several triggers before the next block make one
            // restart.
            if (value != 0)
                ++p.retriggerSerial;
            break;
        case kFactor: break;
        case kLfoLpfFc: p.lfoSmoothing = lfoLowPassPole (v); break;
        case kNone: break;
    }
}

void CNQFXModChorusVst::loadDefaults() noexcept
{
    ModChorusParams& p = *params;
    // A voicing that keeps its trigger also keeps the start phase the trigger will use.
    applyVoicing (voicing.keepsRetrigger);
    p.lfoSmoothing = 0.0f;
    ++p.defaultsSerial;
    CNQFXTableModelVst::loadDefaults();
}

void CNQFXModChorusVst::defaultsRestored (const ModChorusRunning& before, const ModChorusParams& p, ModChorusRunning& r) const noexcept
{
    // Keeping the old count leaves a trigger that has not yet run still pending; taking the
    // current one counts it as done.
    r.seenRetrigger = voicing.keepsRetrigger ? before.seenRetrigger : p.retriggerSerial;
}

namespace
{
// [audio] The wet path's step: the tap read a sample ago, its high-pass, and the soft clip.
inline float wetStep (ModChorusRunning& r, float hb0, float hb1, float ha1) noexcept
{
    const float d = FractionalTap {r.readSampleNewer, r.readSampleOlder, r.readFraction}.value();
    const float h = flushStep (hb0 * d + hb1 * r.highPassX1 + ha1 * r.highPassY1);
    r.highPassX1 = d;
    r.highPassY1 = h;
    const float s = 2.0f * h;
    // A soft clip of s = 2h: h = 0.25 gives s = 0.5 and an output of 0.375, and h = 0.5 reaches
    // the peak of 0.5. Small signals come out at about 2h, which makes up for the level of about
    // one half or so at which the feed filter writes.
    return 0.5f * clampUnit (2.0f * s - s * std::fabs (s));
}

// [audio] Dry and wet onto the two outputs, by the voicing's routing (before the output clamp), on
// one sample or on four lanes with the same operations.
inline float mul (float a, float b) noexcept { return a * b; }
inline float add (float a, float b) noexcept { return a + b; }
inline float sub (float a, float b) noexcept { return a - b; }
inline __m128 mul (__m128 a, __m128 b) noexcept { return _mm_mul_ps (a, b); }
inline __m128 add (__m128 a, __m128 b) noexcept { return _mm_add_ps (a, b); }
inline __m128 sub (__m128 a, __m128 b) noexcept { return _mm_sub_ps (a, b); }

// The float and __m128 forms must keep the same operations in the same order, so that a sample
// comes out alike whether it falls in a lane or in a tail. Only routing -1 uses dryRight and
// wetRight.
template <int Routing, typename V>
inline void route (V dry, V dryRight, V wetRight, V mix, V xL, V xR, V w, V& oL, V& oR) noexcept
{
    if constexpr (Routing == -1)
    {
        oL = add (mul (dry, xL), mul (mix, w));
        oR = add (mul (dryRight, xR), mul (wetRight, w));
    }
    else if constexpr (Routing == 1)
    {
        oL = add (mul (dry, xL), mul (mix, w));
        oR = sub (mul (dry, xR), mul (mix, w));
    }
    else if constexpr (Routing == 2)
    {
        oL = mul (dry, xL);
        oR = mul (mix, w);
    }
    else
    {
        oL = add (mul (dry, xL), mul (mix, w));
        oR = add (mul (dry, xR), mul (mix, w));
    }
}

// The block on a copy of the running state (the outputs may alias it, so the state would otherwise
// be stored and reloaded at every sample), with the output routing, the sweep's shape and whether
// the five glides still move fixed for the block. Every sum keeps its order: the samples are those
// of one general loop.
template <int Routing, bool Cubic, bool Gliding>
void runChorus (const ModChorusParams& p, ModChorusRunning& state, SampleRing& memory, float c, float R, float** in,
                float** out, VstInt32 frames) noexcept
{
    ModChorusRunning r = state;
    const float ls = p.lfoSmoothing;
    const float hb0 = p.wetHighPassB0, hb1 = p.wetHighPassB1, ha1 = p.wetHighPassA1;
    const float fb0 = p.feedB0, fb1 = p.feedB1, fb2 = p.feedB2, fa1 = p.feedA1, fa2 = p.feedA2;
    const float dry = p.dryGain, dryRight = p.dryGainRight, wetRight = p.wetGainRight;
    const float sweepSeconds = p.sweepSeconds, minDelaySeconds = p.minDelaySeconds;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        if constexpr (Gliding)
        {
            r.lfoRate = onePoleStep (r.lfoRate, p.lfoRateTarget, c);
            r.depthComplement = onePoleStep (r.depthComplement, p.depthComplementTarget, c);
            r.feedbackGain = onePoleStep (r.feedbackGain, p.feedbackTarget, c);
            r.manualPosition = onePoleStep (r.manualPosition, p.manualTarget, c);
            r.mixGain = onePoleStep (r.mixGain, p.mixTarget, c);
        }

        const float xL = inL[i];
        const float xR = inR[i];

        // Must come before the new reads below, which overwrite the tap it uses. That tap is a
        // sample old, so w is ready for this sample's feedback.
        const float w = wetStep (r, hb0, hb1, ha1);
        // Written before the read, so a delay below one sample finds the value just stored.
        memory.write (r.writeIndex, r.pendingWrite);

        const float D = (r.sweepPosition * sweepSeconds + minDelaySeconds) * R;
        const FractionalTap tap = FractionalTap::read (memory, r.writeIndex, D);
        r.readSampleNewer = tap.newer;
        r.readSampleOlder = tap.older;
        r.readFraction = tap.fraction;

        float oL, oR;
        route<Routing> (dry, dryRight, wetRight, r.mixGain, xL, xR, w, oL, oR);

        const float x = clampUnit ((xL + xR) * 0.5f + w * r.feedbackGain);
        // The recursive terms work on 4y, the value that is also written to the line, so feedA1
        // and feedA2 are a quarter of the usual coefficients.
        const float y = flushStep (fb0 * x + fb1 * r.feedX1 + fb2 * r.feedX2 + fa1 * r.feedU1 + fa2 * r.feedU2);
        r.feedX2 = r.feedX1;
        r.feedX1 = x;
        r.feedU2 = r.feedU1;
        r.feedU1 = 4.0f * y;
        r.pendingWrite = 4.0f * y;

        r.lfoPhase = LfoPhase::advance (r.lfoPhase, r.lfoRate);
        float t = phaseMagnitude (r.lfoPhase);
        if constexpr (Cubic)
            t = t * t * t;
        // Blends the triangle with the manual position: t = 0.9, manual 0.5 and a complement of
        // 0.25 give 0.8.
        const float target = t + (r.manualPosition - t) * r.depthComplement;
        r.sweepPosition = (1.0f - ls) * target + ls * r.sweepPosition;

        // Runs after the sweep step, so the new phase is first used on the next sample. OFFSET 50
        // gives phase 2^30, the middle of the triangle.
        if (r.seenRetrigger != p.retriggerSerial)
        {
            // OFFSET 100 asks for phase 2^31, which converts to INT32_MIN: the top of the triangle.
            r.lfoPhase = truncateToInt32 (p.startPhase * 2147483648.0f);
            r.seenRetrigger = p.retriggerSerial;
        }

        outL[i] = clampUnit (oL);
        outR[i] = clampUnit (oR);
        ++r.writeIndex;
    }
    state = r;
}

// The same block once the glides have settled and no trigger waits: the sweep's read points are
// planned a stretch ahead (runPlannedStretches), and the outputs are mixed four at a time after each
// stretch.
template <int Routing, bool Cubic, bool Whole>
void runChorusSteady (const ModChorusParams& p, ModChorusRunning& state, SampleRing& memory, float R, float** in,
                      float** out, VstInt32 frames) noexcept
{
    constexpr int kStretch = 32;
    alignas (16) float wet[kStretch];
    alignas (16) float mono[kStretch]; // the feedback's input mix

    ModChorusRunning r = state;
    const float ls = p.lfoSmoothing;
    const float keep = 1.0f - ls;
    const float hb0 = p.wetHighPassB0, hb1 = p.wetHighPassB1, ha1 = p.wetHighPassA1;
    // The feedback filter keeps y where the one-sample form keeps 4y: scaling by 4 is exact, so
    // (4 a) y rounds as a (4 y) does.
    const float fb0 = p.feedB0, fb1 = p.feedB1, fb2 = p.feedB2, fa1 = 4.0f * p.feedA1, fa2 = 4.0f * p.feedA2;
    const float dry = p.dryGain, dryRight = p.dryGainRight, wetRight = p.wetGainRight;
    const float sweepSeconds = p.sweepSeconds, minDelaySeconds = p.minDelaySeconds;
    // These have settled, so one value holds for the whole block and r keeps them unchanged.
    const float mix = r.mixGain, feedback = r.feedbackGain, manual = r.manualPosition, depth = r.depthComplement;
    const std::int32_t increment = LfoPhase::step (r.lfoRate);
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    float* const frames1 = memory.frameData(); // one channel
    const std::uint32_t mask = memory.indexMask();

    const __m128 vDry = _mm_set1_ps (dry), vDryRight = _mm_set1_ps (dryRight), vWetRight = _mm_set1_ps (wetRight),
                 vMix = _mm_set1_ps (mix);
    const __m128 vManual = _mm_set1_ps (manual), vDepth = _mm_set1_ps (depth);
    const __m128 vSweepSeconds = _mm_set1_ps (sweepSeconds), vMinDelay = _mm_set1_ps (minDelaySeconds), vRate = _mm_set1_ps (R);

    // The sweep's target for each of n samples, from the LFO phase after that sample's step.
    auto shapes = [&] (int n, float* shape) noexcept
    {
        // The part that fills whole lanes: n = 30 gives 28 in lanes and 2 in the scalar tail.
        const int whole4 = n & ~3;
        LfoPhase::TriangleLanes lanes (r.lfoPhase, increment);
        for (int i = 0; i < whole4; i += 4)
        {
            __m128 t = lanes.next();
            if constexpr (Cubic)
                t = _mm_mul_ps (_mm_mul_ps (t, t), t);
            // An aligned store: shape must lie on a 16-byte boundary, as must before, back and
            // fraction in delays.
            _mm_store_ps (shape + i, _mm_add_ps (t, _mm_mul_ps (_mm_sub_ps (vManual, t), vDepth)));
        }
        // The tail starts where the lanes stopped, counted from the phase at the start of the
        // stretch, so r.lfoPhase may be replaced only after this.
        std::int32_t phase = LfoPhase::advanceBy (r.lfoPhase, increment, whole4);
        for (int i = whole4; i < n; ++i)
        {
            phase = wrappingAdd (phase, increment);
            float t = phaseMagnitude (phase);
            if constexpr (Cubic)
                t = t * t * t;
            shape[i] = t + (manual - t) * depth;
        }
        r.lfoPhase = phase;
    };
    // The smoothing of runChorus; each value needs the one before it, so it takes one sample at a
    // time.
    auto glide = [keep, ls] (float sweep, float towards) noexcept { return keep * towards + ls * sweep; };
    // The delay each of n samples reads at, from the sweep before its step.
    auto delays = [&] (int n, const float* before, std::int32_t* back, float* fraction) noexcept
    {
        const int whole4 = n & ~3;
        for (int i = 0; i < whole4; i += 4)
        {
            const __m128 D = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_load_ps (before + i), vSweepSeconds), vMinDelay), vRate);
            __m128i w = _mm_cvttps_epi32 (D); // INT32_MIN out of range, as truncateToInt32
            // Keeps positive lanes and clears the rest: 5, -3, 0, INT32_MIN become 5, 0, 0, 0, as
            // the scalar tail does.
            w = _mm_and_si128 (w, _mm_cmpgt_epi32 (w, _mm_setzero_si128()));
            _mm_store_si128 (reinterpret_cast<__m128i*> (back + i), w);
            _mm_store_ps (fraction + i, _mm_sub_ps (D, _mm_cvtepi32_ps (w)));
        }
        for (int i = whole4; i < n; ++i)
        {
            const float D = (before[i] * sweepSeconds + minDelaySeconds) * R;
            const std::int32_t w = truncateToInt32 (D);
            back[i] = w > 0 ? w : 0;
            fraction[i] = D - static_cast<float> (back[i]);
        }
    };

    float feedY1 = 0.25f * r.feedU1, feedY2 = 0.25f * r.feedU2; // exact: the states are 4y
    auto stretch = [&] (int start, int n, const std::int32_t* back, const float* fraction, auto& stepNext) noexcept
    {
        const int whole4 = n & ~3;
        // The read points can be planned because they depend on the LFO and settled values, not on
        // the audio. The mono mix can be formed ahead as well, since it reads only the inputs.
        for (int j = 0; j < whole4; j += 4)
            _mm_store_ps (mono + j, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (inL + start + j), _mm_loadu_ps (inR + start + j)),
                                                _mm_set1_ps (0.5f)));
        for (int j = whole4; j < n; ++j)
            mono[j] = (inL[start + j] + inR[start + j]) * 0.5f;

        // Stays one sample at a time: the feedback makes a write depend on w, and a short delay
        // reads that write back within the same stretch.
        for (int j = 0; j < n; ++j)
        {
            const float w = wetStep (r, hb0, hb1, ha1);
            const auto b = static_cast<std::uint32_t> (back[j]);
            if constexpr (Whole)
            {
                // With the whole ring written, the samples can be indexed directly. The mask folds
                // an index that wraps below zero, and the write still precedes both reads.
                frames1[r.writeIndex & mask] = r.pendingWrite;
                r.readSampleNewer = frames1[(r.writeIndex - b) & mask];
                r.readSampleOlder = frames1[(r.writeIndex - b - 1u) & mask];
            }
            else
            {
                memory.write (r.writeIndex, r.pendingWrite);
                r.readSampleNewer = memory.read (r.writeIndex - b);
                r.readSampleOlder = memory.read (r.writeIndex - b - 1u);
            }
            r.readFraction = fraction[j];
            wet[j] = w;

            const float x = clampUnit (mono[j] + w * feedback);
            const float y = flushStep (fb0 * x + fb1 * r.feedX1 + fb2 * r.feedX2 + fa1 * feedY1 + fa2 * feedY2);
            r.feedX2 = r.feedX1;
            r.feedX1 = x;
            feedY2 = feedY1;
            feedY1 = y;
            r.pendingWrite = 4.0f * y;
            ++r.writeIndex;
            stepNext (j);
        }

        // The outputs of the stretch, four at a time (the inputs are still unwritten: the loop
        // above only read them).
        for (int j = 0; j < whole4; j += 4)
        {
            const int i = start + j;
            // Both inputs are loaded before either output is stored, so the outputs may share the
            // input buffers.
            const __m128 xL = _mm_loadu_ps (inL + i), xR = _mm_loadu_ps (inR + i), w = _mm_load_ps (wet + j);
            __m128 oL, oR;
            route<Routing> (vDry, vDryRight, vWetRight, vMix, xL, xR, w, oL, oR);
            _mm_storeu_ps (outL + i, clampUnit4 (oL));
            _mm_storeu_ps (outR + i, clampUnit4 (oR));
        }
        for (int j = whole4; j < n; ++j)
        {
            const int i = start + j;
            float oL, oR;
            route<Routing> (dry, dryRight, wetRight, mix, inL[i], inR[i], wet[j], oL, oR);
            outL[i] = clampUnit (oL);
            outR[i] = clampUnit (oR);
        }
    };
    // The result is the smoothed sweep position from which the next block goes on, in either loop.
    r.sweepPosition = runPlannedStretches<kStretch> (frames, r.sweepPosition, shapes, glide, delays, stretch);
    // Back to the 4y form that runChorus expects.
    r.feedU1 = 4.0f * feedY1;
    r.feedU2 = 4.0f * feedY2;
    state = r;
}

template <int Routing>
void runChorusRouted (const ModChorusParams& p, ModChorusRunning& r, SampleRing& memory, float c, float R, float** in,
                      float** out, VstInt32 frames) noexcept
{
    // One moving glide is enough to need the sample-by-sample loop.
    const bool gliding = ! onePoleSettled (r.lfoRate, p.lfoRateTarget, c)
                         || ! onePoleSettled (r.depthComplement, p.depthComplementTarget, c)
                         || ! onePoleSettled (r.feedbackGain, p.feedbackTarget, c)
                         || ! onePoleSettled (r.manualPosition, p.manualTarget, c)
                         || ! onePoleSettled (r.mixGain, p.mixTarget, c);
    // A waiting trigger would move the phase inside the block and spoil a sweep planned ahead, so
    // that block runs in runChorus even with settled glides; a later block can take the steady
    // path.
    if (! gliding && r.seenRetrigger == p.retriggerSerial)
    {
        if (memory.wholeWritten())
            (p.cubicSweep != 0 ? runChorusSteady<Routing, true, true> : runChorusSteady<Routing, false, true>) (p, r, memory, R, in, out, frames);
        else
            (p.cubicSweep != 0 ? runChorusSteady<Routing, true, false> : runChorusSteady<Routing, false, false>) (p, r, memory, R, in, out, frames);
    }
    else if (p.cubicSweep != 0)
        (gliding ? runChorus<Routing, true, true> : runChorus<Routing, true, false>) (p, r, memory, c, R, in, out, frames);
    else
        (gliding ? runChorus<Routing, false, true> : runChorus<Routing, false, false>) (p, r, memory, c, R, in, out, frames);
}
} // namespace

void CNQFXModChorusVst::processAudio (const ModChorusParams& p, ModChorusRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    // Turning the routing into a template argument here keeps the choice out of the sample loops.
    // Values other than -1, 1 and 2 get the plain mix on both sides.
    switch (p.outputMode)
    {
        case -1: runChorusRouted<-1> (p, r, memory, c, kBlockRate, in, out, frames); break;
        case 1: runChorusRouted<1> (p, r, memory, c, kBlockRate, in, out, frames); break;
        case 2: runChorusRouted<2> (p, r, memory, c, kBlockRate, in, out, frames); break;
        default: runChorusRouted<0> (p, r, memory, c, kBlockRate, in, out, frames); break;
    }
}
