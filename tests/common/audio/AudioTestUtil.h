#pragma once

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

// Oracles for the recorder tests: sox and ffprobe read the files we write.
namespace audiotest
{
// Waits for a condition another thread makes true; the deadline only turns a hang into a failure.
inline bool waitUntil (const std::function<bool()>& condition, int seconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

inline std::vector<uint8_t> readBytes (const std::filesystem::path& p)
{
    std::ifstream in (p, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

inline uint32_t le32 (const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t> (b[at]) | static_cast<uint32_t> (b[at + 1]) << 8 | static_cast<uint32_t> (b[at + 2]) << 16
           | static_cast<uint32_t> (b[at + 3]) << 24;
}

// Interleaved 16-bit samples as sox decodes the file (raw files need their format given).
inline std::vector<int16_t> soxDecode16 (const std::filesystem::path& p, bool raw = false)
{
    std::vector<std::string> argv { "sox" };
    if (raw)
        argv.insert (argv.end(), { "-t", "raw", "-r", "44100", "-c", "2", "-e", "signed-integer", "-b", "16", "-L" });
    argv.insert (argv.end(), { p.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-" });
    std::string out;
    if (plektra::test::runProgram (argv, &out) != 0)
        return {};
    std::vector<int16_t> v (out.size() / 2);
    std::memcpy (v.data(), out.data(), v.size() * 2);
    return v;
}

inline std::string soxInfo (const std::filesystem::path& p, const std::string& option)
{
    std::string out;
    plektra::test::runProgram ({ "soxi", option, p.string() }, &out);
    while (! out.empty() && std::isspace (static_cast<unsigned char> (out.back())))
        out.pop_back();
    return out;
}

inline std::map<std::string, std::string> ffprobe (const std::filesystem::path& p)
{
    std::string out;
    plektra::test::runProgram ({ "ffprobe", "-v", "error", "-show_entries",
                                 "stream=codec_name,channels,sample_rate,bits_per_sample,duration_ts", "-of",
                                 "default=nw=1", p.string() },
                               &out);
    std::map<std::string, std::string> m;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
        if (const auto eq = line.find ('='); eq != std::string::npos)
            m[line.substr (0, eq)] = line.substr (eq + 1);
    return m;
}

// A test signal: a sine on the left, a slower one on the right, with a few samples past full
// scale so that the clipping shows.
inline float signal (int64_t frame, int channel)
{
    const double f = channel == 0 ? 441.0 : 110.25;
    const double s = std::sin (2.0 * 3.141592653589793 * f * static_cast<double> (frame) / 44100.0);
    return static_cast<float> (s * (frame % 997 == 0 ? 1.7 : 0.9));
}

// The conversion the recorders promise, written out independently.
inline int16_t expected16 (float x)
{
    if (x != x)
        return 0;
    const float y = x > 1.0f ? 1.0f : std::max (x, -1.0f);
    return static_cast<int16_t> (static_cast<int32_t> (y * 32767.9f));
}
} // namespace audiotest
