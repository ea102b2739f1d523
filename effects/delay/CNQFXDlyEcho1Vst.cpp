#include "effects/delay/CNQFXDlyEcho1Vst.h"

#include "effects/framework/FractionalTap.h"
#include "effects/framework/OnePole.h"
#include "effects/framework/PlannedTaps.h"
#include "effects/framework/LfoPhase.h"
#include "effects/framework/ParameterMapping.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

namespace
{
constexpr float kTwoPow23 = 8388608.0f;
constexpr float kTwoPowMinus23 = 1.0f / 8388608.0f;
constexpr float kSlowLfo = 197568496.0f; // 0.046 Hz x 2^32
constexpr float kToneFloor = 0.070312507f; // 0x3D900001
} // namespace

CNQFXDlyEcho1Vst::CNQFXDlyEcho1Vst (audioMasterCallback audioMaster, const TableModelSpec& spec, const EchoVoicing& v)
    : CNQFXStatefulModelVst (audioMaster, spec, &memory), voicing (v)
{
    static constexpr RoleName<Role> names[] = { { "TIME", kTime }, { "FEEDBACK", kFeedback }, { "TONE", kTone }, { "LO DAMP", kLoDamp },
                  { "SPEED", kSpeed }, { "SENS", kSens },         { "MIX", kMix },   { "FACTOR", kFactor },
                  { "INPUT", kInput } };
    rolesByName (names, kNone, roles);
    applyVoicing();
    applyAllDefaults();
    setGlideCutoff (voicing.glideHz);
    if (! voicing.lowCutFromLoDamp)
        updateLowCut();
}

void CNQFXDlyEcho1Vst::applyVoicing() noexcept
{
    params->depthComplement = voicing.depthComplement;
    params->toneDamping = voicing.toneDamping;
    params->envelopeDecay = voicing.envelopeDecay;
    if (voicing.fixedLfo)
        params->lfoIncrementTarget = truncateToInt32 (kSlowLfo / kBlockRate);
}

void CNQFXDlyEcho1Vst::setGlideCutoff (float hz) noexcept
{
    FilterCoefficients c;
    designOnePoleLowPass (hz, c);
    params->glideCoefficient = c.a1;
}

void CNQFXDlyEcho1Vst::updateLowCut() noexcept
{
    if (voicing.lowCutFromLoDamp)
    {
        const auto pLo = static_cast<float> (std::exp (-2.0 * M_PI * 1000.0 / kBlockRate));
        const auto pHi = static_cast<float> (std::exp (-2.0 * M_PI / kBlockRate));
        const float n = lowDampNorm;
        params->lowCutPoleTarget = pLo + (pHi - pLo) * (1.0f - n * n);
        return;
    }
    FilterCoefficients c;
    designOnePoleHighPass (10.0f, c);
    params->lowCutPoleTarget = c.a1;
}

void CNQFXDlyEcho1Vst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    switch (roles[index])
    {
        case kTime: params->delaySamples = truncateToInt32 (static_cast<float> (v) * 0.001f * kBlockRate); break;
        case kFeedback: params->feedbackTarget = n * n; break;
        case kTone: params->toneTarget = kToneFloor + (1.0f - kToneFloor) * (n * n); break;
        case kLoDamp:
            lowDampNorm = n;
            updateLowCut();
            break;
        case kSpeed:
        {
            const float hz = modulationSpeedTable()[v];
            params->lfoIncrementTarget = truncateToInt32 (hz * 512.0f * 8388608.0f / kBlockRate);
            break;
        }
        case kSens: params->sensitivityTarget = n; break;
        case kMix:
            params->mixTarget = n * n;
            params->dryGain = 1.0f;
            break;
        case kFactor: break;
        case kInput: params->inputTarget = 0.5f * (n * n); break;
        case kNone: break;
    }
}

void CNQFXDlyEcho1Vst::sampleRateChanged (float rate) noexcept
{
    CNQFXTableModelVst::sampleRateChanged (rate);
    if (voicing.lowCutFollowsRate)
        updateLowCut();
}

