#pragma once

#include <cstdint>

// Sample kernels of the transport and the converters: fades, peaks in half-decibel steps, scaling,
// copying, adding and filling over planar channel sets, and the DSD idle fill. Each runs under
// CFloatModeGuard where it computes; none allocates or locks, so all may run on the audio thread.
// A null destination channel is skipped.
namespace kelpie
{
// The first of the 127 half-decibel levels 10^((0.5 i - 60) / 20) at or above the level, as dB:
// -60 to +3 in 0.5 steps, +3.5 above the table (a NaN included).
float gainToDecibelsHalfSteps (float level) noexcept;
// gainToDecibelsHalfSteps of the largest absolute value of the run (0 for an empty run).
float peakAbs (const float* samples, uint32_t count) noexcept;
// Largest absolute value over the channels, linear; 0 when there is nothing to look at. Null channels
// are skipped.
float peakAbsOfChannels (const float* const* channels, uint32_t frames, uint16_t numChannels) noexcept;
// Every sample exactly 0.0 (a NaN is not silent); null channels count as silent.
bool isSilent (const float* const* channels, uint32_t frames, uint16_t numChannels) noexcept;

// Fades over frames [position, position + frames) of a fade of fadeLength frames (0: the block is
// the fade); curve 0 linear, above 0 squared. Source and destination may be the same channels.
uint32_t applyFadeIn (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                      uint32_t fadeLength, int64_t position, int32_t curve) noexcept;
uint32_t applyFadeOut (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                       uint32_t fadeLength, int64_t position, int32_t curve) noexcept;

uint32_t scaleChannels (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                        float gain) noexcept;
// Copies 4-byte samples; a null source channel copies as silence.
uint32_t copyChannelSamples (const float* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept;
uint32_t copyChannelSamples2 (const int32_t* const* src, int32_t* const* dst, uint32_t frames,
                              uint16_t numChannels, uint32_t srcOffset, uint32_t dstOffset) noexcept;
uint32_t addConstantToChannels (const float* values, float* const* channels, uint32_t frames, uint16_t numChannels,
                                uint32_t offset) noexcept;
uint32_t fillChannelsWithValue (const uint32_t* values, float* const* channels, uint32_t frames,
                                uint16_t numChannels, uint32_t offset) noexcept;
// DSD idle bytes: 0x69 when pattern69, else 0x96.
int fillDsdSilence (uint8_t* const* channels, int bytes, uint16_t numChannels, int offset, bool pattern69) noexcept;
} // namespace kelpie
