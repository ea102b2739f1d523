/*
 * Runs one-bit audio, held as +-1.0 samples, through a symmetric FIR that gives one output per
 * input. setFilter builds the half table of coefficients, process slides a window over a doubled
 * ring per channel, and processDsdBytes expands packed bits into the output arrays and then
 * filters them there.
 */
#include "externals/Kelpie/library/dsp/CDsdFilter.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace
{
// Each ring keeps every sample twice, ringSize apart, so the newest taps are one contiguous run; the
// pair loop may read up to three places past either end of it, which the padding covers.
constexpr unsigned ringFloats = 2 * CDsdFilter::ringSize + 8;
constexpr unsigned ringLead = 4;
constexpr unsigned coefficientFloats = 68;
} // namespace

CDsdFilter::CDsdFilter (int channels) : CRingFirFilter (channels, coefficientFloats, ringFloats, 35.0, 73)
{
    setFilter (73, 2822400, 68000, 0.0);
    reset();
}

CDsdFilter::~CDsdFilter() = default;

void CDsdFilter::setFilter (int length, int sampleRate, int cutoffHz, double gainDb)
{
    // Setting the low bit gives the design a centre tap: 72 becomes 73, while 128 becomes 129 and
    // is then cut to 127.
    const auto n = static_cast<unsigned> (std::clamp (length | 1, 1, static_cast<int> (maxTaps)));
    taps = n;
    CFirLpfBase::setFilter (static_cast<int> (n), sampleRate, cutoffHz, gainDb);
    std::memset (coefficients, 0, coefficientFloats * sizeof (float));
    for (unsigned i = 0; i <= n / 2; ++i)
        coefficients[i] = static_cast<float> (designer->getCoefficient (static_cast<int> (i)));
}

void CDsdFilter::reset()
{
    for (unsigned c = 0; c < channelCount; ++c)
        std::memset (rings[c], 0, ringFloats * sizeof (float));
    writePosition = 0;
}

unsigned CDsdFilter::process (float** input, float** output, unsigned frames)
{
    if (frames == 0)
        return 0;
    kelpie::CFloatModeGuard guard;
    const unsigned T = taps;
    const unsigned h = T / 2;
    // The centre coefficient sits at c[h]; the pair loop must see zeros from there on.
    alignas (16) float pairs[coefficientFloats];
    std::memcpy (pairs, coefficients, sizeof pairs);
    // The centre has no mirror partner, so it is added once after the loop instead. At 127 taps h
    // is 63 and the last round covers lanes 60 to 63, where a centre left in place would be added
    // twice more.
    pairs[h] = 0.0f;
    const float centre = coefficients[h];
    uint32_t finalW = writePosition;
    for (unsigned c = 0; c < channelCount; ++c)
    {
        float* ring = rings[c] + ringLead;
        const float* x = input[c];
        float* y = output[c];
        if (x == nullptr || y == nullptr)
            continue;
        uint32_t w = writePosition;
        for (unsigned i = 0; i < frames; ++i, ++w)
        {
            // The position runs on without wrapping at the ring size and is masked just for
            // indexing.
            const uint32_t at = w & (ringSize - 1);
            // Stored before y[i] is written, which is what lets input and output be the same
            // array.
            ring[at] = x[i];
            ring[at + ringSize] = x[i];
            // z[0] is the oldest of the T newest samples, z[T - 1] the newest.
            const float* z = ring + at + ringSize - (T - 1);
            __m128 acc = _mm_setzero_ps();
            for (unsigned k = 0; k < h; k += 4)
            {
                const __m128 newer = _mm_loadu_ps (z + T - 4 - k);
                const __m128 newestFirst = _mm_shuffle_ps (newer, newer, _MM_SHUFFLE (0, 1, 2, 3));
                acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (pairs + k), _mm_add_ps (newestFirst, _mm_loadu_ps (z + k))));
            }
            const __m128 halves = _mm_add_ps (acc, _mm_shuffle_ps (acc, acc, _MM_SHUFFLE (2, 3, 0, 1)));
            const float sum = _mm_cvtss_f32 (_mm_add_ss (halves, _mm_movehl_ps (halves, halves)));
            y[i] = sum + centre * z[h];
        }
        finalW = w;
    }
    writePosition = finalW;
    return frames;
}

unsigned CDsdFilter::processDsdBytes (const unsigned char* const* input, float** output, unsigned frames)
{
    // Frames beyond the last whole byte are left out: 20 frames become 2 bytes and 16 samples.
    const unsigned bytes = frames / 8;
    kelpie::expandDsdToSamples (input, output, bytes, channelCount, 0);
    return process (output, output, 8 * bytes);
}
