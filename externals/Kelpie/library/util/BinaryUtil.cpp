/*
 * Converts between in-memory values and the byte layouts of audio files, and between time and gain
 * units. The functions keep no state and work on buffers the caller owns and sizes. Integers are
 * packed by shifts, so the result does not depend on the processor's byte order, while the text
 * helpers handle fields that may lack a terminator.
 */
#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kelpie
{
void packUIntBE (uint8_t* out, uint64_t value, unsigned count) noexcept
{
    if (count > 8)
        count = 8;
    // The lowest byte goes last and bytes above count are dropped: 0x12345 with count 2 is stored
    // as 23 45, with count 4 as 00 01 23 45.
    for (unsigned i = 0; i < count; ++i)
        out[count - 1 - i] = static_cast<uint8_t> (value >> (8 * i));
}

void packUIntLE (uint8_t* out, uint64_t value, unsigned count) noexcept
{
    if (count > 8)
        count = 8;
    for (unsigned i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t> (value >> (8 * i));
}

uint64_t unpackUIntBE (const uint8_t* in, unsigned count) noexcept
{
    if (count > 8)
        count = 8;
    uint64_t v = 0;
    for (unsigned i = 0; i < count; ++i)
        v = (v << 8) | in[i];
    return v;
}

uint64_t unpackUIntLE (const uint8_t* in, unsigned count) noexcept
{
    if (count > 8)
        count = 8;
    uint64_t v = 0;
    // Walks from the last byte, the most significant one, down to the first: 34 12 gives 0x1234.
    for (unsigned i = count; i > 0; --i)
        v = (v << 8) | in[i - 1];
    return v;
}

void bitReverseCopy (const uint8_t* src, uint8_t* dst, size_t count, size_t srcOffset, size_t dstOffset) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t b = src[srcOffset + i];
        // Swaps the nibbles, then the bit pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40
        // and finally 0x80.
        b = static_cast<uint8_t> ((b & 0xF0) >> 4 | (b & 0x0F) << 4);
        b = static_cast<uint8_t> ((b & 0xCC) >> 2 | (b & 0x33) << 2);
        b = static_cast<uint8_t> ((b & 0xAA) >> 1 | (b & 0x55) << 1);
        dst[dstOffset + i] = b;
    }
}

float decibelsToGain (float dB) noexcept
{
    return std::pow (10.0f, dB * 0.05f);
}

float gainToDecibels (float gain) noexcept
{
    // A gain of 0 gives minus infinity and a negative one NaN, so callers that need a finite level
    // must clamp it.
    return 20.0f * std::log10 (gain);
}

double hmsToSeconds (int hours, int minutes, float seconds) noexcept
{
    return static_cast<double> ((hours * 60 + minutes) * 60) + static_cast<double> (seconds);
}

void secondsToHms (double seconds, int& hours, int& minutes, float& secs) noexcept
{
    // Clamped before the cast so that absurd inputs cannot overflow the 32-bit conversion.
    double clamped = seconds;
    // The negated comparison is also true for NaN, which must not reach the integer cast.
    if (! (clamped > -2147483647.0))
        clamped = -2147483647.0;
    if (clamped > 2147483647.0)
        clamped = 2147483647.0;
    const int total = static_cast<int> (clamped);
    const int mins = total / 60;
    // Taken from the unclamped double to keep the fraction: 3725.5 has 62 whole minutes, leaving
    // 5.5 seconds, and splits into 1, 2 and 5.5.
    const double s = seconds - static_cast<double> (mins) * 60.0;
    secs = s < 0.0 ? 0.0f : static_cast<float> (s);
    hours = mins / 60 > 0 ? mins / 60 : 0;
    const int m = mins - (mins / 60) * 60;
    minutes = m > 0 ? m : 0;
}

double framesToSeconds (int64_t frames, uint32_t rate) noexcept
{
    return static_cast<double> (frames) / static_cast<double> (rate);
}

void framesToHms (int64_t frames, uint32_t rate, int& hours, int& minutes, float& secs) noexcept
{
    secondsToHms (framesToSeconds (frames, rate), hours, minutes, secs);
}

bool fourCCEquals (const char* a, const char* b) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        if (a[i] != b[i])
            return false;
        // Both bytes are zero here, so whatever follows the terminators is neither read nor
        // compared.
        if (a[i] == 0)
            return true;
    }
    return true;
}

void copyFourCC (char* dst, const char* id) noexcept
{
    bool ended = false;
    for (int i = 0; i < 4; ++i)
    {
        // Once the terminator is seen, the short circuit and the choice below stop reading id, so
        // a shorter string is not overrun.
        if (! ended && id[i] == 0)
            ended = true;
        dst[i] = ended ? 0 : id[i];
    }
}

bool containsNonPrintable (const char* text) noexcept
{
    // Read as unsigned, since bytes from 0x80 up could be negative as plain char; tabs and line
    // breaks count as non-printable too.
    for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0; ++p)
        if (*p < 0x20 || *p > 0x7E)
            return true;
    return false;
}

size_t copyFixedText (char* dst, size_t dstSize, const char* src, size_t srcLength, bool trimTrailingBlanks,
                      bool keepTerminator, char fill) noexcept
{
    if (dstSize == 0)
        return 0;
    std::memset (dst, fill, dstSize);
    size_t n = srcLength;
    // The byte held back keeps the fill value, so it ends the text only when fill is 0.
    const size_t room = keepTerminator ? dstSize - 1 : dstSize;
    if (n > room)
        n = room;
    size_t i = 0;
    for (; i < n && src[i] != 0; ++i)
        dst[i] = src[i];
    // Zeros go only up to n; bytes from there on keep the fill.
    for (; i < n; ++i)
        dst[i] = 0;
    if (trimTrailingBlanks)
        for (size_t k = n; k > 0 && dst[k - 1] == ' '; --k)
            dst[k - 1] = 0;
    // Counted in the finished field, so fill bytes count as text when no zero precedes them: "AB"
    // with length 2 in 8 bytes filled with blanks returns 8, filled with zeros 2.
    size_t len = 0;
    while (len < dstSize && dst[len] != 0)
        ++len;
    return len;
}

int parseFixedInt (const char* field, size_t width)
{
    // The copy supplies the terminator the field may lack; "42  " gives 42 and an all-blank field
    // 0.
    std::string tmp (field, width);
    for (size_t k = width; k > 0 && tmp[k - 1] == ' '; --k)
        tmp[k - 1] = 0;
    return std::atoi (tmp.c_str());
}

void byteSwap16Copy (const uint16_t* src, uint16_t* dst, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        dst[i] = static_cast<uint16_t> ((src[i] >> 8) | (src[i] << 8));
}

void byteSwap32Copy (const uint32_t* src, uint32_t* dst, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        dst[i] = __builtin_bswap32 (src[i]);
}
} // namespace kelpie
