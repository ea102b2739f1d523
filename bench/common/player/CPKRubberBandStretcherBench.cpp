#include "common/engine/CPKEffectManager.h"
#include "common/timepitch/CPKRubberBandStretcher.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/vst/AudioEffectX.h"

#include <rubberband/RubberBandStretcher.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
const double twoPi = 2.0 * std::acos (-1.0);
const float semitones2 = static_cast<float> (std::pow (2.0, 2.0 / 12.0));

std::vector<float> music (size_t frames)
{
    std::vector<float> x (frames);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        x[i] = static_cast<float> (0.3 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * 331.0 * t)
                                   + 0.1 * std::sin (twoPi * 1250.0 * t) * std::sin (twoPi * 3.0 * t));
    }
    return x;
}

// Stretches `input` at tempo 0.8 and +2 semitones in blocks of `block` frames, as the player's
// callback does; returns the output frames produced.
size_t stretchAll (CPKRubberBandStretcher& s, const std::vector<float>& input, int block)
{
    std::vector<float> inL (20000), inR (20000), outL (static_cast<size_t> (block)), outR (outL.size());
    const float* in[] = { inL.data(), inR.data() };
    float* out[] = { outL.data(), outR.data() };
    s.reset();
    s.setFactors (1.0f / 0.8f, semitones2);
    size_t read = 0, produced = 0;
    while (read < input.size())
    {
        const int need = s.getFramesNeeded (block);
        for (int i = 0; i < need; ++i, ++read)
            inL[static_cast<size_t> (i)] = inR[static_cast<size_t> (i)] = read < input.size() ? input[read] : 0.0f;
        s.process (in, need, out, block);
        produced += static_cast<size_t> (block);
    }
    return produced;
}
} // namespace

