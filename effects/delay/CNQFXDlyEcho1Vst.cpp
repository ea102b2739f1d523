#include "effects/delay/CNQFXDlyEcho1Vst.h"

#include "effects/framework/FractionalTap.h"
#include "effects/framework/OnePole.h"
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
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float x1 = in1[i];
        const float x2 = in2[i];

        if constexpr (Gliding)
        {
            r.inputGain = onePoleStep (r.inputGain, p.inputTarget, c);
            r.delaySmoothed = onePoleStep (r.delaySmoothed, delayTarget, c);
            r.feedbackGain = onePoleStep (r.feedbackGain, p.feedbackTarget, c);
            r.toneCoefficient = onePoleStep (r.toneCoefficient, p.toneTarget, c);
            r.lowCutPole = onePoleStep (r.lowCutPole, p.lowCutPoleTarget, c);
            r.mixGain = onePoleStep (r.mixGain, p.mixTarget, c);
            r.sensitivity = onePoleStep (r.sensitivity, p.sensitivityTarget, c);
            r.lfoIncrement = onePoleStep (r.lfoIncrement, lfoTarget, c);
            D = truncateToInt32 (r.delaySmoothed * kTwoPow23);
            I = truncateToInt32 (r.lfoIncrement * 0.00390625f * 2147483648.0f);
        }

        const float x = FractionalTap {r.readSampleNewer, r.readSampleOlder, r.readFraction}.value();
        float y = flushStep (r.lowCutB0 * x + r.lowCutB1 * r.lowCutX1 + r.lowCutPole * r.lowCutY1);
        r.lowCutX1 = x;
        y = clampUnit (y);
        r.lowCutY1 = y;
        if constexpr (Gliding)
        {
            r.lowCutB0 = (r.lowCutPole + 1.0f) * 0.5f;
            r.lowCutB1 = -r.lowCutB0;
        }

        const float s = clampUnit (2.0f * y - y * std::fabs (y));
        const float e = 0.5f * s;

        // The read delay is held at 0 or more: at MOD DELAY's shortest TIME the swing would reach
        // below the newest sample, where there is nothing to read.
        float P = r.readPosition * kTwoPow23;
        if (! (P >= 0.0f))
            P = 0.0f;
        const auto d = static_cast<std::uint32_t> (truncateToInt32 (P));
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
        r.readFraction = P - static_cast<float> (d);

        const float u = clampUnit (r.feedbackGain * e + (x1 + x2) * r.inputGain);
        r.toneBand = clampUnit (flushStep (r.toneBand + r.toneCoefficient * (u - toneDamping * r.toneBand - r.toneLow)));
        r.toneLow = clampUnit (flushStep (r.toneLow + r.toneCoefficient * r.toneBand));
        r.recordSample = r.toneLow;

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
// clampUnit as two branches that a signal inside the range never takes, so that the tone filter's
// loop through its two states (the unit's longest chain) does not wait for a min and a max; the
// same results, NaN and -0 included.
inline float clampUnitOffChain (float v) noexcept
{
    if (v < -1.0f) [[unlikely]]
        return -1.0f;
    if (1.0f < v) [[unlikely]]
        return 1.0f;
    return v;
}

