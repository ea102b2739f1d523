/*
 * Low-pass filters each channel but computes a result at every factor-th input alone, so discarded
 * outputs cost nothing. setDecimation must run first, as process answers 0 while factor is 0; it
 * fits the length to the four-lane sum, copies the design into the table and clears the state.
 * process stores samples in doubled rings and hands symmetricSum a contiguous window. The channels
 * share one write and one read position, whose distance carries the output spacing into the next
 * block.
 */
#include "externals/Kelpie/library/dsp/CDecimationFilter.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cstring>

CDecimationFilter::CDecimationFilter (int channels) : CRingFirFilter (channels, 256, 2 * ringSize + 4, 100.0, 1)
{
    reset();
}

CDecimationFilter::~CDecimationFilter() = default;

void CDecimationFilter::reset()
{
    for (unsigned c = 0; c < channelCount; ++c)
        std::memset (rings[c], 0, (2 * ringSize + 4) * sizeof (float));
    writePosition = 0;
    readPosition = 0;
}

void CDecimationFilter::setDecimation (int tapsArg, unsigned inputRate, unsigned cutoffHz, unsigned factorArg, double gainDb)
{
    unsigned T = static_cast<unsigned> (std::clamp (tapsArg, 1, 255));
    factor = factorArg;
    // Makes (T - 1) / 2 a multiple of 4, which symmetricSum relies on to stop exactly before the
    // centre: 100 becomes 97 with 48 pairs, and anything below 8 becomes 1.
    T = (T & ~7u) + 1;
    taps = T;
    setFilter (static_cast<int> (T), static_cast<int> (inputRate), static_cast<int> (cutoffHz), gainDb);
    std::memset (coefficients, 0, 256 * sizeof (float));
    for (unsigned i = 0; i < T; ++i)
        coefficients[i] = static_cast<float> (designer->getCoefficient (static_cast<int> (i)));
    reset();
}

// Loads history without computing output. With more than 256 frames later samples overwrite
// earlier ones, and a null channel stays at zero. Equal positions afterwards make the next
// processed sample the first to give an output.
void CDecimationFilter::prime (float** input, unsigned frames)
{
    reset();
    for (unsigned c = 0; c < channelCount; ++c)
        if (input[c] != nullptr)
            for (unsigned j = 0; j < frames; ++j)
                rings[c][j & ringMask] = rings[c][(j & ringMask) + ringSize] = input[c][j];
    writePosition = frames & ringMask;
    readPosition = writePosition;
}

float CDecimationFilter::symmetricSum (const float* z, const float* h, unsigned T) noexcept
{
    const unsigned half = (T - 1) / 2;
#if defined(__SSE2__)
    __m128 acc = _mm_setzero_ps();
    // With T = 9 the single round pairs z[0..3] with z[8..5], and z[4] is left for the centre
    // term.
    for (unsigned l = 0; l < half; l += 4)
    {
        const __m128 older = _mm_loadu_ps (z + l);
        const __m128 newer = _mm_loadu_ps (z + T - 4 - l);
        const __m128 newerFirst = _mm_shuffle_ps (newer, newer, _MM_SHUFFLE (0, 1, 2, 3));
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (h + l), _mm_add_ps (newerFirst, older)));
    }
    const __m128 pairs = _mm_add_ps (acc, _mm_shuffle_ps (acc, acc, _MM_SHUFFLE (2, 3, 0, 1)));
    const float sum = _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
#else
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    for (unsigned l = 0; l < half; l += 4)
    {
        a0 += h[l] * (z[T - 1 - l] + z[l]);
        a1 += h[l + 1] * (z[T - 2 - l] + z[l + 1]);
        a2 += h[l + 2] * (z[T - 3 - l] + z[l + 2]);
        a3 += h[l + 3] * (z[T - 4 - l] + z[l + 3]);
    }
    const float sum = (a0 + a1) + (a2 + a3);
#endif
    return sum + h[half] * z[half];
}

unsigned CDecimationFilter::process (float** input, float** output, unsigned frames)
{
    // Without a factor the read position would never advance.
    if (factor == 0 || frames == 0)
        return 0;
    kelpie::CFloatModeGuard guard;
    uint32_t finalW = writePosition, finalN = readPosition;
    unsigned count = 0;
    for (unsigned c = 0; c < channelCount; ++c)
    {
        float* ring = rings[c];
        const float* x = input != nullptr ? input[c] : nullptr;
        float* y = output != nullptr ? output[c] : nullptr;
        uint32_t w = writePosition & ringMask;
        uint32_t n = readPosition & ringMask;
        // Distance from the block's first sample to its first output. With factor 4 and 10 frames
        // from equal positions, outputs fall at 0, 4 and 8; the positions end 2 apart, so the next
        // block starts at 2.
        uint32_t u = (n - w) & ringMask;
        uint32_t pushed = 0;
        count = 0;
        // Each sample is kept twice, ringSize apart, so the newest T samples are one contiguous run.
        auto pushUpTo = [&] (uint32_t last) {
            for (; pushed < last; ++pushed)
            {
                const float v = x != nullptr ? x[pushed] : 0.0f;
                ring[w] = v;
                ring[w + ringSize] = v;
                w = (w + 1) & ringMask;
            }
        };
        while (u < frames)
        {
            // Pushing no further than sample u keeps later input out of the window and lets y
            // share memory with x: count never passes u, so y[count] overwrites an input already
            // stored.
            if (u >= pushed)
                pushUpTo (u + 1);
            const float v = symmetricSum (ring + ((n - taps + 1) & ringMask), coefficients, taps);
            if (y != nullptr)
                y[count] = v;
            ++count;
            n = (n + factor) & ringMask;
            u += factor;
        }
        pushUpTo (frames);
        // Held back until the channel loop is done, since each channel must start from the same
        // stored positions.
        finalW = w;
        finalN = n;
    }
    writePosition = finalW;
    readPosition = finalN;
    return count;
}
