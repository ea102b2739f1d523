/*
 * Bounded text helpers for parameter displays. Lengths exclude the terminating NUL, so a
 * destination needs maxLen + 1 bytes. The number formatters print into a local buffer and copy the
 * result only if it fits whole, else they write a short word.
 */
#include "platform/vst/VstStrings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

char* vst_strncpy (char* dst, const char* src, std::size_t maxLen) noexcept
{
    if (dst == nullptr)
        return dst;
    std::size_t i = 0;
    if (src != nullptr)
        for (; i < maxLen && src[i] != 0; ++i)
            dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

char* vst_strncat (char* dst, const char* src, std::size_t maxLen) noexcept
{
    if (dst == nullptr)
        return dst;
    std::size_t used = 0;
    // Stops at maxLen even without a NUL; the copy then has no room left and just terminates
    // there.
    while (used < maxLen && dst[used] != 0)
        ++used;
    vst_strncpy (dst + used, src, maxLen - used);
    return dst;
}

namespace
{
void writeCut (const char* word, char* text, VstInt32 maxLen) noexcept
{
    // A negative length would turn into a huge size_t.
    vst_strncpy (text, word, maxLen > 0 ? static_cast<std::size_t> (maxLen) : 0);
}
} // namespace

void float2string (float value, char* text, VstInt32 maxLen) noexcept
{
    if (text == nullptr)
        return;
    if (std::isnan (value))
        return writeCut ("NaN", text, maxLen);
    if (std::isinf (value))
        return writeCut (value > 0 ? "+Inf" : "-Inf", text, maxLen);

    char buffer[64];
    // Drops decimals until the text fits: 1234.5 with maxLen 8 fails as 1234.500000 and ends as
    // 1234.500.
    for (int decimals = 6; decimals >= 0; --decimals)
    {
        const int n = std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, static_cast<double> (value));
        if (n > 0 && n <= maxLen)
        {
            vst_strncpy (text, buffer, static_cast<std::size_t> (maxLen));
            return;
        }
    }
    writeCut (value >= 0 ? "+Huge" : "-Huge", text, maxLen);
}

void dB2string (float value, char* text, VstInt32 maxLen) noexcept
{
    if (text == nullptr)
        return;
    // Written as a negation so that NaN lands here too, along with zero and negative values.
    if (!(value > 0.0f))
        return writeCut ("-oo", text, maxLen);
    float2string (static_cast<float> (20.0 * std::log10 (static_cast<double> (value))), text, maxLen);
}

void int2string (VstInt32 value, char* text, VstInt32 maxLen) noexcept
{
    if (text == nullptr)
        return;
    char buffer[16];
    const int n = std::snprintf (buffer, sizeof (buffer), "%d", value);
    if (n > 0 && n <= maxLen)
        vst_strncpy (text, buffer, static_cast<std::size_t> (maxLen));
    else
        writeCut (value >= 0 ? "+Huge" : "-Huge", text, maxLen);
}
