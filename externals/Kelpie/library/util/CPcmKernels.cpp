/*
 * Meters, fades, scales, copies and fills blocks of audio held as one array per channel. Null
 * destinations are skipped and a null source is written as silence, so callers can pass partly
 * connected channel sets. The fades first settle blocks wholly outside the ramp with copyOrClear
 * and hand the others to applyRamp. Kernels that calculate with samples hold a CFloatModeGuard,
 * while plain copies and fills do not need one. Where SSE2 is compiled in, a vector loop takes
 * whole groups and the scalar loop after it finishes the remainder.
 */
#include "externals/Kelpie/library/util/CPcmKernels.h"

#include "externals/Kelpie/library/util/CFloatModeGuard.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <limits>
#include <cmath>
#include <cstring>

namespace kelpie
{
namespace
{
// 127 compared levels and the +3.5 dB value that follows them in storage.
const std::array<float, 128>& halfStepLevels() noexcept
{
    // Built on the first call, which C++ makes thread-safe, and only read afterwards. Entry i
    // stands for i * 0.5 - 60 dB, so entry 0 is 0.001, entry 120 is 1.0 and entry 127 is +3.5 dB.
    static const std::array<float, 128> levels = [] {
        std::array<float, 128> t {};
        for (int i = 0; i < 128; ++i)
            t[static_cast<size_t> (i)] = static_cast<float> (std::pow (10.0, (i * 0.5 - 60.0) / 20.0));
        return t;
    }();
    return levels;
}

// Gain of one fade frame; the ramp is evaluated per frame in double so that long fades do not drift.
inline float fadeGain (double g, int32_t curve) noexcept
{
    g = g < 0.0 ? 0.0 : (g > 1.0 ? 1.0 : g);
    if (curve > 0)
        g *= g;
    return static_cast<float> (g);
}

// Multiplies every channel by the fade gain of each frame, (first + direction * i) / length clamped to
// 0..1 (squared for curves above 0), computed once per frame for all channels in slices that fit on
// the stack. The numerators are whole numbers, exact in double, so the vector form divides exactly
// as the scalar one does.
void applyRamp (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels, double first,
                double direction, double length, int32_t curve) noexcept
{
    // 300 frames run as slices of 128, 128 and 44. Frame numbers are counted from base, so the
    // ramp continues across slices without a step.
    constexpr uint32_t slice = 128;
    alignas (16) float g[slice];
    for (uint32_t base = 0; base < frames; base += slice)
    {
        const uint32_t n = frames - base < slice ? frames - base : slice;
        uint32_t i = 0;
#if defined(__SSE2__)
        const __m128d len = _mm_set1_pd (length), zero = _mm_setzero_pd(), one = _mm_set1_pd (1.0);
        for (; i + 2 <= n; i += 2)
        {
            const double k = static_cast<double> (base + i);
            // _mm_set_pd takes the upper lane first, so frame k + 1 is written before frame k, yet
            // ends up in g[i + 1].
            __m128d v = _mm_div_pd (_mm_set_pd (first + direction * (k + 1.0), first + direction * k), len);
            v = _mm_min_pd (_mm_max_pd (v, zero), one);
            if (curve > 0)
                v = _mm_mul_pd (v, v);
            _mm_storel_pi (reinterpret_cast<__m64*> (g + i), _mm_cvtpd_ps (v));
        }
#endif
        for (; i < n; ++i)
            g[i] = fadeGain ((first + direction * static_cast<double> (base + i)) / length, curve);
        // The gains no longer depend on the samples, and each sample is read before its place is
        // written, so src and dst may be the same buffer.
        for (uint16_t c = 0; c < numChannels; ++c)
        {
            if (dst[c] == nullptr)
                continue;
            float* y = dst[c] + base;
            if (src[c] == nullptr)
            {
                std::memset (y, 0, n * sizeof (float));
                continue;
            }
            const float* x = src[c] + base;
            uint32_t j = 0;
#if defined(__SSE2__)
            // g is aligned and j advances by four, which the aligned load needs; the channel
            // pointers may have any float alignment, hence the unaligned loads and stores.
            for (; j + 4 <= n; j += 4)
                _mm_storeu_ps (y + j, _mm_mul_ps (_mm_loadu_ps (x + j), _mm_load_ps (g + j)));
#endif
            for (; j < n; ++j)
                y[j] = x[j] * g[j];
        }
    }
}

void copyOrClear (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels, bool clear) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        // Clearing wins over copying, and a channel processed in place needs no copy. memmove
        // allows source and destination to overlap.
        if (clear || src[c] == nullptr)
            std::memset (dst[c], 0, frames * sizeof (float));
        else if (src[c] != dst[c])
            std::memmove (dst[c], src[c], frames * sizeof (float));
    }
}
} // namespace

