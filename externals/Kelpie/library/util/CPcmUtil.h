#pragma once

#include <cstdint>

// Sample-level kernels over planar channel sets: clearing, float/integer conversion and the packing
// between 32-bit top-aligned words and the interleaved bytes of WAV and AIFF files. A null channel
// pointer is skipped. Channel element types are int32_t or float; words are moved with memcpy, so a
// float buffer may carry integer words (and the other way round) without aliasing trouble.
namespace kelpie
{
uint32_t clearChannelSamples (int32_t* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept;
uint32_t clearChannelSamples2 (float* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept;

// x * 2^31 in double precision, clamped to +-2147483647, truncated toward zero.
uint32_t floatToIntChannels (const float* const* src, int32_t* const* dst, uint32_t frames, uint16_t numChannels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept;
// x * 2^-31, rounded to single precision.
uint32_t intToFloatChannels (const int32_t* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept;

// Packing: below 32 bits the word is rounded to the target width (half a step added, saturating at the
// largest value) and its top bytes are stored; at 32 bits the word is stored as it is. A null source
// channel packs as silence.
template <typename T>
uint32_t intToPackedBigEndian (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels,
                               uint16_t bitsPerSample, uint32_t srcOffset) noexcept;
template <typename T>
uint32_t intToPackedLittleEndian (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels,
                                  uint16_t bitsPerSample, uint32_t srcOffset) noexcept;
// Unpacking places each sample's bytes at the top of a 32-bit word, the rest zero.
template <typename T>
uint32_t packedBigEndianToInt (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                               uint16_t bitsPerSample, uint32_t dstOffset) noexcept;
template <typename T>
uint32_t packedLittleEndianToInt (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                                  uint16_t bitsPerSample, uint32_t dstOffset) noexcept;
// Unpacking straight to floats: each sample's word as above, times 2^-31 (exact up to 24 bits, rounded
// to single precision at 32), the same as unpacking to words and then intWordsToFloatInPlace.
uint32_t packedBigEndianToFloat (const uint8_t* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                                 uint16_t bitsPerSample, uint32_t dstOffset) noexcept;
uint32_t packedLittleEndianToFloat (const uint8_t* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                                    uint16_t bitsPerSample, uint32_t dstOffset) noexcept;

// Samples stored offset by 128 (8-bit WAV) become signed words: the top bit of each word flips.
template <typename T>
void flipSignBitInPlace (T* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept;
// Float bit patterns held in an integer buffer become integer words in place: x * 2^31 rounded to the
// nearest (halves away from zero) and clamped to the 32-bit range; NaN becomes 0.
void floatBitsToIntWordsInPlace (int32_t* const* channels, uint32_t frames, uint16_t numChannels,
                                 uint32_t offset) noexcept;
// Unpacks interleaved 64-bit IEEE floats: to single precision, or to integer words rounded as above.
template <typename T>
uint32_t packedDoubleToSamples (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                                bool bigEndian, uint32_t dstOffset) noexcept;

// Converts integer words held in a float buffer to floats in place (word * 2^-31).
void intWordsToFloatInPlace (float* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept;
// Replaces floats in place by integer words: trunc(clamp(x * 2^31, +-2147483647)).
void floatToIntWordsInPlace (float* const* channels, uint32_t frames, uint16_t numChannels) noexcept;
} // namespace kelpie
