/*
 * Handles one-bit DSD audio stored as bytes per channel with the earliest bit at the top: it
 * splices streams, copies, reverses, fills and interleaves bytes, and converts to and from
 * samples. The two splicing functions first let longestRunStart find where both inputs agree
 * longest and then let splice change over at that bit. Apart from two constant lookup tables
 * nothing is shared between calls. Channels with a null destination are skipped.
 */
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <array>
#include <cstring>

namespace kelpie
{
namespace
{
// Mirrors the bits of each byte value, bit b moving to bit 7 - b: 0x12 becomes 0x48. Being
// constexpr, it fills reverseTable at compile time.
constexpr std::array<uint8_t, 256> makeReverseTable()
{
    std::array<uint8_t, 256> t {};
    for (unsigned v = 0; v < 256; ++v)
    {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; ++b)
            if ((v & (1u << b)) != 0)
                r |= 0x80u >> b;
        t[v] = static_cast<uint8_t> (r);
    }
    return t;
}

constexpr std::array<uint8_t, 256> reverseTable = makeReverseTable();
// topMask[n] selects the n leading bits of a byte, so topMask[3] is 0xE0.
constexpr uint8_t topMask[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

// Holds eight floats per byte value, top bit first, with +1 for a set bit and -1 for a clear one:
// 0x80 gives one +1 followed by seven -1.
struct ExpandTable
{
    float v[256][8];
    ExpandTable()
    {
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned k = 0; k < 8; ++k)
                v[b][k] = (b & (0x80u >> k)) != 0 ? 1.0f : -1.0f;
    }
};

// The table is built on the first call and reused afterwards; C++ guards the initialisation when
// threads arrive together.
const ExpandTable& expandTable()
{
    static const ExpandTable t;
    return t;
}

// Start of the longest run of bits where a equals b that is closed by an unequal bit (ties keep the
// earlier run); 0 when none.
uint64_t longestRunStart (const uint8_t* a, const uint8_t* b, bool bIsPattern, uint8_t pattern,
                          uint32_t bytes) noexcept
{
    uint64_t run = 0, best = 0, bestStart = 0;
    for (uint32_t j = 0; j < bytes; ++j)
    {
        // A set bit marks a difference. For diff bytes 0x80, 0x00, 0x10 the run begins at bit 1,
        // grows to 7, 15 and then 18, and is closed at bit 19, giving 16 + 3 - 18 = 1.
        const uint8_t diff = static_cast<uint8_t> (a[j] ^ (bIsPattern ? pattern : b[j]));
        if (diff == 0)
        {
            run += 8;
            continue;
        }
        for (unsigned k = 0; k < 8; ++k)
        {
            if ((diff & (0x80u >> k)) == 0)
            {
                ++run;
                continue;
            }
            if (run > best)
            {
                best = run;
                bestStart = uint64_t {j} * 8 + k - run;
            }
            run = 0;
        }
    }
    return bestStart;
}

// Writes the first s bits from first and the rest from second or the pattern. Because both agree
// from s to the end of the run, the output still equals first for that long after the change. With
// s = 11, byte 0 is copied, byte 1 takes its top 3 bits from first and its low 5 from second, and
// byte 2 onward is second.
void splice (const uint8_t* first, const uint8_t* second, bool secondIsPattern, uint8_t pattern, uint8_t* out,
             uint32_t bytes, uint64_t s) noexcept
{
    const uint64_t whole = s / 8;
    const uint8_t m = topMask[s % 8];
    std::memmove (out, first, whole);
    if (s % 8 != 0)
    {
        const uint8_t sb = secondIsPattern ? pattern : second[whole];
        out[whole] = static_cast<uint8_t> ((first[whole] & m) | (sb & ~m));
    }
    for (uint64_t j = (s + 7) / 8; j < bytes; ++j)
        out[j] = secondIsPattern ? pattern : second[j];
}
} // namespace

uint32_t scanDsdIdleRuns (const uint8_t* const* src, uint8_t* const* dst, uint32_t bytes, uint32_t channels,
                          uint32_t srcOffset, uint32_t dstOffset, bool pattern69) noexcept
{
    const uint8_t idle = pattern69 ? 0x69 : dsdIdleByte;
    const auto n = static_cast<uint16_t> (channels);
    uint32_t result = 0;
    if (bytes == 0)
        return 0;
    for (uint16_t c = 0; c < n; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        const uint8_t* in = src[c] + srcOffset;
        const uint64_t s = longestRunStart (in, nullptr, true, idle, bytes);
        splice (in, nullptr, true, idle, dst[c] + dstOffset, bytes, s);
        // Counts the bytes that still hold input bits, a shared byte included: s = 11 gives 2. The
        // result is the largest count over the channels. A start of 0 makes the whole output idle
        // and adds nothing.
        const auto head = static_cast<uint32_t> ((s + 7) / 8);
        if (head > result)
            result = head;
    }
    return result;
}

