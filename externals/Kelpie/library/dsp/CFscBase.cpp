/*
 * Resamples by walking a position through the input and taking, for each output, the dot product
 * of recent samples with the phase array the position selects. design splits one long low-pass
 * into these arrays and must have run before runBank gives any output. runBank cuts long input
 * into blocks whose positions fit 32 bits, and runChunk computes them. writePosition and
 * carriedPhase link one block to the next for all channels together, so reset clears both along
 * with the rings.
 */
#include "externals/Kelpie/library/dsp/CFscBase.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cstring>

CFscBase::CFscBase (int channels)
{
    channelCount = static_cast<unsigned> (std::clamp (channels, 0, static_cast<int> (maxChannels)));
    // oversamplingDesigner casts to this type without a check, so the designer must stay one.
    designer = std::make_unique<COversamplingFilterCoeffs>();
    for (unsigned c = 0; c < channelCount; ++c)
        rings[c] = kelpie::allocAligned16<float> (2 * ringSize + 4);
    designer->setAttenuation (100.0);
    designer->setBesselTerms (15);
}

CFscBase::~CFscBase()
{
    freePhases();
    for (auto* r : rings)
        kelpie::freeAligned (r);
}

COversamplingFilterCoeffs& CFscBase::oversamplingDesigner() noexcept
{
    return static_cast<COversamplingFilterCoeffs&> (*designer);
}

void CFscBase::freePhases() noexcept
{
    for (auto*& p : phases)
    {
        kelpie::freeAligned (p);
        // Null tells runBank that there is no design and keeps a later call from freeing the same
        // array again.
        p = nullptr;
    }
}

namespace
{
// Writes x0 by h0, x0 by h1, x1 by h0 and x1 by h1, in that order. P must be a multiple of 4 and
// h0 and h1 16-byte aligned; the samples may start anywhere.
[[gnu::always_inline]] inline void dotPair (const float* x0, const float* x1, const float* h0, const float* h1, uint32_t P,
                                           float* sums) noexcept
{
#if defined(__SSE2__)
    // Four independent chains, so consecutive taps do not wait on one another; the transpose adds the
    // lanes of each chain in the order of the scalar form.
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps(), c = _mm_setzero_ps(), d = _mm_setzero_ps();
    for (uint32_t j = 0; j < P; j += 4)
    {
        const __m128 v0 = _mm_loadu_ps (x0 + j);
        const __m128 v1 = _mm_loadu_ps (x1 + j);
        const __m128 g0 = _mm_load_ps (h0 + j);
        const __m128 g1 = _mm_load_ps (h1 + j);
        a = _mm_add_ps (a, _mm_mul_ps (v0, g0));
        b = _mm_add_ps (b, _mm_mul_ps (v0, g1));
        c = _mm_add_ps (c, _mm_mul_ps (v1, g0));
        d = _mm_add_ps (d, _mm_mul_ps (v1, g1));
    }
    _MM_TRANSPOSE4_PS (a, b, c, d);
    _mm_storeu_ps (sums, _mm_add_ps (_mm_add_ps (a, b), _mm_add_ps (c, d)));
#else
    sums[0] = CFscBase::dotNewestFirst (x0, h0, P);
    sums[1] = CFscBase::dotNewestFirst (x0, h1, P);
    sums[2] = CFscBase::dotNewestFirst (x1, h0, P);
    sums[3] = CFscBase::dotNewestFirst (x1, h1, P);
#endif
}
} // namespace

