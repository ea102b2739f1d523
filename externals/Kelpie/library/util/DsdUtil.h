#pragma once

#include <cstdint>

// Byte kernels of 1-bit audio. A DSD byte holds eight samples, the earliest in bit 7. Channels come
// as arrays of per-channel pointers with one byte offset for the whole array; byte counts are per
// channel. Where a destination array is tested, a null entry skips that channel. The idle pattern is
// 0x96, or 0x69 with the pattern flag set.
namespace kelpie
{
constexpr uint8_t dsdIdleByte = 0x96;

// Ends each channel in the idle pattern from the start S of the longest run of bits that already
// follows it (the source up to there). Answers the largest ceil(S / 8) over the channels.
uint32_t scanDsdIdleRuns (const uint8_t* const* src, uint8_t* const* dst, uint32_t bytes, uint32_t channels,
                          uint32_t srcOffset, uint32_t dstOffset, bool pattern69) noexcept;
// The first stream up to the start of the longest run on which both streams agree, the second from
// there on.
uint32_t findDsdBitRunMatch (const uint8_t* const* first, const uint8_t* const* second, uint8_t* const* dst,
                             uint32_t bytes, uint32_t channels, uint32_t firstOffset, uint32_t secondOffset,
                             uint32_t dstOffset) noexcept;
uint32_t gatherChannelBytes (const uint8_t* const* src, uint8_t* const* dst, uint32_t bytes, uint32_t channels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept;
// Mirrors the bits of every byte: the least-significant-bit-first order of DSF files and back.
uint32_t copyDsdBytesBitReversed (const uint8_t* const* src, uint8_t* const* dst, uint32_t bytes, uint32_t channels,
                                  uint32_t srcOffset, uint32_t dstOffset) noexcept;
// A bit of 1 for every value whose sign bit is clear (ints or the bits of floats), eight per byte.
uint32_t packSignsToDsdBytes (const uint32_t* const* src, uint8_t* const* dst, uint32_t bytes,
                              uint32_t channels) noexcept;
// Every bit as +1.0 or -1.0 at dst + offset + 8 j + k; works from the last byte back, so the bytes
// may lie inside the destination at its offset.
uint32_t expandDsdToSamples (const uint8_t* const* src, float* const* dst, uint32_t bytes, uint32_t channels,
                             uint32_t dstOffset) noexcept;
uint32_t fillDsdSilence (uint8_t* const* dst, uint32_t bytes, uint32_t channels, uint32_t dstOffset,
                         bool pattern69) noexcept;
// One frame is one byte of each channel in channel order.
uint32_t interleaveChannelBytes (const uint8_t* const* src, uint8_t* buffer, uint32_t bytes, uint32_t channels,
                                 uint32_t srcOffset) noexcept;
uint32_t deinterleaveChannelBytes (const uint8_t* buffer, uint8_t* const* dst, uint32_t bytes, uint32_t channels,
                                   uint32_t dstOffset) noexcept;
} // namespace kelpie
