#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Helpers for the audio library tests: oracle calls (sox, ffprobe) and small binary builders.
namespace kelpie::test
{
std::vector<uint8_t> readBytes (const std::filesystem::path& p);
void writeBytes (const std::filesystem::path& p, const std::vector<uint8_t>& bytes);

// Interleaved samples as sox decodes them: 32-bit signed integers (top-aligned) or 32-bit floats.
std::vector<int32_t> soxDecodeInt (const std::filesystem::path& p);
std::vector<float> soxDecodeFloat (const std::filesystem::path& p);
// One soxi answer ("-c", "-r", "-s", "-b", "-e").
std::string soxInfo (const std::filesystem::path& p, const std::string& option);
// ffprobe's stream fields and format tags as key -> value (tags keyed "TAG:name", lower case).
std::map<std::string, std::string> ffprobe (const std::filesystem::path& p);

// Python's own view of a WAV or AIFF file: the standard library's wave or aifc module gives
// "channels", "rate", "bits", "frames" (or "error"); a walk over the chunks with the chunk module, which
// keeps odd-sized chunks padded, gives "chunks" (identifiers in file order), "fmt_tag", "cue" (the
// sample offsets, comma-separated) and "info:XXXX" for each LIST/INFO text.
std::map<std::string, std::string> pythonInspect (const std::filesystem::path& p);

// Little/big-endian appenders for building test files.
void putLE (std::vector<uint8_t>& v, uint64_t value, int bytes);
void putBE (std::vector<uint8_t>& v, uint64_t value, int bytes);
void putId (std::vector<uint8_t>& v, const char* id);

// A WAV with a chosen fmt chunk (tag, channels, rate, bits, block align) and a data chunk whose size
// field says dataSizeField while dataBytes follow, then `tail` (chunks behind the data).
std::vector<uint8_t> wavFile (uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align,
                              uint32_t dataSizeField, uint32_t dataBytes, const std::vector<uint8_t>& tail = {});

// Deterministic pseudo-random words already on the grid of the given bit depth.
std::vector<int32_t> gridWords (size_t count, int bits, uint32_t seed);
} // namespace kelpie::test