float CFscBase::dotNewestFirst (const float* x, const float* h, uint32_t P) noexcept
{
#if defined(__SSE2__)
    __m128 acc = _mm_setzero_ps();
    for (uint32_t j = 0; j < P; j += 4)
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_loadu_ps (x + j), _mm_load_ps (h + j)));
    // Adds the lanes as (0 + 1) + (2 + 3), the order of the scalar form below.
    const __m128 pairs = _mm_add_ps (acc, _mm_shuffle_ps (acc, acc, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
#else
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    for (uint32_t j = 0; j < P; j += 4)
    {
        a0 += x[j] * h[j];
        a1 += x[j + 1] * h[j + 1];
        a2 += x[j + 2] * h[j + 2];
        a3 += x[j + 3] * h[j + 3];
    }
    return (a0 + a1) + (a2 + a3);
#endif
}

void CFscBase::dotPairNewestFirst (const float* x0, const float* x1, const float* h0, const float* h1, uint32_t P,
                                   float* sums) noexcept
{
    dotPair (x0, x1, h0, h1, P, sums);
}

void CFscBase::reset()
{
    for (unsigned c = 0; c < channelCount; ++c)
        std::memset (rings[c], 0, (2 * ringSize + 4) * sizeof (float));
    writePosition = 0;
    carriedPhase = 0;
}

void CFscBase::design (int taps, int inputRate, int cutoffHz, int phaseArg, int stepArg, double gainDb)
{
    freePhases();
    const unsigned L = static_cast<unsigned> (std::clamp (phaseArg, 1, static_cast<int> (maxPhases)));
    const unsigned T = static_cast<unsigned> (std::max (taps, 1));
    phaseCount = L;
    step = static_cast<uint32_t> (std::max (stepArg, 1));
    unitsPerInput = L;

    auto& d = oversamplingDesigner();
    d.setSampleRate (inputRate);
    d.setFactor (static_cast<int> (L));
    d.setLength (static_cast<int> (T));
    d.setCutoff (cutoffHz);
    d.setGainDb (gainDb);

    // Coefficients per phase, rounded up to whole vectors: 100 taps over 8 phases need 13, kept as
    // 16.
    perPhase = ((T + L - 1) / L + 3) & ~3u;
    // One array more than there are phases: array L is array 0 moved on by one sample, so
    // interpolation from phase L - 1 has an upper neighbour.
    for (unsigned k = 0; k <= L; ++k)
    {
        phases[k] = kelpie::allocAligned16<float> (perPhase);
        // Phase k takes coefficients k, k + L, k + 2L and so on.
        for (unsigned j = 0, n = k; n < T; ++j, n += L)
            phases[k][j] = static_cast<float> (d.getCoefficient (static_cast<int> (n)));
    }
    reset();
}

unsigned CFscBase::runBank (float** input, float** output, unsigned frames)
{
    if (phases[0] == nullptr || frames == 0)
        return 0;
    // Largest block whose last position plus one step still fits in 32 bits.
    const uint64_t limit = (0xFFFFFFFFull - step) / unitsPerInput;
    // With 64 phases of 16384 units and a step of 963379 this is 4095 frames. The lower bound of 1
    // keeps the loop below advancing.
    const unsigned maxFrames = static_cast<unsigned> (std::max<uint64_t> (1, std::min<uint64_t> (limit, 0xFFFFFFFFull)));
    float* in[maxChannels] = {};
    float* out[maxChannels] = {};
    unsigned done = 0, produced = 0;
    while (done < frames)
    {
        const unsigned n = std::min (frames - done, maxFrames);
        for (unsigned c = 0; c < channelCount; ++c)
        {
            // A null pointer stays null instead of being offset, because runChunk tests for it.
            in[c] = input != nullptr && input[c] != nullptr ? input[c] + done : nullptr;
            out[c] = output != nullptr && output[c] != nullptr ? output[c] + produced : nullptr;
        }
        produced += runChunk (in, out, n);
        done += n;
    }
    return produced;
}

unsigned CFscBase::runChunk (float* const* input, float* const* output, unsigned frames)
{
    kelpie::CFloatModeGuard guard;
    const uint32_t U = unitsPerInput;
    const uint32_t S = step;
    const uint32_t end = U * frames;
    const bool interpolate = fractionMask != 0xFFFFFFFFu;
    const uint32_t P = perPhase;
    const unsigned C = channelCount;
    uint32_t w = writePosition;
    uint32_t phase = carriedPhase;
    uint32_t b = 0;
    unsigned in = 0, count = 0;

    // All channels move alike, so they share one walk: each input sample goes into every ring, and
    // each output position is computed for every channel with the same phase arrays.
    auto push = [&] {
        w = (w + 1) & ringMask;
        for (unsigned c = 0; c < C; ++c)
            pushTo (rings[c], w, input[c] != nullptr ? input[c][in] : 0.0f);
        ++in;
        b += U;
    };
    // Positions count units from the block's first sample, and b is where the next sample to be
    // pushed begins. With U = 3, S = 2 and 2 frames, outputs fall at 0, 2 and 4: the first two use
    // sample 0 at offsets 0 and 2, the third uses sample 1 at offset 1.
    while (phase < end)
    {
        while (phase >= b)
            push();
        // The loop above leaves b - U <= phase < b, so offset stays below U.
        const uint32_t offset = phase - (b - U);
        // Channels in pairs (the last one paired with itself when the count is odd).
        float sums[4];
        if (interpolate)
        {
            // With 14 fraction bits, offset 90112 is phase 5 with f = 0.5, halfway to phase 6.
            const uint32_t k = offset >> phaseShift;
            const float f = static_cast<float> (offset & fractionMask) * fractionScale;
            for (unsigned c = 0; c < C; c += 2)
            {
                const unsigned c1 = c + 1 < C ? c + 1 : c;
                dotPair (windowOf (rings[c], w), windowOf (rings[c1], w), phases[k], phases[k + 1], P, sums);
                if (output[c] != nullptr)
                    output[c][count] = sums[0] + f * (sums[1] - sums[0]);
                // A last unpaired channel has c1 equal to c and must not be written a second time.
                if (c1 != c && output[c1] != nullptr)
                    output[c1][count] = sums[2] + f * (sums[3] - sums[2]);
            }
        }
        else
        {
            const float* h = phases[offset];
            for (unsigned c = 0; c < C; c += 2)
            {
                const unsigned c1 = c + 1 < C ? c + 1 : c;
                dotPair (windowOf (rings[c], w), windowOf (rings[c1], w), h, h, P, sums);
                if (output[c] != nullptr)
                    output[c][count] = sums[0];
                if (c1 != c && output[c1] != nullptr)
                    output[c1][count] = sums[2];
            }
        }
        ++count;
        phase += S;
    }
    // Samples after the last output still belong to the history the next block filters.
    while (b < end)
        push();
    writePosition = w;
    // b equals end here, so this is the next output's distance from the start of the next block.
    // With a large step it may lie beyond that whole block, which then gives no output.
    carriedPhase = phase - b;
    return count;
}
