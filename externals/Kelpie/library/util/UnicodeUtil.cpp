/*
 * Converts text between UTF-8, UTF-16 and code points by pairing a decoder that reads one code
 * point with an encoder that writes one. The convert template runs such a pair over buffers with
 * known sizes and reports why it stopped. The wide forms use the same decoders and encoders
 * through decodeToWide and encodeWide, which return lengths instead of a status. No state is kept
 * between calls, so a sequence split over two calls is not joined.
 */
#include "externals/Kelpie/library/util/UnicodeUtil.h"

#include <cstring>
#include <cwctype>

namespace kelpie
{
namespace
{
constexpr char32_t replacementChar = 0xFFFD;
constexpr char32_t maxLegal = 0x10FFFF;

// One decoded code point: status is conversionOK, sourceExhausted or sourceIllegal; consumed counts
// source units.
struct Decoded
{
    char32_t cp = 0;
    // Stays 0 when decoding fails, so a loop that wants to go on after a failure must set its own
    // step.
    size_t consumed = 0;
    ConversionResult status = conversionOK;
};

// Looks at the lead byte alone and judges nothing: a stray continuation byte such as 0x80 gives 0,
// and the old five and six byte leads give 4 and 5. isLegalUtf8Sequence turns those away.
int utf8TrailingBytes (uint8_t lead) noexcept
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

Decoded decodeUtf8 (const uint8_t* s, size_t n) noexcept
{
    Decoded d;
    const int extra = utf8TrailingBytes (s[0]);
    // Tested before legality so that a sequence cut off by the end of the input is told apart from
    // an ill-formed one. s[0] is read before this, so n must be at least 1.
    if (static_cast<size_t> (extra) >= n)
    {
        d.status = sourceExhausted;
        return d;
    }
    if (! isLegalUtf8Sequence (s, s + extra + 1))
    {
        d.status = sourceIllegal;
        return d;
    }
    // The mask drops the length marker of the lead byte. For E2 82 AC, extra is 2 and the mask
    // 0x0F, leaving 2; the loop then makes 0x82 and 0x20AC.
    char32_t cp = extra == 0 ? s[0] : (s[0] & (0x3F >> extra));
    for (int i = 1; i <= extra; ++i)
        cp = (cp << 6) | (s[i] & 0x3F);
    d.cp = cp;
    d.consumed = static_cast<size_t> (extra) + 1;
    return d;
}

Decoded decodeUtf16 (const char16_t* s, size_t n) noexcept
{
    Decoded d;
    const char32_t u = s[0];
    if (u >= 0xD800 && u <= 0xDBFF)
    {
        if (n < 2)
        {
            d.status = sourceExhausted;
            return d;
        }
        const char32_t lo = s[1];
        if (lo >= 0xDC00 && lo <= 0xDFFF)
        {
            // Each half carries ten bits: D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
            d.cp = ((u - 0xD800) << 10) + (lo - 0xDC00) + 0x10000;
            d.consumed = 2;
            return d;
        }
    }
    d.cp = u; // lenient: an unpaired surrogate is passed on
    d.consumed = 1;
    return d;
}

Decoded decodeUtf32 (const char32_t* s, size_t) noexcept
{
    Decoded d;
    d.cp = s[0];
    d.consumed = 1;
    return d;
}

// Encoders answer the number of units written, or 0 when the code point does not fit.
size_t encodeUtf8 (char32_t cp, uint8_t* out, size_t room) noexcept
{
    size_t len = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (len > room)
        return 0;
    static constexpr uint8_t firstMark[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    // Filled from the back, since each step takes the lowest six bits. What is left of cp after
    // the loop fits beside the length marker: 0x20AC writes AC, then 82, and the remaining 2
    // becomes E2.
    for (size_t i = len - 1; i > 0; --i)
    {
        out[i] = static_cast<uint8_t> ((cp & 0x3F) | 0x80);
        cp >>= 6;
    }
    out[0] = static_cast<uint8_t> (cp | firstMark[len]);
    return len;
}

size_t encodeUtf16 (char32_t cp, char16_t* out, size_t room) noexcept
{
    if (cp < 0x10000)
    {
        if (room < 1)
            return 0;
        out[0] = static_cast<char16_t> (cp);
        return 1;
    }
    if (room < 2)
        return 0;
    // Taking off 0x10000 leaves at most twenty bits for a legal code point, ten for each
    // surrogate.
    cp -= 0x10000;
    out[0] = static_cast<char16_t> (0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t> (0xDC00 + (cp & 0x3FF));
    return 2;
}

size_t encodeUtf32 (char32_t cp, char32_t* out, size_t room) noexcept
{
    if (room < 1)
        return 0;
    out[0] = cp;
    return 1;
}

enum class Target
{
    utf8,
    utf16,
    utf32
};

// Drives one conversion; dstUnits - 1 units are available so that the result stays terminated.
template <typename S, typename D, typename Dec, typename Enc>
ConversionResult convert (const S* src, size_t srcUnits, D* dst, size_t dstUnits, Dec decode, Enc encode,
                          bool fromUtf32, Target target, size_t* written = nullptr) noexcept
{
    if (dstUnits == 0)
        return targetExhausted;
    std::memset (dst, 0, dstUnits * sizeof (D));
    ConversionResult result = conversionOK;
    size_t si = 0, di = 0;
    // One unit is held back and the buffer is already zeroed, so the text is terminated wherever
    // the loop stops.
    const size_t room = dstUnits - 1;
    while (si < srcUnits)
    {
        Decoded d = decode (src + si, srcUnits - si);
        if (d.status != conversionOK)
        {
            result = d.status;
            break;
        }
        char32_t cp = d.cp;
        // Only raw 32-bit input can hold values above U+10FFFF; the other decoders cannot produce
        // them.
        if (fromUtf32)
        {
            if (cp > maxLegal)
            {
                cp = replacementChar;
                // The loop goes on after this, so sourceIllegal can come back with the whole text
                // converted. Running out of room later replaces it with targetExhausted.
                if (target == Target::utf8)
                    result = sourceIllegal;
            }
            else if (cp >= 0xD800 && cp <= 0xDFFF && target == Target::utf16)
                cp = replacementChar;
        }
        const size_t n = encode (cp, dst + di, room - di);
        if (n == 0)
        {
            result = targetExhausted;
            break;
        }
        di += n;
        si += d.consumed;
    }
    if (written != nullptr)
        *written = di;
    return result;
}
} // namespace

bool isLegalUtf8Sequence (const uint8_t* start, const uint8_t* end) noexcept
{
    if (start >= end)
        return false;
    const int length = utf8TrailingBytes (start[0]) + 1;
    // Refuses the five and six byte forms, and makes sure the loop below stays before end.
    if (length > 4 || end - start < length)
        return false;
    // Continuation bytes, then the lead-specific limits on the second byte.
    for (int i = length - 1; i >= 1; --i)
        if (start[i] < 0x80 || start[i] > 0xBF)
            return false;
    const uint8_t lead = start[0];
    if (length > 1)
    {
        const uint8_t second = start[1];
        // The second byte is already known to be 80..BF, so one limit per lead is enough. E0 and
        // F0 exclude overlong forms, ED the surrogates, and F4 values above U+10FFFF.
        switch (lead)
        {
        case 0xE0:
            if (second < 0xA0)
                return false;
            break;
        case 0xED:
            if (second > 0x9F)
                return false;
            break;
        case 0xF0:
            if (second < 0x90)
                return false;
            break;
        case 0xF4:
            if (second > 0x8F)
                return false;
            break;
        default:
            break;
        }
    }
    // 80..BF cannot start a sequence, and C0 and C1 could only start overlong forms: C1 BF would
    // be 0x7F.
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    // F5..F7 count as four byte leads above, so they are stopped only here.
    return lead <= 0xF4;
}

ConversionResult convertUtf8ToUtf16 (const uint8_t* src, size_t srcUnits, char16_t* dst, size_t dstUnits) noexcept
{
    return convert (src, srcUnits, dst, dstUnits, decodeUtf8, encodeUtf16, false, Target::utf16);
}

ConversionResult convertUtf16ToUtf8 (const char16_t* src, size_t srcUnits, uint8_t* dst, size_t dstUnits) noexcept
{
    return convert (src, srcUnits, dst, dstUnits, decodeUtf16, encodeUtf8, false, Target::utf8);
}

ConversionResult convertUtf8ToUtf32 (const uint8_t* src, size_t srcUnits, char32_t* dst, size_t dstUnits) noexcept
{
    return convert (src, srcUnits, dst, dstUnits, decodeUtf8, encodeUtf32, false, Target::utf32);
}

ConversionResult convertUtf32ToUtf8 (const char32_t* src, size_t srcUnits, uint8_t* dst, size_t dstUnits) noexcept
{
    return convert (src, srcUnits, dst, dstUnits, decodeUtf32, encodeUtf8, true, Target::utf8);
}

ConversionResult convertUtf16ToUtf32 (const char16_t* src, size_t srcUnits, char32_t* dst, size_t dstUnits) noexcept
{
    return convert (src, srcUnits, dst, dstUnits, decodeUtf16, encodeUtf32, false, Target::utf32);
}

ConversionResult convertUtf32ToUtf16 (const char32_t* src, size_t srcUnits, char16_t* dst, size_t dstUnits) noexcept
{
    return convert (src, srcUnits, dst, dstUnits, decodeUtf32, encodeUtf16, true, Target::utf16);
}

size_t utf8ToUtf16 (const uint8_t* src, size_t byteCount, char16_t* dst, size_t dstUnits) noexcept
{
    size_t n = 0;
    // The status is dropped: on ill-formed input or a full buffer the caller gets the length of
    // the part converted so far.
    convert (src, byteCount, dst, dstUnits, decodeUtf8, encodeUtf16, false, Target::utf16, &n);
    return n;
}

size_t utf16ToUtf8 (const char16_t* terminatedSrc, uint8_t* dst, size_t dstBytes) noexcept
{
    size_t n = 0;
    convert (terminatedSrc, utf16Length (terminatedSrc), dst, dstBytes, decodeUtf16, encodeUtf8, false,
             Target::utf8, &n);
    return n;
}

size_t copyUtf16 (const char16_t* src, size_t srcUnits, char16_t* dst, size_t dstUnits) noexcept
{
    std::memset (dst, 0, dstUnits * sizeof (char16_t));
    const size_t n = srcUnits < dstUnits - 1 ? srcUnits : dstUnits - 1;
    std::memcpy (dst, src, n * sizeof (char16_t));
    // Measured again because a zero inside the source ends the text earlier than n.
    return utf16Length (dst);
}

size_t copyWideToUtf16 (const wchar_t* text, char16_t* dst, size_t dstUnits) noexcept
{
    std::memset (dst, 0, dstUnits * sizeof (char16_t));
    size_t len = 0;
    while (text[len] != 0)
        ++len;
    const size_t n = len < dstUnits - 1 ? len : dstUnits - 1;
    for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<char16_t> (text[i]);
    return n;
}

size_t utf16Length (const char16_t* text) noexcept
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

namespace
{
// Decoded code points into a zeroed, terminated wide buffer. A unit that does not decode ends the
// text, or with keepLoneUnits stands for itself (a high surrogate at the very end of 16-bit text).
// Texts stop at their first zero character; what follows stays in the buffer for two-string frames.
template <typename Unit, typename Decode>
size_t decodeToWide (const Unit* src, size_t srcUnits, wchar_t* dst, size_t dstChars, Decode decode, bool keepLoneUnits) noexcept
{
    if (dstChars == 0)
        return 0;
    std::memset (dst, 0, dstChars * sizeof (wchar_t));
    size_t si = 0, di = 0;
    while (si < srcUnits && di + 1 < dstChars)
    {
        Decoded d = decode (src + si, srcUnits - si);
        if (d.status != conversionOK)
        {
            if (! keepLoneUnits)
                break;
            // Without a step of 1 the loop would stay on this unit, as the failed decode consumed
            // nothing.
            d.cp = src[si];
            d.consumed = 1;
        }
        dst[di++] = static_cast<wchar_t> (d.cp);
        si += d.consumed;
    }
    // "A", zero, "B" returns 1, while the "B" remains at dst[2].
    for (size_t i = 0; i < di; ++i)
        if (dst[i] == 0)
            return i;
    return di;
}

// The wide text's code points (beyond Unicode: the replacement character) through encode into
// room units; stops before a character that no longer fits.
template <typename Unit, typename Encode>
size_t encodeWide (const wchar_t* text, Unit* dst, size_t room, Encode encode) noexcept
{
    size_t di = 0;
    for (size_t i = 0; text[i] != 0; ++i)
    {
        char32_t cp = static_cast<char32_t> (text[i]);
        // A negative wchar_t becomes a huge value in the cast and is replaced here too.
        if (cp > maxLegal)
            cp = replacementChar;
        const size_t n = encode (cp, dst + di, room - di);
        // A shorter character further on is not tried: with room 3, a two byte character followed
        // by a three byte one leaves 2 units written.
        if (n == 0)
            break;
        di += n;
    }
    return di;
}
} // namespace

size_t utf8ToWide (const uint8_t* src, size_t byteCount, wchar_t* dst, size_t dstChars) noexcept
{
    return decodeToWide (src, byteCount, dst, dstChars, decodeUtf8, false);
}

size_t utf16ToWide (const char16_t* src, size_t srcUnits, wchar_t* dst, size_t dstChars) noexcept
{
    return decodeToWide (src, srcUnits, dst, dstChars, decodeUtf16, true);
}

size_t wideToUtf16 (const wchar_t* text, char16_t* dst, size_t maxUnits) noexcept
{
    // Writes no terminator, so the caller relies on the returned count or zeroes dst beforehand.
    return encodeWide (text, dst, maxUnits, encodeUtf16);
}

size_t narrowToWide (const char* text, wchar_t* dst, size_t dstChars) noexcept
{
    return utf8ToWide (reinterpret_cast<const uint8_t*> (text), std::strlen (text), dst, dstChars);
}

size_t wideToNarrow (const wchar_t* text, char* dst, size_t dstBytes) noexcept
{
    if (dstBytes == 0)
        return 0;
    // encodeWide adds no terminator; this zeroing and the byte held back below supply it.
    std::memset (dst, 0, dstBytes);
    return encodeWide (text, reinterpret_cast<uint8_t*> (dst), dstBytes - 1, encodeUtf8);
}

// Maps one character to one character, so the length stays the same, dst needs room for src and
// its zero, and both may be the same buffer. The mapping follows the current C locale.
void copyLowercase (const wchar_t* src, wchar_t* dst) noexcept
{
    size_t i = 0;
    for (; src[i] != 0; ++i)
        dst[i] = static_cast<wchar_t> (std::towlower (static_cast<wint_t> (src[i])));
    dst[i] = 0;
}
} // namespace kelpie