void CNQFXDlyEcho1Vst::loadDefaults() noexcept
{
    // Kept: the program parameters' targets; everything else starts from the voicing again.
    const DlyEcho1Params kept = *params;
    *params = DlyEcho1Params {};
    params->resetSerial = kept.resetSerial;
    params->defaultsSerial = kept.defaultsSerial + 1;
    params->delaySamples = kept.delaySamples;
    params->feedbackTarget = kept.feedbackTarget;
    params->toneTarget = kept.toneTarget;
    params->mixTarget = kept.mixTarget;
    params->dryGain = kept.dryGain;
    if (voicing.lowCutFromLoDamp)
        params->lowCutPoleTarget = kept.lowCutPoleTarget;
    if (! voicing.fixedLfo)
        params->lfoIncrementTarget = kept.lfoIncrementTarget;
    params->sensitivityTarget = kept.sensitivityTarget;
    applyVoicing();
    CNQFXTableModelVst::loadDefaults();
    setGlideCutoff (voicing.glideHz);
    if (! voicing.lowCutFromLoDamp)
        updateLowCut();
}

namespace
{
// [audio] The echo read a sample ago through the loop's low cut and the soft clip: what the line
// gives back this sample.
inline float echoStep (DlyEcho1Running& r, float b0, float b1, float pole) noexcept
{
    const float x = FractionalTap {r.readSampleNewer, r.readSampleOlder, r.readFraction}.value();
    float y = flushStep (b0 * x + b1 * r.lowCutX1 + pole * r.lowCutY1);
    r.lowCutX1 = x;
    y = clampUnit (y);
    r.lowCutY1 = y;
    const float s = clampUnit (2.0f * y - y * std::fabs (y));
    return 0.5f * s;
}

// [audio] The sample to record into the ring at the write index, and the two `d` and d + 1 behind
// it out, straight from the frames when the ring is whole.
template <bool Whole>
inline void recordAndRead (DlyEcho1Running& r, SampleRing& memory, float* ring, std::uint32_t mask, std::uint32_t d) noexcept
{
    if constexpr (Whole)
    {
        ring[r.writeIndex & mask] = r.recordSample;
        r.readSampleNewer = ring[(r.writeIndex - d) & mask];
        r.readSampleOlder = ring[(r.writeIndex - d - 1u) & mask];
    }
    else
    {
        memory.write (r.writeIndex, r.recordSample);
        r.readSampleNewer = memory.read (r.writeIndex - d);
        r.readSampleOlder = memory.read (r.writeIndex - d - 1u);
    }
}

// clampUnit as two branches that a signal inside the range never takes, so that the tone filter's
// recursions (the unit's longest chains) do not wait for a min and a max; the same results, NaN and
// -0 included.
inline float clampUnitOffChain (float v) noexcept
{
    if (v < -1.0f) [[unlikely]]
        return -1.0f;
    if (1.0f < v) [[unlikely]]
        return 1.0f;
    return v;
}

// The tone filter, a state-variable low-pass, on the loop's sample u with coefficient `tone`;
// `bandGain` is 1 - tone x damping - tone x (the coefficient of the sample before). The band does not
// wait for the low state that its last step produced: that step (low before + before x band) is
// written into the band's sum, so the band's recursion runs through the band alone and the low state
// follows a sample behind it. When the low state was held at full scale, the band subtracts it as it
// stands. Both states are held to full scale every sample but flushed only every 32nd (by the write
// index, so that the samples do not depend on the blocks): the flush's rounding of every sample was
// most of the filter's cost. Once the loop falls silent, the states decay until a flush takes them
// to zero (below about 5e-10), where they stay; until then a state can pass through the denormal
// range for a few samples (with TONE near its top the filter's poles lie near zero), which the audio
// threads' flush-to-zero mode makes as cheap as any other sample.
inline void toneStep (DlyEcho1Running& r, float u, float tone, float bandGain, float damping) noexcept
{
    float v;
    if (r.toneLowHeld) [[unlikely]]
        v = r.toneBand + tone * (u - damping * r.toneBand - r.toneLow);
    else
        v = bandGain * r.toneBand + tone * (u - r.toneLowBefore);
    float band = clampUnitOffChain (v);
    float low = r.toneLow + tone * band;
    if ((r.writeIndex & 31u) == 0u) [[unlikely]]
    {
        band = clampUnitOffChain (flushStep (band));
        low = flushStep (low);
    }
    r.toneLowHeld = low < -1.0f || 1.0f < low;
    r.toneLowBefore = r.toneLow;
    r.toneLow = clampUnitOffChain (low);
    r.toneBand = band;
    r.recordSample = r.toneLow;
}

// The block on a copy of the running state (the outputs may alias it), with whether the eight glides
// still move, whether the ring reads every position as written, and whether the swing comes from
// the LFO or from the key's envelope fixed for the block when the glides have settled. Every sum
// keeps its order: the samples are those of one general loop.
template <bool Gliding, bool Whole, int Swing> // Swing: 0 decided per sample, 1 LFO, 2 envelope
void runEcho (const DlyEcho1Params& p, DlyEcho1Running& state, SampleRing& memory, float c, float** in, float** out,
              VstInt32 frames) noexcept
{
    DlyEcho1Running r = state;
    const float delayTarget = static_cast<float> (p.delaySamples) * kTwoPowMinus23;
    const float lfoTarget = static_cast<float> (p.lfoIncrementTarget) * kTwoPowMinus23;
    const float depth = 1.0f - p.depthComplement;
    const float g = p.glideCoefficient;
    const float toneDamping = p.toneDamping, dry = p.dryGain, envelopeDecay = p.envelopeDecay;
    const float* in1 = in[0];
    const float* in2 = in[1];
    const float* in3 = in[2];
    float* out1 = out[0];
    float* out2 = out[1];
    float* const ring = memory.frameData(); // one channel
    const std::uint32_t mask = memory.indexMask();
    std::int32_t D = truncateToInt32 (r.delaySmoothed * kTwoPow23);
    std::int32_t I = truncateToInt32 (r.lfoIncrement * 0.00390625f * 2147483648.0f);
    float toneBefore = r.toneCoefficient; // the tone coefficient of the sample before
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float x1 = in1[i];
        const float x2 = in2[i];

        if constexpr (Gliding)
        {
            r.inputGain = onePoleStep (r.inputGain, p.inputTarget, c);
            r.delaySmoothed = onePoleStep (r.delaySmoothed, delayTarget, c);
            r.feedbackGain = onePoleStep (r.feedbackGain, p.feedbackTarget, c);
            toneBefore = r.toneCoefficient;
            r.toneCoefficient = onePoleStep (r.toneCoefficient, p.toneTarget, c);
            r.lowCutPole = onePoleStep (r.lowCutPole, p.lowCutPoleTarget, c);
            r.mixGain = onePoleStep (r.mixGain, p.mixTarget, c);
            r.sensitivity = onePoleStep (r.sensitivity, p.sensitivityTarget, c);
            r.lfoIncrement = onePoleStep (r.lfoIncrement, lfoTarget, c);
            D = truncateToInt32 (r.delaySmoothed * kTwoPow23);
            I = truncateToInt32 (r.lfoIncrement * 0.00390625f * 2147483648.0f);
        }

        const float e = echoStep (r, r.lowCutB0, r.lowCutB1, r.lowCutPole);
        if constexpr (Gliding)
        {
            r.lowCutB0 = (r.lowCutPole + 1.0f) * 0.5f;
            r.lowCutB1 = -r.lowCutB0;
        }

        // The read delay is held at 0 or more: at MOD DELAY's shortest TIME the swing would reach
        // below the newest sample, where there is nothing to read.
        float P = r.readPosition * kTwoPow23;
        if (! (P >= 0.0f))
            P = 0.0f;
        const auto d = static_cast<std::uint32_t> (truncateToInt32 (P));
        recordAndRead<Whole> (r, memory, ring, mask, d);
        r.readFraction = P - static_cast<float> (d);

        const float u = clampUnit (r.feedbackGain * e + (x1 + x2) * r.inputGain);
        toneStep (r, u, r.toneCoefficient, (1.0f - r.toneCoefficient * toneDamping) - r.toneCoefficient * toneBefore, toneDamping);

        float m;
        if (Swing == 1 || (Swing == 0 && I != 0))
        {
            r.lfoPhase = wrappingAdd (r.lfoPhase, I);
            m = 0.5f - phaseMagnitude (r.lfoPhase);
        }
        else
        {
            const float x3 = in3 != nullptr ? in3[i] : 0.0f;
            r.sweepEnvelope *= envelopeDecay;
            float level = std::fabs (2.0f * x3 * r.sensitivity) * 16.0f;
            if (level > 1.0f)
                level = 1.0f;
            if (! (level < r.sweepEnvelope))
                r.sweepEnvelope = level;
            m = -r.sweepEnvelope;
        }

        const float T = static_cast<float> (D) * kTwoPowMinus23 + m * depth;
        float rp = g * r.readPosition + (1.0f - g) * T;
        if (rp < 0.0f)
            rp = (rp - 0.01f) + 0.01f;
        r.readPosition = rp;

        out1[i] = clampUnit (x1 * dry + e * r.mixGain);
        out2[i] = clampUnit (x2 * dry + e * r.mixGain);
        ++r.writeIndex;
    }
    state = r;
}
// The same block once the glides have settled and the swing comes from the LFO: the read points are
// planned a stretch ahead (runPlannedStretches), the read position's glide being the recursion the
// LFO feeds, and the outputs are mixed four at a time after each stretch.
template <bool Whole>
void runEchoSwept (const DlyEcho1Params& p, DlyEcho1Running& state, SampleRing& memory, float** in, float** out,
                   VstInt32 frames) noexcept
{
    constexpr int kStretch = 32;
    alignas (16) float echo[kStretch];
    alignas (16) float dryIn[kStretch]; // both inputs at the input gain

    DlyEcho1Running r = state;
    const float depth = 1.0f - p.depthComplement;
    const float g = p.glideCoefficient, keep = 1.0f - g;
    const float toneDamping = p.toneDamping, dry = p.dryGain;
    const float lowCutB0 = r.lowCutB0, lowCutB1 = r.lowCutB1, lowCutPole = r.lowCutPole;
    const float feedback = r.feedbackGain, tone = r.toneCoefficient, mix = r.mixGain, inputGain = r.inputGain;
    const float bandGain = (1.0f - tone * toneDamping) - tone * tone;
    const float* in1 = in[0];
    const float* in2 = in[1];
    float* out1 = out[0];
    float* out2 = out[1];
    float* const ring = memory.frameData(); // one channel
    const std::uint32_t mask = memory.indexMask();
    const float delayPart = static_cast<float> (truncateToInt32 (r.delaySmoothed * kTwoPow23)) * kTwoPowMinus23;
    const std::int32_t increment = truncateToInt32 (r.lfoIncrement * 0.00390625f * 2147483648.0f);

    const __m128 vDepth = _mm_set1_ps (depth), vDelayPart = _mm_set1_ps (delayPart);
    const __m128 vDry = _mm_set1_ps (dry), vMix = _mm_set1_ps (mix), vInputGain = _mm_set1_ps (inputGain);

    // The read position's target for each of n samples, from the LFO phase after that sample's step.
    auto shapes = [&] (int n, float* shape) noexcept
    {
        const int whole4 = n & ~3;
        LfoPhase::TriangleLanes lanes (r.lfoPhase, increment);
        for (int i = 0; i < whole4; i += 4)
            _mm_store_ps (shape + i, _mm_add_ps (vDelayPart, _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (0.5f), lanes.next()), vDepth)));
        std::int32_t phase = LfoPhase::advanceBy (r.lfoPhase, increment, whole4);
        for (int i = whole4; i < n; ++i)
        {
            phase = wrappingAdd (phase, increment);
            shape[i] = delayPart + (0.5f - phaseMagnitude (phase)) * depth;
        }
        r.lfoPhase = phase;
    };
    auto glide = [g, keep] (float position, float towards) noexcept
    {
        float rp = g * position + keep * towards;
        if (rp < 0.0f)
            rp = (rp - 0.01f) + 0.01f;
        return rp;
    };
    // The whole and fractional read point of each of n samples, from the position before its step.
    auto points = [&] (int n, const float* before, std::int32_t* back, float* fraction) noexcept
    {
        const int whole4 = n & ~3;
        for (int i = 0; i < whole4; i += 4)
        {
            __m128 P = _mm_mul_ps (_mm_load_ps (before + i), _mm_set1_ps (kTwoPow23));
            P = _mm_and_ps (P, _mm_cmpge_ps (P, _mm_setzero_ps())); // below 0 and NaN read at 0
            const __m128i d = _mm_cvttps_epi32 (P);                 // INT32_MIN out of range, as truncateToInt32
            // d read as unsigned, as the one-sample form converts it: INT32_MIN is 2^31.
            const __m128 wide = _mm_and_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (d, _mm_set1_epi32 (INT32_MIN))),
                                            _mm_set1_ps (4294967296.0f));
            _mm_store_si128 (reinterpret_cast<__m128i*> (back + i), d);
            _mm_store_ps (fraction + i, _mm_sub_ps (P, _mm_add_ps (_mm_cvtepi32_ps (d), wide)));
        }
        for (int i = whole4; i < n; ++i)
        {
            float P = before[i] * kTwoPow23;
            if (! (P >= 0.0f))
                P = 0.0f;
            const auto d = static_cast<std::uint32_t> (truncateToInt32 (P));
            back[i] = static_cast<std::int32_t> (d);
            fraction[i] = P - static_cast<float> (d);
        }
    };
    auto stretch = [&] (int start, int n, const std::int32_t* back, const float* fraction, auto& stepNext) noexcept
    {
        const int whole4 = n & ~3;
        for (int j = 0; j < whole4; j += 4)
            _mm_store_ps (dryIn + j, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (in1 + start + j), _mm_loadu_ps (in2 + start + j)), vInputGain));
        for (int j = whole4; j < n; ++j)
            dryIn[j] = (in1[start + j] + in2[start + j]) * inputGain;

        for (int j = 0; j < n; ++j)
        {
            const float e = echoStep (r, lowCutB0, lowCutB1, lowCutPole);
            echo[j] = e;
            const auto d = static_cast<std::uint32_t> (back[j]);
            recordAndRead<Whole> (r, memory, ring, mask, d);
            r.readFraction = fraction[j];

            toneStep (r, clampUnit (feedback * e + dryIn[j]), tone, bandGain, toneDamping);
            ++r.writeIndex;
            stepNext (j);
        }

        // The outputs of the stretch (the inputs are still unwritten: the loop above only read them).
        for (int j = 0; j < whole4; j += 4)
        {
            const int i = start + j;
            const __m128 wet = _mm_mul_ps (_mm_load_ps (echo + j), vMix);
            const __m128 a = clampUnit4 (_mm_add_ps (_mm_mul_ps (_mm_loadu_ps (in1 + i), vDry), wet));
            const __m128 b = clampUnit4 (_mm_add_ps (_mm_mul_ps (_mm_loadu_ps (in2 + i), vDry), wet));
            _mm_storeu_ps (out1 + i, a);
            _mm_storeu_ps (out2 + i, b);
        }
        for (int j = whole4; j < n; ++j)
        {
            const int i = start + j;
            const float a = clampUnit (in1[i] * dry + echo[j] * mix);
            const float b = clampUnit (in2[i] * dry + echo[j] * mix);
            out1[i] = a;
            out2[i] = b;
        }
    };
    r.readPosition = runPlannedStretches<kStretch> (frames, r.readPosition, shapes, glide, points, stretch);
    state = r;
}
} // namespace

