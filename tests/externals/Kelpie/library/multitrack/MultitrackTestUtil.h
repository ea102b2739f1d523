#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelpie::test
{
// Sample i of file `id`, channel c, reads (id * 4096 + c * 512 + i % 512) / 32768: exact in 16 bits and
// telling file, channel and frame apart.
float multitrackValue (int id, int channel, int64_t i);
// A 16-bit WAV (or AIFF, by the type word) of that many frames of multitrackValue, with markers.
std::filesystem::path writeTestFile (const std::filesystem::path& dir, const std::string& name, int id, int64_t frames,
                                     uint32_t rate = 44100, uint16_t channels = 1, const std::vector<double>& markers = {},
                                     const char* type = "WAVE");
} // namespace kelpie::test