bool hasSse() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports ("sse");
#else
    return false;
#endif
}

bool hasSse2() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports ("sse2");
#else
    return false;
#endif
}

unsigned getMxcsrFlushMode() noexcept
{
    return hasSse2() ? 0xFFC0u : 0xFF80u;
}

float gainToDecibelsHalfSteps (float level) noexcept
{
    const auto& t = halfStepLevels();
    int i = 0;
    // Finds the first level at or above the input, so values round up to the next half dB: 0.5
    // lies just under the -6 dB entry, stops at index 108 and returns -6. Zero returns -60. The
    // comparison is negated so that NaN runs to the end and reads +3.5, the same as anything above
    // +3 dB.
    while (i < 127 && ! (t[static_cast<size_t> (i)] >= level))
        ++i;
    return static_cast<float> (i) * 0.5f - 60.0f;
}

// Returns decibels in half-dB steps, unlike peakAbsOfChannels, which returns a linear value. A
// null pointer or a count of 0 leaves the peak at 0 and gives -60.
float peakAbs (const float* samples, uint32_t count) noexcept
{
    float peak = 0.0f;
    if (samples != nullptr)
    {
        CFloatModeGuard guard;
        uint32_t i = 0;
        bool nan = false;
#if defined(__SSE2__)
        // Four at a time; a NaN anywhere makes the peak NaN, as in the scalar loop below.
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 top = _mm_setzero_ps(), unordered = _mm_setzero_ps();
        for (; i + 4 <= count; i += 4)
        {
            const __m128 a = _mm_and_ps (_mm_loadu_ps (samples + i), absMask);
            top = _mm_max_ps (top, a);
            // _mm_max_ps returns its second operand when either is NaN, so the next group would
            // replace a NaN in top. The separate mask remembers it.
            unordered = _mm_or_ps (unordered, _mm_cmpunord_ps (a, a));
        }
        nan = _mm_movemask_ps (unordered) != 0;
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, top);
        // A NaN lane fails this comparison and is passed over; the nan flag puts it back at the
        // end.
        for (float v : lanes)
            peak = v > peak ? v : peak;
#endif
        for (; i < count; ++i)
        {
            const float a = std::fabs (samples[i]);
            // Once peak is NaN no ordinary sample compares greater, so it stays NaN to the end of
            // the loop.
            if (a > peak || a != a)
                peak = a;
        }
        if (nan)
            peak = std::numeric_limits<float>::quiet_NaN();
    }
    return gainToDecibelsHalfSteps (peak);
}

float peakAbsOfChannels (const float* const* channels, uint32_t frames, uint16_t numChannels) noexcept
{
    float peak = 0.0f;
    CFloatModeGuard guard;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        // fmax returns the other operand when one is NaN, so NaN samples are ignored here, whereas
        // peakAbs reports them as its top level.
        for (uint32_t i = 0; i < frames; ++i)
            peak = std::fmax (peak, std::fabs (channels[c][i]));
    }
    return peak;
}

bool isSilent (const float* const* channels, uint32_t frames, uint16_t numChannels) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        // Negative zero equals zero and counts as silent; NaN does not, because of the negated
        // comparison. Null channels, or no channels at all, count as silent.
        for (uint32_t i = 0; i < frames; ++i)
            if (! (channels[c][i] == 0.0f))
                return false;
    }
    return true;
}