void CNQFXDlyEcho1Vst::processAudio (const DlyEcho1Params& p, DlyEcho1Running& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    const bool gliding = ! onePoleSettled (r.inputGain, p.inputTarget, c)
                         || ! onePoleSettled (r.delaySmoothed, static_cast<float> (p.delaySamples) * kTwoPowMinus23, c)
                         || ! onePoleSettled (r.feedbackGain, p.feedbackTarget, c)
                         || ! onePoleSettled (r.toneCoefficient, p.toneTarget, c)
                         || ! onePoleSettled (r.lowCutPole, p.lowCutPoleTarget, c)
                         || ! onePoleSettled (r.mixGain, p.mixTarget, c)
                         || ! onePoleSettled (r.sensitivity, p.sensitivityTarget, c)
                         || ! onePoleSettled (r.lfoIncrement, static_cast<float> (p.lfoIncrementTarget) * kTwoPowMinus23, c)
                         // the low cut's zeros follow its pole one sample late
                         || std::bit_cast<std::uint32_t> (r.lowCutB0) != std::bit_cast<std::uint32_t> ((r.lowCutPole + 1.0f) * 0.5f)
                         || std::bit_cast<std::uint32_t> (r.lowCutB1) != std::bit_cast<std::uint32_t> (-((r.lowCutPole + 1.0f) * 0.5f));
    const bool whole = memory.wholeWritten();
    if (gliding)
        (whole ? runEcho<true, true, 0> : runEcho<true, false, 0>) (p, r, memory, c, in, out, frames);
    else if (truncateToInt32 (r.lfoIncrement * 0.00390625f * 2147483648.0f) != 0)
        (whole ? runEchoSwept<true> : runEchoSwept<false>) (p, r, memory, in, out, frames);
    else
        (whole ? runEcho<false, true, 2> : runEcho<false, false, 2>) (p, r, memory, c, in, out, frames);
}
