#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <cstring>
#include <type_traits>

namespace kelpie
{
namespace
{
constexpr double intToFloatScale = 1.0 / 2147483648.0;
constexpr double floatToIntScale = 2147483648.0;

int32_t floatToWord (float x) noexcept
{
    double v = static_cast<double> (x) * floatToIntScale;
    // NaN fails both comparisons; map it to silence rather than to an undefined conversion.
    if (! (v == v))
        return 0;
    if (v > 2147483647.0)
        v = 2147483647.0;
    if (v < -2147483647.0)
        v = -2147483647.0;
    return static_cast<int32_t> (v);
}

// x * 2^31 rounded to the nearest word, halves away from zero, clamped to the 32-bit range.
int32_t roundedWordFromDouble (double x) noexcept
{
    const double v = x * floatToIntScale;
    if (! (v == v))
        return 0;
    if (v < 0.0)
        return v <= -2147483648.5 ? INT32_MIN : static_cast<int32_t> (v - 0.5);
    return v >= 2147483647.5 ? INT32_MAX : static_cast<int32_t> (v + 0.5);
}

template <typename T>
uint32_t loadWord (const T* p) noexcept
{
    uint32_t w;
    static_assert (sizeof (T) == 4);
    std::memcpy (&w, p, 4);
    return w;
}

template <typename T>
void storeWord (T* p, uint32_t w) noexcept
{
    std::memcpy (p, &w, 4);
}

// The top bytes of the word, rounded to the target width without wrapping past the largest value.
uint32_t roundedWord (uint32_t w, unsigned bits) noexcept
{
    if (bits >= 32)
        return w;
    int64_t v = static_cast<int64_t> (static_cast<int32_t> (w)) + (int64_t {1} << (31 - bits));
    if (v > 2147483647)
        v = 2147483647;
    return static_cast<uint32_t> (static_cast<int32_t> (v));
}

// The sample width is a constant of each loop: a loop over a run-time byte count per sample costs
// several times the memory traffic.
template <typename T, bool bigEndian, unsigned bytes>
void packChannel (const T* in, uint8_t* out, uint32_t frames, size_t stride, uint16_t bitsPerSample) noexcept
{
    for (uint32_t i = 0; i < frames; ++i, out += stride)
    {
        const uint32_t w = in != nullptr ? roundedWord (loadWord (in + i), bitsPerSample) : 0u;
        for (unsigned k = 0; k < bytes; ++k)
            out[bigEndian ? k : bytes - 1 - k] = static_cast<uint8_t> (w >> (24 - 8 * k));
    }
}

template <typename T, bool bigEndian>
uint32_t pack (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels, uint16_t bitsPerSample,
               uint32_t srcOffset) noexcept
{
    const unsigned b = bitsPerSample / 8u;
    if (b == 0)
        return frames;
    const size_t stride = static_cast<size_t> (numChannels) * b;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        uint8_t* out = dst + static_cast<size_t> (c) * b;
        const T* in = src[c] != nullptr ? src[c] + srcOffset : nullptr;
        switch (b)
        {
            case 1: packChannel<T, bigEndian, 1> (in, out, frames, stride, bitsPerSample); break;
            case 2: packChannel<T, bigEndian, 2> (in, out, frames, stride, bitsPerSample); break;
            case 3: packChannel<T, bigEndian, 3> (in, out, frames, stride, bitsPerSample); break;
            default: packChannel<T, bigEndian, 4> (in, out, frames, stride, bitsPerSample); break;
        }
    }
    return frames;
}

template <typename T, bool bigEndian, unsigned bytes>
void unpackChannel (const uint8_t* in, T* out, uint32_t frames, size_t stride) noexcept
{
    for (uint32_t i = 0; i < frames; ++i, in += stride)
    {
        uint32_t w = 0;
        for (unsigned k = 0; k < bytes; ++k)
            w |= static_cast<uint32_t> (in[bigEndian ? k : bytes - 1 - k]) << (24 - 8 * k);
        storeWord (out + i, w);
    }
}

template <typename T, bool bigEndian>
uint32_t unpack (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels, uint16_t bitsPerSample,
                 uint32_t dstOffset) noexcept
{
    const unsigned b = bitsPerSample / 8u;
    if (b == 0)
        return frames;
    const size_t stride = static_cast<size_t> (numChannels) * b;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        const uint8_t* in = src + static_cast<size_t> (c) * b;
        T* out = dst[c] + dstOffset;
        switch (b)
        {
            case 1: unpackChannel<T, bigEndian, 1> (in, out, frames, stride); break;
            case 2: unpackChannel<T, bigEndian, 2> (in, out, frames, stride); break;
            case 3: unpackChannel<T, bigEndian, 3> (in, out, frames, stride); break;
            default: unpackChannel<T, bigEndian, 4> (in, out, frames, stride); break;
        }
    }
    return frames;
}
} // namespace

uint32_t clearChannelSamples (int32_t* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c] + offset, 0, static_cast<size_t> (frames) * 4);
    return frames;
}

uint32_t clearChannelSamples2 (float* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c] + offset, 0, static_cast<size_t> (frames) * 4);
    return frames;
}