// The same block once the glides have settled and the swing comes from the LFO: the read position,
// whose glide is the only recursion the LFO feeds, runs a stretch ahead inside the signal loop of
// the stretch before (the LFO's shapes and the read points four lanes at a time, each lane's
// operations those of the one-sample form), and the outputs are mixed four at a time afterwards.
template <bool Whole>
void runEchoSwept (const DlyEcho1Params& p, DlyEcho1Running& state, SampleRing& memory, float** in, float** out,
                   VstInt32 frames) noexcept
{
    constexpr VstInt32 kStretch = 32;
    alignas (16) float positionBefore[2][kStretch];
    alignas (16) float target[2][kStretch];
    alignas (16) std::int32_t backs[2][kStretch];
    alignas (16) float fractions[2][kStretch];
    alignas (16) float echo[kStretch];
    alignas (16) float dryIn[kStretch]; // both inputs at the input gain

    DlyEcho1Running r = state;
    const float depth = 1.0f - p.depthComplement;
    const float g = p.glideCoefficient, keep = 1.0f - g;
    const float toneDamping = p.toneDamping, dry = p.dryGain;
    const float lowCutB0 = r.lowCutB0, lowCutB1 = r.lowCutB1, lowCutPole = r.lowCutPole;
    const float feedback = r.feedbackGain, tone = r.toneCoefficient, mix = r.mixGain, inputGain = r.inputGain;
    const float* in1 = in[0];
    const float* in2 = in[1];
    float* out1 = out[0];
    float* out2 = out[1];
    float* const ring = memory.frameData(); // one channel
    const std::uint32_t mask = memory.indexMask();
    const float delayPart = static_cast<float> (truncateToInt32 (r.delaySmoothed * kTwoPow23)) * kTwoPowMinus23;
    const std::int32_t increment = truncateToInt32 (r.lfoIncrement * 0.00390625f * 2147483648.0f);
    const auto inc = static_cast<std::uint32_t> (increment);

    const __m128 vScale = _mm_set1_ps (4.656612873077393e-10f);
    const __m128 vMagnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    const __m128 vHalf = _mm_set1_ps (0.5f), vDepth = _mm_set1_ps (depth), vDelayPart = _mm_set1_ps (delayPart);
    const __m128 vTwoPow23 = _mm_set1_ps (kTwoPow23), vTwoPow32 = _mm_set1_ps (4294967296.0f);
    const __m128i vLaneSteps = _mm_setr_epi32 (static_cast<std::int32_t> (inc), static_cast<std::int32_t> (2u * inc),
                                               static_cast<std::int32_t> (3u * inc), static_cast<std::int32_t> (4u * inc));
    const __m128i vFourSteps = _mm_set1_epi32 (static_cast<std::int32_t> (4u * inc));
    const __m128 vDry = _mm_set1_ps (dry), vMix = _mm_set1_ps (mix), vInputGain = _mm_set1_ps (inputGain);

    // The read position's target for each of n samples, from the LFO phase after that sample's step.
    auto shapes = [&] (VstInt32 n, float* shape) noexcept
    {
        const VstInt32 whole4 = n & ~3;
        __m128i phases = _mm_add_epi32 (_mm_set1_epi32 (r.lfoPhase), vLaneSteps);
        for (VstInt32 i = 0; i < whole4; i += 4)
        {
            const __m128 m = _mm_sub_ps (vHalf, _mm_and_ps (_mm_mul_ps (_mm_cvtepi32_ps (phases), vScale), vMagnitude));
            _mm_store_ps (shape + i, _mm_add_ps (vDelayPart, _mm_mul_ps (m, vDepth)));
            phases = _mm_add_epi32 (phases, vFourSteps);
        }
        std::int32_t phase = wrappingAdd (r.lfoPhase, static_cast<std::int32_t> (inc * static_cast<std::uint32_t> (whole4)));
        for (VstInt32 i = whole4; i < n; ++i)
        {
            phase = wrappingAdd (phase, increment);
            shape[i] = delayPart + (0.5f - phaseMagnitude (phase)) * depth;
        }
        r.lfoPhase = phase;
    };
    // The whole and fractional read point of each of n samples, from the position before its step.
    auto points = [&] (VstInt32 n, const float* before, std::int32_t* back, float* fraction) noexcept
    {
        const VstInt32 whole4 = n & ~3;
        for (VstInt32 i = 0; i < whole4; i += 4)
        {
            __m128 P = _mm_mul_ps (_mm_load_ps (before + i), vTwoPow23);
            P = _mm_and_ps (P, _mm_cmpge_ps (P, _mm_setzero_ps())); // below 0 and NaN read at 0
            const __m128i d = _mm_cvttps_epi32 (P);                 // INT32_MIN out of range, as truncateToInt32
            // d read as unsigned, as the one-sample form converts it: INT32_MIN is 2^31.
            const __m128 wide = _mm_and_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (d, _mm_set1_epi32 (INT32_MIN))), vTwoPow32);
            _mm_store_si128 (reinterpret_cast<__m128i*> (back + i), d);
            _mm_store_ps (fraction + i, _mm_sub_ps (P, _mm_add_ps (_mm_cvtepi32_ps (d), wide)));
        }
        for (VstInt32 i = whole4; i < n; ++i)
        {
            float P = before[i] * kTwoPow23;
            if (! (P >= 0.0f))
                P = 0.0f;
            const auto d = static_cast<std::uint32_t> (truncateToInt32 (P));
            back[i] = static_cast<std::int32_t> (d);
            fraction[i] = P - static_cast<float> (d);
        }
    };
    auto glide = [g, keep] (float position, float towards) noexcept
    {
        float rp = g * position + keep * towards;
        if (rp < 0.0f)
            rp = (rp - 0.01f) + 0.01f;
        return rp;
    };

    float position = r.readPosition;
    int cur = 0;
    if (frames > 0)
    {
        const VstInt32 n0 = frames < kStretch ? frames : kStretch;
        shapes (n0, target[0]);
        for (VstInt32 i = 0; i < n0; ++i)
        {
            positionBefore[0][i] = position;
            position = glide (position, target[0][i]);
        }
        points (n0, positionBefore[0], backs[0], fractions[0]);
    }
    for (VstInt32 start = 0; start < frames; start += kStretch)
    {
        const VstInt32 n = frames - start < kStretch ? frames - start : kStretch;
        const VstInt32 nextStart = start + kStretch;
        const VstInt32 nNext = nextStart >= frames ? 0 : (frames - nextStart < kStretch ? frames - nextStart : kStretch);
        const int nx = cur ^ 1;
        if (nNext > 0)
            shapes (nNext, target[nx]);
        const std::int32_t* back = backs[cur];
        const float* fraction = fractions[cur];
        const float* nextTarget = target[nx];
        float* nextBefore = positionBefore[nx];
        const VstInt32 whole4 = n & ~3;
        for (VstInt32 j = 0; j < whole4; j += 4)
            _mm_store_ps (dryIn + j, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (in1 + start + j), _mm_loadu_ps (in2 + start + j)), vInputGain));
        for (VstInt32 j = whole4; j < n; ++j)
            dryIn[j] = (in1[start + j] + in2[start + j]) * inputGain;

        for (VstInt32 j = 0; j < n; ++j)
        {
            const float x = FractionalTap {r.readSampleNewer, r.readSampleOlder, r.readFraction}.value();
            float y = flushStep (lowCutB0 * x + lowCutB1 * r.lowCutX1 + lowCutPole * r.lowCutY1);
            r.lowCutX1 = x;
            y = clampUnit (y);
            r.lowCutY1 = y;

            const float s = clampUnit (2.0f * y - y * std::fabs (y));
            const float e = 0.5f * s;
            echo[j] = e;

            const auto d = static_cast<std::uint32_t> (back[j]);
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
            r.readFraction = fraction[j];

            const float u = clampUnit (feedback * e + dryIn[j]);
            r.toneBand = clampUnitOffChain (flushStep (r.toneBand + tone * (u - toneDamping * r.toneBand - r.toneLow)));
            r.toneLow = clampUnitOffChain (flushStep (r.toneLow + tone * r.toneBand));
            r.recordSample = r.toneLow;
            ++r.writeIndex;

            if (j < nNext) // every stretch but the last is whole, so the next one fits
            {
                nextBefore[j] = position;
                position = glide (position, nextTarget[j]);
            }
        }
        if (nNext > 0)
            points (nNext, nextBefore, backs[nx], fractions[nx]);
        cur = nx;

        // The outputs of the stretch (the inputs are still unwritten: the loop above only read them).
        for (VstInt32 j = 0; j < whole4; j += 4)
        {
            const VstInt32 i = start + j;
            const __m128 wet = _mm_mul_ps (_mm_load_ps (echo + j), vMix);
            const __m128 a = clampUnit4 (_mm_add_ps (_mm_mul_ps (_mm_loadu_ps (in1 + i), vDry), wet));
            const __m128 b = clampUnit4 (_mm_add_ps (_mm_mul_ps (_mm_loadu_ps (in2 + i), vDry), wet));
            _mm_storeu_ps (out1 + i, a);
            _mm_storeu_ps (out2 + i, b);
        }
        for (VstInt32 j = whole4; j < n; ++j)
        {
            const VstInt32 i = start + j;
            const float a = clampUnit (in1[i] * dry + echo[j] * mix);
            const float b = clampUnit (in2[i] * dry + echo[j] * mix);
            out1[i] = a;
            out2[i] = b;
        }
    }
    r.readPosition = position;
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
