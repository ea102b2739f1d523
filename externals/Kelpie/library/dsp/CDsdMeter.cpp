/*
 * Finds DSD peaks in two stages: process sums table weights over six bytes at each new byte and
 * marks where the sum was highest and lowest, and the read methods run the long FIR at a marked
 * byte alone. Marks are running byte numbers, masked to index the rings. Since process keeps
 * overwriting the rings, a mark has to be read before its 32-byte window is lost. The peak reads
 * restart the search they report on, while readAt changes nothing.
 */
#include "externals/Kelpie/library/dsp/CDsdMeter.h"

#include "externals/Kelpie/library/dsp/CFirLpfCoeffs.h"
#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t ringMask = CDsdMeter::ringBytes - 1;
constexpr uint32_t windowBytes = 6;
constexpr uint32_t windowDelay = 13;
constexpr uint32_t halfBytes = 16;
// Six bytes sum to between -48 and 48, so the first sum after clearing passes both limits and sets
// both marks.
constexpr float noMaximum = -49.0f;
constexpr float noMinimum = 49.0f;

struct Tables
{
    float weight[256];
    alignas (16) float bits[256][8];
    uint8_t reversed[256];
    Tables()
    {
        for (unsigned b = 0; b < 256; ++b)
        {
            int ones = 0;
            unsigned r = 0;
            for (unsigned k = 0; k < 8; ++k)
            {
                const bool set = (b & (0x80u >> k)) != 0;
                ones += set ? 1 : 0;
                bits[b][k] = set ? 1.0f : -1.0f;
                if ((b & (1u << k)) != 0)
                    r |= 0x80u >> k;
            }
            // The sum of the byte's eight +-1 samples: 0xFF gives 8 and 0x0F gives 0.
            weight[b] = static_cast<float> (2 * ones - 8);
            // Serves the mirrored half of the filter: 0x01 becomes 0x80, which brings the byte's
            // newest bit to lane 0.
            reversed[b] = static_cast<uint8_t> (r);
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}
} // namespace

CDsdMeter::CDsdMeter (int channels)
{
    channelCount = static_cast<unsigned> (std::clamp (channels, 0, static_cast<int> (maxChannels)));
    try
    {
        for (unsigned c = 0; c < channelCount; ++c)
            rings[c] = kelpie::allocAligned16<uint8_t> (ringBytes);
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the rings obtained so far are
        // released here.
        for (auto* r : rings)
            kelpie::freeAligned (r);
        throw;
    }
    designFilter();
    reset();
}

CDsdMeter::~CDsdMeter()
{
    for (auto* r : rings)
        kelpie::freeAligned (r);
}

void CDsdMeter::designFilter()
{
    CFirLpfCoeffs d;
    d.setAttenuation (60.0);
    d.setBesselTerms (15);
    d.setLength (256);
    d.setSampleRate (2822400);
    d.setCutoff (40000);
    d.setGainDb (6.0);
    std::memset (coefficients, 0, sizeof coefficients);
    for (int i = 0; i < 128; ++i)
        coefficients[i] = static_cast<float> (d.getCoefficient (i));
}

void CDsdMeter::clearExtremes() noexcept
{
    std::fill (std::begin (maxima), std::end (maxima), noMaximum);
    std::fill (std::begin (minima), std::end (minima), noMinimum);
}

void CDsdMeter::reset() noexcept
{
    // The first windows reach back past byte 0 into the far end of the ring, which must already
    // hold idle bytes.
    for (unsigned c = 0; c < channelCount; ++c)
        std::memset (rings[c], kelpie::dsdIdleByte, ringBytes);
    clearExtremes();
    std::fill (std::begin (maxPositions), std::end (maxPositions), 0u);
    std::fill (std::begin (minPositions), std::end (minPositions), 0u);
    byteCount = 0;
}

void CDsdMeter::process (const unsigned char* const* channels, unsigned bytes) noexcept
{
    if (bytes == 0)
        return;
    const Tables& t = tables();
    const uint32_t n = byteCount;
    for (unsigned c = 0; c < channelCount; ++c)
    {
        uint8_t* ring = rings[c];
        const unsigned char* in = channels[c];
        for (uint32_t j = 0; j < bytes; ++j)
        {
            const uint32_t m = n + j;
            ring[m & ringMask] = in != nullptr ? in[j] : kelpie::dsdIdleByte;
            float s = 0.0f;
            // The unsigned subtraction may wrap, but 256 divides 2^32, so at m = 0 the mask still
            // picks byte 243.
            for (uint32_t k = 0; k < windowBytes; ++k)
                s += t.weight[ring[(m - windowDelay - k) & ringMask]];
            // The strict comparison keeps the earliest of equal sums.
            if (s > maxima[c])
            {
                maxima[c] = s;
                maxPositions[c] = m;
            }
            if (s < minima[c])
            {
                minima[c] = s;
                minPositions[c] = m;
            }
        }
    }
    byteCount = n + bytes;
}

float CDsdMeter::valueAt (unsigned channel, uint32_t p) const noexcept
{
    kelpie::CFloatModeGuard guard;
    const Tables& t = tables();
    const uint8_t* ring = rings[channel];
    __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
    for (uint32_t j = 0; j < halfBytes; ++j)
    {
        // The newer half is read backwards by byte and by bit, so the two samples that share a
        // coefficient land in the same lane and are added before the multiply.
        const float* late = t.bits[t.reversed[ring[(p - j) & ringMask]]];
        const float* early = t.bits[ring[(p - 31 + j) & ringMask]];
        const __m128 a = _mm_add_ps (_mm_load_ps (late), _mm_load_ps (early));
        const __m128 b = _mm_add_ps (_mm_load_ps (late + 4), _mm_load_ps (early + 4));
        lo = _mm_add_ps (lo, _mm_mul_ps (_mm_load_ps (coefficients + 8 * j), a));
        hi = _mm_add_ps (hi, _mm_mul_ps (_mm_load_ps (coefficients + 8 * j + 4), b));
    }
    const __m128 s = _mm_add_ps (lo, hi);
    const __m128 pairs = _mm_add_ps (s, _mm_shuffle_ps (s, s, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
}

void CDsdMeter::readPeak (float* out) noexcept
{
    for (unsigned c = 0; c < channelCount; ++c)
    {
        // On equal magnitudes the low mark wins.
        const uint32_t p = std::fabs (maxima[c]) > std::fabs (minima[c]) ? maxPositions[c] : minPositions[c];
        out[c] = std::fabs (valueAt (c, p));
    }
    clearExtremes();
}

void CDsdMeter::readPositivePeak (float* out) noexcept
{
    for (unsigned c = 0; c < channelCount; ++c)
        out[c] = valueAt (c, maxPositions[c]);
    // The minima stay, so the search for the negative peak goes on undisturbed.
    std::fill (std::begin (maxima), std::end (maxima), noMaximum);
}

void CDsdMeter::readNegativePeak (float* out) noexcept
{
    for (unsigned c = 0; c < channelCount; ++c)
        out[c] = valueAt (c, minPositions[c]);
    std::fill (std::begin (minima), std::end (minima), noMinimum);
}

// Positions are byte numbers in the count of getByteCount, so the newest byte is that count minus
// 1. Results keep their sign, unlike those of readPeak.
void CDsdMeter::readAt (float* out, const int* positions) const noexcept
{
    for (unsigned c = 0; c < channelCount; ++c)
        out[c] = valueAt (c, static_cast<uint32_t> (positions[c]));
}
