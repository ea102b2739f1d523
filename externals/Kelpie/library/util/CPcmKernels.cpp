#include "externals/Kelpie/library/util/CPcmKernels.h"

#include "externals/Kelpie/library/util/CFloatModeGuard.h"

#include <array>
#include <cmath>
#include <cstring>

namespace kelpie
{
namespace
{
// 127 compared levels and the +3.5 dB value that follows them in storage.
const std::array<float, 128>& halfStepLevels() noexcept
{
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

void copyOrClear (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels, bool clear) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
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
    while (i < 127 && ! (t[static_cast<size_t> (i)] >= level))
        ++i;
    return static_cast<float> (i) * 0.5f - 60.0f;
}

float peakAbs (const float* samples, uint32_t count) noexcept
{
    float peak = 0.0f;
    if (samples != nullptr)
    {
        CFloatModeGuard guard;
        for (uint32_t i = 0; i < count; ++i)
        {
            const float a = std::fabs (samples[i]);
            if (a > peak || a != a)
                peak = a;
        }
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
    const int64_t length = fadeLength == 0 ? frames : fadeLength;
    if (position + static_cast<int64_t> (frames) < 0)
    {
        copyOrClear (src, dst, frames, numChannels, true);
        return frames;
    }
    if (position > length)
    {
        copyOrClear (src, dst, frames, numChannels, false);
        return frames;
    }
    CFloatModeGuard guard;
    const double len = static_cast<double> (length);
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = src[c] != nullptr ? src[c][i] : 0.0f;
            dst[c][i] = x * fadeGain (static_cast<double> (position + i) / len, curve);
        }
    }
    return frames;
}

uint32_t applyFadeOut (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                       uint32_t fadeLength, int64_t position, int32_t curve) noexcept
{
    if (frames == 0)
        return 0;
    const int64_t length = fadeLength == 0 ? frames : fadeLength;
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
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = src[c] != nullptr ? src[c][i] : 0.0f;
            // Counted down from the end, so the last frame of the fade is exactly silent.
            dst[c][i] = x * fadeGain (static_cast<double> (length - (position + 1 + i)) / len, curve);
        }
    }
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
        for (uint32_t i = 0; i < frames; ++i)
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
    if (bytes <= 0)
        return bytes;
    for (uint16_t c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c] + offset, pattern69 ? 0x69 : 0x96, static_cast<size_t> (bytes));
    return bytes;
}
} // namespace kelpie
