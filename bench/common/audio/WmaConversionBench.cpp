// Ten minutes of a raw recording converted to Windows Media at 128 kbit/s by the program's converter
// (createRecordingConverter "WMA", without its window) beside ffmpeg doing the same conversion
// (`ffmpeg -f s16le -ar 44100 -ac 2 -i take.pcm -c:a wmav2 -b:a 128k`) in the same run. Both are timed
// on the wall clock, file reading and writing included; ffmpeg's time includes starting the program.
#include "common/audio/CPKRecordingConverter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int64_t takeFrames = int64_t (10 * 60) * 44100;

const fs::path& workDir()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("plektra-wmabench-" + std::to_string (getpid()));
        fs::create_directories (d);
        std::atexit ([] { fs::remove_all (fs::temp_directory_path() / ("plektra-wmabench-" + std::to_string (getpid()))); });
        return d;
    }();
    return dir;
}

// Ten minutes of music-like stereo: two drifting tones and a little noise.
const fs::path& take()
{
    static const fs::path p = [] {
        const fs::path path = workDir() / "take.pcm";
        std::ofstream out (path, std::ios::binary);
        std::mt19937 rng (5);
        std::uniform_int_distribution<int> noise (-400, 400);
        std::vector<int16_t> block (2 * 44100);
        for (int64_t at = 0; at < takeFrames; at += 44100)
        {
            for (int64_t i = 0; i < 44100; ++i)
            {
                const double t = double (at + i) / 44100.0;
                block[size_t (2 * i)] = int16_t (9000 * std::sin (2 * M_PI * (220 + 20 * std::sin (t)) * t) + noise (rng));
                block[size_t (2 * i + 1)] = int16_t (7000 * std::sin (2 * M_PI * 330 * t) + noise (rng));
            }
            out.write (reinterpret_cast<const char*> (block.data()), std::streamsize (block.size() * 2));
        }
        return path;
    }();
    return p;
}

void BM_WmaConversion_Converter (benchmark::State& state)
{
    const fs::path source = take();
    const fs::path target = workDir() / "ours.wma";
    juce::XmlElement settings ("Settings");
    settings.setAttribute ("BitRate", 128);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto converter = createRecordingConverter ("WMA", source.string(), target.string(), &settings, false);
        if (converter == nullptr || converter->convert() != CPKAudioFileConverter::Outcome::completed)
        {
            state.SkipWithError ("the conversion failed");
            return;
        }
        converter.reset();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    state.counters["MB_out"] = double (fs::file_size (target)) / 1e6;
}

void BM_WmaConversion_Ffmpeg (benchmark::State& state)
{
    const fs::path source = take();
    const fs::path target = workDir() / "ffmpeg.wma";
    const std::string command = "ffmpeg -nostdin -v error -y -f s16le -ar 44100 -ac 2 -i '" + source.string()
                                + "' -c:a wmav2 -b:a 128k '" + target.string() + "'";
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (std::system (command.c_str()) != 0)
        {
            state.SkipWithError ("ffmpeg failed (scripts/deps.sh)");
            return;
        }
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    state.counters["MB_out"] = double (fs::file_size (target)) / 1e6;
}
} // namespace

BENCHMARK (BM_WmaConversion_Converter)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_WmaConversion_Ffmpeg)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
