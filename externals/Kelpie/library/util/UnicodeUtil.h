#pragma once

#include <cstddef>
#include <cstdint>

// Unicode and narrow/wide text conversions of the audio library. On this platform the narrow form is
// UTF-8 (the system's code page) and the wide form is wchar_t holding code points; 16-bit text is
// UTF-16 held in char16_t, as tags store it.
namespace kelpie
{
enum ConversionResult : int
{
    conversionOK = 0,
    sourceExhausted = 1, // the source ends inside a sequence
    targetExhausted = 2, // stopped before the code point that does not fit
    sourceIllegal = 3    // ill-formed source
};

// Well-formedness of the one UTF-8 sequence at start (no overlong forms, no surrogates, nothing above
// U+10FFFF); end bounds the bytes that may be looked at.
bool isLegalUtf8Sequence (const uint8_t* start, const uint8_t* end) noexcept;

// Lenient conversions. The destination is zeroed first and gets at most dstUnits - 1 units, so it is
// always terminated. dstUnits must be at least 1.
ConversionResult convertUtf8ToUtf16 (const uint8_t* src, size_t srcUnits, char16_t* dst, size_t dstUnits) noexcept;
ConversionResult convertUtf16ToUtf8 (const char16_t* src, size_t srcUnits, uint8_t* dst, size_t dstUnits) noexcept;
ConversionResult convertUtf8ToUtf32 (const uint8_t* src, size_t srcUnits, char32_t* dst, size_t dstUnits) noexcept;
ConversionResult convertUtf32ToUtf8 (const char32_t* src, size_t srcUnits, uint8_t* dst, size_t dstUnits) noexcept;
ConversionResult convertUtf16ToUtf32 (const char16_t* src, size_t srcUnits, char32_t* dst, size_t dstUnits) noexcept;
ConversionResult convertUtf32ToUtf16 (const char32_t* src, size_t srcUnits, char16_t* dst, size_t dstUnits) noexcept;

// Buffer forms; each returns the length of the resulting text.
size_t utf8ToUtf16 (const uint8_t* src, size_t byteCount, char16_t* dst, size_t dstUnits) noexcept;
size_t utf16ToUtf8 (const char16_t* terminatedSrc, uint8_t* dst, size_t dstBytes) noexcept;
size_t copyUtf16 (const char16_t* src, size_t srcUnits, char16_t* dst, size_t dstUnits) noexcept;
size_t copyWideToUtf16 (const wchar_t* text, char16_t* dst, size_t dstUnits) noexcept;
size_t utf16Length (const char16_t* text) noexcept;

// Wide forms used by the tag readers: decode into code points (zero characters included), stop at the
// first ill-formed UTF-8 sequence; an unpaired surrogate of UTF-16 is passed on as its own value. They
// answer the length up to the first zero character.
size_t utf8ToWide (const uint8_t* src, size_t byteCount, wchar_t* dst, size_t dstChars) noexcept;
size_t utf16ToWide (const char16_t* src, size_t srcUnits, wchar_t* dst, size_t dstChars) noexcept;
// Encodes into UTF-16 (surrogate pairs above U+FFFF); at most maxUnits units; returns the units.
size_t wideToUtf16 (const wchar_t* text, char16_t* dst, size_t maxUnits) noexcept;

// Narrow (system code page) to wide and back; the destination is terminated; returns its length.
size_t narrowToWide (const char* text, wchar_t* dst, size_t dstChars) noexcept;
size_t wideToNarrow (const wchar_t* text, char* dst, size_t dstBytes) noexcept;

void copyLowercase (const wchar_t* src, wchar_t* dst) noexcept;
} // namespace kelpie