// One device block of stretched music: tempo 0.8, +2 semitones.
static void BM_CPKRubberBandStretcher_Process (benchmark::State& state)
{
    const int frames = static_cast<int> (state.range (0));
    CPKRubberBandStretcher s (2, rate, 512);
    const auto x = music (1 << 18);
    std::vector<float> inL (20000), inR (20000), outL (static_cast<size_t> (frames)), outR (outL.size());
    size_t read = 0;
    s.setFactors (1.0f / 0.8f, semitones2);
    const float* in[] = { inL.data(), inR.data() };
    float* out[] = { outL.data(), outR.data() };
    for (auto _ : state)
    {
        const int need = s.getFramesNeeded (frames);
        for (int i = 0; i < need; ++i, ++read)
            inL[static_cast<size_t> (i)] = inR[static_cast<size_t> (i)] = x[read % x.size()];
        s.process (in, need, out, frames);
        benchmark::DoNotOptimize (outL.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
    // Share of one core at 44.1 kHz: time per frame × 44100.
    state.counters["core_share"] = benchmark::Counter (static_cast<double> (state.iterations()) * frames / rate,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_CPKRubberBandStretcher_Process)->ArgName ("frames")->Arg (256)->Arg (512);

using benchClock = std::chrono::steady_clock;

double msSince (benchClock::time_point t0)
{
    return std::chrono::duration<double, std::milli> (benchClock::now() - t0).count();
}

// The library's own steps of the stretcher's engage from silence, one after the other as the
// stretcher took them in one callback at the first tempo other than 1: the reset, the start pad of
// silence, and the first feed (the lead and one 256-frame block of music at tempo 0.99, its output
// taken). Manual time is the three together; the counters split it.
static void BM_CPKRubberBandStretcher_EngageSteps (benchmark::State& state)
{
    using RB = RubberBand::RubberBandStretcher;
    const int lead = CPKRubberBandStretcher (2, rate, 512).getLeadFrames();
    RB library (static_cast<size_t> (rate), 2, static_cast<RB::Options> (CPKRubberBandStretcher::libraryOptions()), 1.0, 1.0);
    library.setMaxProcessSize (1024);
    const auto x = music (1 << 16);
    std::vector<float> zero (1024, 0.0f), got (2 * 8192);
    const float* zeros[] = { zero.data(), zero.data() };
    float* out[] = { got.data(), got.data() + 8192 };
    const auto drain = [&] {
        for (int n; (n = library.available()) > 0;)
            library.retrieve (out, static_cast<size_t> (std::min (n, 8192)));
    };
    const double ratio = 1.0 / 0.99;
    const int first = lead + static_cast<int> (std::ceil (256 / ratio));
    double reset = 0.0, pad = 0.0, feed = 0.0;
    for (auto _ : state)
    {
        auto t0 = benchClock::now();
        library.reset();
        library.setTimeRatio (ratio);
        library.setPitchScale (1.0);
        const double r = msSince (t0);
        t0 = benchClock::now();
        for (int left = static_cast<int> (library.getPreferredStartPad()); left > 0;)
        {
            const int n = std::min (left, 1024);
            library.process (zeros, static_cast<size_t> (n), false);
            left -= n;
            drain();
        }
        const double p = msSince (t0);
        t0 = benchClock::now();
        for (int done = 0; done < first;)
        {
            const int n = std::min (first - done, 1024);
            const float* part[] = { x.data() + done, x.data() + done };
            library.process (part, static_cast<size_t> (n), false);
            done += n;
            drain();
        }
        const double f = msSince (t0);
        reset += r;
        pad += p;
        feed += f;
        state.SetIterationTime ((r + p + f) / 1000.0);
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["reset_ms"] = reset / n;
    state.counters["pad_ms"] = pad / n;
    state.counters["feed_ms"] = feed / n;
    state.counters["feed_frames"] = first;
}
BENCHMARK (BM_CPKRubberBandStretcher_EngageSteps)->UseManualTime()->Unit (benchmark::kMillisecond);

// The player's first tempo step from 100 % to 99 %, 256-frame blocks of a stretcher sized for 512, as
// its callback asks: a second at 100 % after a reset, then the step. Manual time is the block of the
// step; the counters give the worst block of the half second from the step on, the mean block at
// 100 % before it (ms), a steady block at 99 % a second later, and the most frames the library was
// handed in one block.
static void BM_CPKRubberBandStretcher_FirstTempoStep (benchmark::State& state)
{
    constexpr int frames = 256;
    CPKRubberBandStretcher s (2, rate, 512);
    const auto x = music (1 << 18);
    std::vector<float> inL (20000), inR (20000), outL (frames), outR (frames);
    const float* in[] = { inL.data(), inR.data() };
    float* out[] = { outL.data(), outR.data() };
    size_t read = 0;
    const auto block = [&] {
        const int need = s.getFramesNeeded (frames);
        for (int i = 0; i < need; ++i, ++read)
            inL[static_cast<size_t> (i)] = inR[static_cast<size_t> (i)] = x[read % x.size()];
        s.process (in, need, out, frames);
        benchmark::DoNotOptimize (outL.data());
    };
    const int second = static_cast<int> (rate) / frames;
    double worst = 0.0, unity = 0.0, steady = 0.0;
    for (auto _ : state)
    {
        s.reset();
        s.setFactors (1.0f, 1.0f);
        auto t0 = benchClock::now();
        for (int b = 0; b < second; ++b)
            block();
        unity += msSince (t0) / second;
        s.setFactors (1.0f / 0.99f, 1.0f);
        t0 = benchClock::now();
        block();
        const double step = msSince (t0);
        double w = step;
        for (int b = 1; b < second / 2; ++b)
        {
            t0 = benchClock::now();
            block();
            w = std::max (w, msSince (t0));
        }
        for (int b = second / 2; b < second; ++b)
            block();
        t0 = benchClock::now();
        for (int b = 0; b < 16; ++b)
            block();
        steady += msSince (t0) / 16;
        worst += w;
        state.SetIterationTime (step / 1000.0);
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["worst_ms"] = worst / n;
    state.counters["unity_ms"] = unity / n;
    state.counters["steady_ms"] = steady / n;
    state.counters["largest_block_frames"] = s.getLargestBlockWork();
}
BENCHMARK (BM_CPKRubberBandStretcher_FirstTempoStep)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);

// The Sieve unit's read-ahead: one read of the player's thread through the canceller, per frame.
static void BM_CPKAudioPlayerManager_SieveReadAhead (benchmark::State& state)
{
    CMBXResource::getInstance();
    auto* engine = CPKEffectManager::getInstance();
    auto* sieve = engine->getEffect (4, -1, -1);
    if (sieve == nullptr)
    {
        state.SkipWithError ("no Sieve unit");
        return;
    }
    const int frames = 9216;
    const auto x = music (static_cast<size_t> (frames));
    std::vector<float> l (x), r (x), ol (x.size()), orr (x.size());
    float* in[] = { l.data(), r.data() };
    float* out[] = { ol.data(), orr.data() };
    for (auto _ : state)
    {
        sieve->processReplacing (in, out, frames);
        benchmark::DoNotOptimize (ol.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
    state.counters["core_share"] = benchmark::Counter (static_cast<double> (state.iterations()) * frames / rate,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    CPKEffectManager::releaseInstance();
    CMBXResource::releaseInstance();
}
BENCHMARK (BM_CPKAudioPlayerManager_SieveReadAhead)->Unit (benchmark::kMillisecond);

// Ours against the library's own command-line program on the same 30 s of music, the same engine
// (finer, real-time, short window), the same tempo and pitch: the time of one whole run each. The counter "ratio"
// is ours ÷ the program's (the program also reads and writes its files, which ours does not).
static void BM_CPKRubberBandStretcher_AgainstCli (benchmark::State& state)
{
    const auto x = music (static_cast<size_t> (30 * rate));
    const auto folder = std::filesystem::temp_directory_path();
    const auto in = folder / "plektra_bench_in.wav", out = folder / "plektra_bench_out.wav";
    {
        // 16-bit stereo WAV for the program.
        std::ofstream f (in, std::ios::binary);
        const uint32_t frames = static_cast<uint32_t> (x.size()), bytes = frames * 4;
        auto w32 = [&] (uint32_t v) { f.write (reinterpret_cast<const char*> (&v), 4); };
        auto w16 = [&] (uint16_t v) { f.write (reinterpret_cast<const char*> (&v), 2); };
        f.write ("RIFF", 4); w32 (36 + bytes); f.write ("WAVEfmt ", 8); w32 (16); w16 (1); w16 (2);
        w32 (44100); w32 (44100 * 4); w16 (4); w16 (16); f.write ("data", 4); w32 (bytes);
        for (float v : x)
        {
            const auto s = static_cast<int16_t> (std::lround (v * 32767.0f));
            w16 (static_cast<uint16_t> (s));
            w16 (static_cast<uint16_t> (s));
        }
    }
    const std::string command = "rubberband -R --fine --window-short --tempo 0.8 --pitch 2 --quiet " + in.string() + " " + out.string()
                                + " >/dev/null 2>&1";
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state)
    {
        CPKRubberBandStretcher s (2, rate, 512);
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (stretchAll (s, x, 512));
        auto t1 = std::chrono::steady_clock::now();
        if (std::system (command.c_str()) != 0)
        {
            state.SkipWithError ("the rubberband program did not run (scripts/deps.sh installs rubberband-cli)");
            break;
        }
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double> (t1 - t0).count();
        theirs += std::chrono::duration<double> (t2 - t1).count();
    }
    state.counters["ours_s"] = ours / static_cast<double> (state.iterations());
    state.counters["cli_s"] = theirs / static_cast<double> (state.iterations());
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
    std::filesystem::remove (in);
    std::filesystem::remove (out);
}
BENCHMARK (BM_CPKRubberBandStretcher_AgainstCli)->Iterations (2)->Unit (benchmark::kSecond);
