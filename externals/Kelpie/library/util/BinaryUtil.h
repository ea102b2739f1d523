#pragma once

#include <cstddef>
#include <cstdint>

// Byte packing, fixed-width text fields, FourCC handling and time and gain conversions shared by the
// file readers, writers and tag builders of the audio library.
namespace kelpie
{
// count is cut to 8; a count of 0 writes or reads nothing.
void packUIntBE (uint8_t* out, uint64_t value, unsigned count) noexcept;
void packUIntLE (uint8_t* out, uint64_t value, unsigned count) noexcept;
uint64_t unpackUIntBE (const uint8_t* in, unsigned count) noexcept;
uint64_t unpackUIntLE (const uint8_t* in, unsigned count) noexcept;

// Copies count bytes with the bit order of every byte reversed (bit 0 becomes bit 7).
void bitReverseCopy (const uint8_t* src, uint8_t* dst, size_t count, size_t srcOffset, size_t dstOffset) noexcept;

float decibelsToGain (float dB) noexcept;
float gainToDecibels (float gain) noexcept;
double hmsToSeconds (int hours, int minutes, float seconds) noexcept;
// Negative input gives 0, 0, 0.
void secondsToHms (double seconds, int& hours, int& minutes, float& secs) noexcept;
double framesToSeconds (int64_t frames, uint32_t rate) noexcept;
void framesToHms (int64_t frames, uint32_t rate, int& hours, int& minutes, float& secs) noexcept;

// Compares the first four bytes; stops early where both strings hold a zero byte.
bool fourCCEquals (const char* a, const char* b) noexcept;
// Copies four bytes; a shorter identifier is filled up with zero bytes.
void copyFourCC (char* dst, const char* id) noexcept;

// True when any byte before the terminator lies outside 0x20..0x7E (RIFF INFO, bext and DSDIFF texts
// must be printable ASCII).
bool containsNonPrintable (const char* text) noexcept;

// Fills a fixed-width text field: the destination is filled with the fill byte, then up to n bytes are
// copied with strncpy rules; trailing blanks can be turned into zeros. Returns the text length.
size_t copyFixedText (char* dst, size_t dstSize, const char* src, size_t srcLength, bool trimTrailingBlanks,
                      bool keepTerminator, char fill) noexcept;
// Decimal value of a blank-padded fixed-width field (atoi rules).
int parseFixedInt (const char* field, size_t width);

void byteSwap16Copy (const uint16_t* src, uint16_t* dst, size_t count) noexcept;
void byteSwap32Copy (const uint32_t* src, uint32_t* dst, size_t count) noexcept;
} // namespace kelpie