uint32_t applyFadeIn (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                      uint32_t fadeLength, int64_t position, int32_t curve) noexcept
{
    if (frames == 0)
        return 0;
    // A fade length of 0 means the fade spans this block: 512 frames from position 0 ramp over
    // 512.
    const int64_t length = fadeLength == 0 ? frames : fadeLength;
    // The block ends before the fade starts, so it is silent: position -100 with 64 frames ends at
    // -36. With 256 frames it goes through the ramp, where the clamp holds the gain at 0 up to
    // position 0.
    if (position + static_cast<int64_t> (frames) < 0)
    {
        copyOrClear (src, dst, frames, numChannels, true);
        return frames;
    }
    // Past the end the gain is 1 and the samples pass unchanged. A position equal to length still
    // takes the ramp, which clamps to the same gain.
    if (position > length)
    {
        copyOrClear (src, dst, frames, numChannels, false);
        return frames;
    }
    CFloatModeGuard guard;
    const double len = static_cast<double> (length);
    // With length 4 from position 0 the gains are 0, 0.25, 0.5 and 0.75; a curve above 0 squares
    // them to 0, 0.0625, 0.25 and 0.5625.
    applyRamp (src, dst, frames, numChannels, static_cast<double> (position), 1.0, len, curve);
    return frames;
}

uint32_t applyFadeOut (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                       uint32_t fadeLength, int64_t position, int32_t curve) noexcept
{
    if (frames == 0)
        return 0;
    const int64_t length = fadeLength == 0 ? frames : fadeLength;
    // The mirror image of the fade-in: before the fade the samples pass unchanged, and beyond its
    // end they are cleared.
    if (position + static_cast<int64_t> (frames) < 0)
    {
        copyOrClear (src, dst, frames, numChannels, false);
        return frames;
    }
    if (position > length)
    {
        copyOrClear (src, dst, frames, numChannels, true);
        return frames;
    }
    CFloatModeGuard guard;
    const double len = static_cast<double> (length);
    // Counted down from the end, so the last frame of the fade is exactly silent.
    applyRamp (src, dst, frames, numChannels, static_cast<double> (length - (position + 1)), -1.0, len, curve);
    return frames;
}

uint32_t scaleChannels (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                        float gain) noexcept
{
    CFloatModeGuard guard;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        if (src[c] == nullptr)
        {
            std::memset (dst[c], 0, frames * sizeof (float));
            continue;
        }
        uint32_t i = 0;
#if defined(__SSE2__)
        const __m128 g = _mm_set1_ps (gain);
        // Ten frames take two groups of four here and leave two for the scalar loop. Loading
        // before storing lets src and dst be the same buffer.
        for (; i + 4 <= frames; i += 4)
            _mm_storeu_ps (dst[c] + i, _mm_mul_ps (_mm_loadu_ps (src[c] + i), g));
#endif
        for (; i < frames; ++i)
            dst[c][i] = src[c][i] * gain;
    }
    return frames;
}

uint32_t copyChannelSamples (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        if (src[c] == nullptr)
            std::memset (dst[c] + dstOffset, 0, frames * sizeof (float));
        else
            std::memmove (dst[c] + dstOffset, src[c] + srcOffset, frames * sizeof (float));
    }
    return frames;
}

uint32_t copyChannelSamples2 (const int32_t* const* src, int32_t* const* dst, uint32_t frames,
                              uint16_t numChannels, uint32_t srcOffset, uint32_t dstOffset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        if (src[c] == nullptr)
            std::memset (dst[c] + dstOffset, 0, frames * sizeof (int32_t));
        else
            std::memmove (dst[c] + dstOffset, src[c] + srcOffset, frames * sizeof (int32_t));
    }
    return frames;
}

uint32_t addConstantToChannels (const float* values, float* const* channels, uint32_t frames, uint16_t numChannels,
                                uint32_t offset) noexcept
{
    CFloatModeGuard guard;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        for (uint32_t i = 0; i < frames; ++i)
            channels[c][offset + i] += values[c];
    }
    return frames;
}

uint32_t fillChannelsWithValue (const uint32_t* values, float* const* channels, uint32_t frames,
                                uint16_t numChannels, uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        for (uint32_t i = 0; i < frames; ++i)
            std::memcpy (channels[c] + offset + i, &values[c], sizeof (uint32_t));
    }
    return frames;
}

int fillDsdSilence (uint8_t* const* channels, int bytes, uint16_t numChannels, int offset, bool pattern69) noexcept
{
    // Stops zero and negative counts before the cast to size_t, which would turn -1 into a huge
    // length; the count is returned as it came.
    if (bytes <= 0)
        return bytes;
    for (uint16_t c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c] + offset, pattern69 ? 0x69 : 0x96, static_cast<size_t> (bytes));
    return bytes;
}
} // namespace kelpie