uint32_t findDsdBitRunMatch (const uint8_t* const* first, const uint8_t* const* second, uint8_t* const* dst,
                             uint32_t bytes, uint32_t channels, uint32_t firstOffset, uint32_t secondOffset,
                             uint32_t dstOffset) noexcept
{
    const auto n = static_cast<uint16_t> (channels);
    if (bytes == 0)
        return 0;
    for (uint16_t c = 0; c < n; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        const uint8_t* a = first[c] + firstOffset;
        const uint8_t* b = second[c] + secondOffset;
        // The pattern argument is ignored when its flag is false, so the 0 is only a filler.
        splice (a, b, false, 0, dst[c] + dstOffset, bytes, longestRunStart (a, b, false, 0, bytes));
    }
    return bytes;
}

uint32_t gatherChannelBytes (const uint8_t* const* src, uint8_t* const* dst, uint32_t bytes, uint32_t channels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept
{
    const auto n = static_cast<uint16_t> (channels);
    for (uint16_t c = 0; c < n; ++c)
        if (dst[c] != nullptr && bytes > 0)
            std::memmove (dst[c] + dstOffset, src[c] + srcOffset, bytes);
    return bytes;
}

uint32_t copyDsdBytesBitReversed (const uint8_t* const* src, uint8_t* const* dst, uint32_t bytes, uint32_t channels,
                                  uint32_t srcOffset, uint32_t dstOffset) noexcept
{
    const auto n = static_cast<uint16_t> (channels);
    for (uint16_t c = 0; c < n; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        const uint8_t* in = src[c] + srcOffset;
        uint8_t* out = dst[c] + dstOffset;
        // Each byte is read and written at the same index, so reversing a buffer onto itself
        // works.
        for (uint32_t j = 0; j < bytes; ++j)
            out[j] = reverseTable[in[j]];
    }
    return bytes;
}

uint32_t packSignsToDsdBytes (const uint32_t* const* src, uint8_t* const* dst, uint32_t bytes,
                              uint32_t channels) noexcept
{
    const auto n = static_cast<uint16_t> (channels);
    for (uint16_t c = 0; c < n; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        const uint32_t* in = src[c];
        for (uint32_t j = 0; j < bytes; ++j)
        {
            unsigned b = 0;
            // The first of eight words ends up in the top bit. Only the sign bit counts, inverted:
            // words alternating between positive and negative, positive first, pack to 0xAA. Each
            // output byte uses up eight words.
            for (unsigned k = 0; k < 8; ++k)
                b = (b << 1) | ((in[8 * j + k] >> 31) ^ 1u);
            dst[c][j] = static_cast<uint8_t> (b);
        }
    }
    return bytes;
}

uint32_t expandDsdToSamples (const uint8_t* const* src, float* const* dst, uint32_t bytes, uint32_t channels,
                             uint32_t dstOffset) noexcept
{
    const ExpandTable& t = expandTable();
    const auto n = static_cast<uint16_t> (channels);
    for (uint16_t c = 0; c < n; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        float* out = dst[c] + dstOffset;
        // One byte grows into 32, so the walk runs from the end. If source and destination start
        // at the same address, the floats of byte j begin at 32 * j and never cover a lower byte
        // that is still unread.
        for (uint32_t j = bytes; j-- > 0;)
        {
            const uint8_t b = src[c][j]; // read before the floats of this byte may cover it
            std::memcpy (out + 8 * static_cast<size_t> (j), t.v[b], sizeof t.v[b]);
        }
    }
    return bytes;
}

uint32_t fillDsdSilence (uint8_t* const* dst, uint32_t bytes, uint32_t channels, uint32_t dstOffset,
                         bool pattern69) noexcept
{
    const auto n = static_cast<uint16_t> (channels);
    for (uint16_t c = 0; c < n; ++c)
        if (dst[c] != nullptr && bytes > 0)
            std::memset (dst[c] + dstOffset, pattern69 ? 0x69 : dsdIdleByte, bytes);
    return bytes;
}

uint32_t interleaveChannelBytes (const uint8_t* const* src, uint8_t* buffer, uint32_t bytes, uint32_t channels,
                                 uint32_t srcOffset) noexcept
{
    const auto n = static_cast<uint16_t> (channels);
    for (uint16_t c = 0; c < n; ++c)
        for (uint32_t j = 0; j < bytes; ++j)
            buffer[size_t {j} * n + c] = src[c][srcOffset + j];
    return bytes;
}

uint32_t deinterleaveChannelBytes (const uint8_t* buffer, uint8_t* const* dst, uint32_t bytes, uint32_t channels,
                                   uint32_t dstOffset) noexcept
{
    const auto n = static_cast<uint16_t> (channels);
    for (uint16_t c = 0; c < n; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        // The inverse of interleaveChannelBytes, with the same index rule; the bytes of a skipped
        // channel are simply stepped over.
        for (uint32_t j = 0; j < bytes; ++j)
            dst[c][dstOffset + j] = buffer[size_t {j} * n + c];
    }
    return bytes;
}
} // namespace kelpie