uint32_t floatToIntChannels (const float* const* src, int32_t* const* dst, uint32_t frames, uint16_t numChannels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
        if (dst[c] != nullptr)
            for (uint32_t i = 0; i < frames; ++i)
                dst[c][dstOffset + i] = floatToWord (src[c][srcOffset + i]);
    return frames;
}

uint32_t intToFloatChannels (const int32_t* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
        if (dst[c] != nullptr)
            for (uint32_t i = 0; i < frames; ++i)
                dst[c][dstOffset + i] = static_cast<float> (src[c][srcOffset + i] * intToFloatScale);
    return frames;
}

template <typename T>
uint32_t intToPackedBigEndian (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels,
                               uint16_t bitsPerSample, uint32_t srcOffset) noexcept
{
    return pack<T, true> (src, dst, frames, numChannels, bitsPerSample, srcOffset);
}

template <typename T>
uint32_t intToPackedLittleEndian (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels,
                                  uint16_t bitsPerSample, uint32_t srcOffset) noexcept
{
    return pack<T, false> (src, dst, frames, numChannels, bitsPerSample, srcOffset);
}

template <typename T>
uint32_t packedBigEndianToInt (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                               uint16_t bitsPerSample, uint32_t dstOffset) noexcept
{
    return unpack<T, true> (src, dst, frames, numChannels, bitsPerSample, dstOffset);
}

template <typename T>
uint32_t packedLittleEndianToInt (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                                  uint16_t bitsPerSample, uint32_t dstOffset) noexcept
{
    return unpack<T, false> (src, dst, frames, numChannels, bitsPerSample, dstOffset);
}

#define KELPIE_PCM_INSTANTIATE(T)                                                                                      \
    template uint32_t intToPackedBigEndian<T> (const T* const*, uint8_t*, uint32_t, uint16_t, uint16_t,              \
                                               uint32_t) noexcept;                                                   \
    template uint32_t intToPackedLittleEndian<T> (const T* const*, uint8_t*, uint32_t, uint16_t, uint16_t,           \
                                                  uint32_t) noexcept;                                                \
    template uint32_t packedBigEndianToInt<T> (const uint8_t*, T* const*, uint32_t, uint16_t, uint16_t,              \
                                               uint32_t) noexcept;                                                   \
    template uint32_t packedLittleEndianToInt<T> (const uint8_t*, T* const*, uint32_t, uint16_t, uint16_t,           \
                                                  uint32_t) noexcept;
KELPIE_PCM_INSTANTIATE (int32_t)
KELPIE_PCM_INSTANTIATE (float)
#undef KELPIE_PCM_INSTANTIATE

template <typename T>
void flipSignBitInPlace (T* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        T* p = channels[c] + offset;
        for (uint32_t i = 0; i < frames; ++i)
            storeWord (p + i, loadWord (p + i) ^ 0x80000000u);
    }
}

template void flipSignBitInPlace<int32_t> (int32_t* const*, uint32_t, uint16_t, uint32_t) noexcept;
template void flipSignBitInPlace<float> (float* const*, uint32_t, uint16_t, uint32_t) noexcept;

void floatBitsToIntWordsInPlace (int32_t* const* channels, uint32_t frames, uint16_t numChannels,
                                 uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        int32_t* p = channels[c] + offset;
        for (uint32_t i = 0; i < frames; ++i)
        {
            float x;
            const uint32_t w = loadWord (p + i);
            std::memcpy (&x, &w, 4);
            p[i] = roundedWordFromDouble (x);
        }
    }
}

template <typename T>
uint32_t packedDoubleToSamples (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                                bool bigEndian, uint32_t dstOffset) noexcept
{
    const size_t stride = static_cast<size_t> (numChannels) * 8;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        const uint8_t* in = src + static_cast<size_t> (c) * 8;
        T* out = dst[c] + dstOffset;
        for (uint32_t i = 0; i < frames; ++i, in += stride)
        {
            uint64_t bits = 0;
            for (unsigned k = 0; k < 8; ++k)
                bits |= static_cast<uint64_t> (in[bigEndian ? k : 7 - k]) << (56 - 8 * k);
            double x;
            std::memcpy (&x, &bits, 8);
            if constexpr (std::is_same_v<T, float>)
                out[i] = static_cast<float> (x);
            else
                out[i] = roundedWordFromDouble (x);
        }
    }
    return frames;
}

template uint32_t packedDoubleToSamples<int32_t> (const uint8_t*, int32_t* const*, uint32_t, uint16_t, bool,
                                                  uint32_t) noexcept;
template uint32_t packedDoubleToSamples<float> (const uint8_t*, float* const*, uint32_t, uint16_t, bool,
                                                uint32_t) noexcept;

void intWordsToFloatInPlace (float* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        float* p = channels[c] + offset;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const auto w = static_cast<int32_t> (loadWord (p + i));
            p[i] = static_cast<float> (w * intToFloatScale);
        }
    }
}

void floatToIntWordsInPlace (float* const* channels, uint32_t frames, uint16_t numChannels) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        float* p = channels[c];
        for (uint32_t i = 0; i < frames; ++i)
            storeWord (p + i, static_cast<uint32_t> (floatToWord (p[i])));
    }
}
} // namespace kelpie
