#include "common/engine/CPKEffectManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The resident set of this process in bytes, from /proc.
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double> (resident) * 4096.0;
}

// The audio processor's stages over its scratch buffers, in its order, for one block.
struct Block
{
    explicit Block (int n) : frames (n)
    {
        for (auto& s : scratch)
            s.assign (static_cast<size_t> (n), 0.0f);
        in0.assign (static_cast<size_t> (n), 0.0f);
        in1.assign (static_cast<size_t> (n), 0.0f);
        out0.assign (static_cast<size_t> (n), 0.0f);
        out1.assign (static_cast<size_t> (n), 0.0f);
        for (int i = 0; i < n; ++i)
            in0[static_cast<size_t> (i)] = 0.2f * std::sin (static_cast<float> (i) * 0.0313f);
    }
    float* s (int i) { return scratch[static_cast<size_t> (i)].data(); }
    void run (CPKEffectManager& e)
    {
        float* d0 = in0.data();
        float* d1 = in1.data();
        float* i12[] = { d0 };
        float* o12[] = { s (0), s (1) };
        e.processStage (12, i12, o12, frames);
        float* i7[] = { d0, d0, s (2), s (3) };
        float* o7[] = { s (4), s (5) };
        e.processStage (7, i7, o7, frames);
        float* i1[] = { s (4) };
        float* o1[] = { s (0) };
        e.processStage (1, i1, o1, frames);
        float* i9[] = { s (0) };
        float* o9[] = { s (4) };
        e.processStage (9, i9, o9, frames);
        float* i2[] = { s (4) };
        float* o2[] = { s (0) };
        e.processStage (2, i2, o2, frames);
        float* i0[] = { s (0), s (0), s (4) };
        float* o0[] = { s (2), s (3), s (5) };
        e.processStage (0, i0, o0, frames);
        float* i10[] = { s (2), s (3) };
        float* o10[] = { s (4), s (5) };
        e.processStage (10, i10, o10, frames);
        float* o3[] = { s (6), s (7) };
        e.processStage (3, nullptr, o3, frames);
        float* i5[] = { d1, d1 };
        float* o5[] = { s (8), s (9) };
        e.processStage (5, i5, o5, frames);
        float* i6[] = { s (10), s (11) };
        float* o6[] = { s (12), s (13) };
        e.processStage (6, i6, o6, frames);
        float* i8[] = { s (4), s (5), s (8), s (9), s (12), s (13), s (6), s (6), s (1), s (1) };
        float* o8[] = { out0.data(), out1.data(), s (2), s (3) };
        e.processStage (8, i8, o8, frames);
    }
    int frames;
    std::array<std::vector<float>, 14> scratch;
    std::vector<float> in0, in1, out0, out1;
};

struct Setup
{
    Setup() { CMBXResource::getInstance(); }
    ~Setup() { CMBXResource::releaseInstance(); }
};
} // namespace

// One block through every stage with the default program, as the audio processor runs it.
static void BM_CPKEffectManager_ProcessBlock (benchmark::State& state)
{
    Setup setup;
    const int frames = static_cast<int> (state.range (0));
    CPKEffectManager engine;
    engine.setSampleRateAllEffects (44100.0);
    engine.setBlockSizeAllEffects (frames);
    engine.prepareAllEffects();
    Block block (frames);
    for (int i = 0; i < 8; ++i)
        block.run (engine); // takes the template's chain over
    for (auto _ : state)
    {
        block.run (engine);
        benchmark::DoNotOptimize (block.out0.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
    const double secondsPerBlock = static_cast<double> (frames) / 44100.0;
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (frames),
                                                          benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
    state.counters["block_s_realtime"] = secondsPerBlock;
}
BENCHMARK (BM_CPKEffectManager_ProcessBlock)->ArgName ("frames")->Arg (64)->Arg (256)->Arg (1024);

// Creating the engine with every unit, and what it keeps resident.
static void BM_CPKEffectManager_Create (benchmark::State& state)
{
    Setup setup;
    double residentDelta = 0.0;
    for (auto _ : state)
    {
        const double before = residentBytes();
        auto engine = std::make_unique<CPKEffectManager>();
        engine->setSampleRateAllEffects (44100.0);
        engine->setBlockSizeAllEffects (256);
        engine->prepareAllEffects();
        residentDelta = std::max (residentDelta, residentBytes() - before); // the first creation pays for fresh pages
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = residentDelta / (1024.0 * 1024.0);
}
BENCHMARK (BM_CPKEffectManager_Create)->Unit (benchmark::kMillisecond)->Iterations (3);

// What the effect panes ask the engine on one GUI tick (selected module, each module's model and
// place, the selected unit's knobs with their texts, pedal and selectability flags). Each query
// takes the engine lock on its own, so no hold is longer than one query (query_p99_us; query_max_us
// also counts the scheduler taking the core away mid-query). Ticks run back to back here, while
// the program ticks every 20 ms: an "audio" thread try-locks as the takeover does, and
// busy_while_ticking_pct is how often it finds the lock taken during a tick.
static void BM_CPKEffectManager_GuiTickQueries (benchmark::State& state)
{
    Setup setup;
    CPKEffectManager engine;
    std::atomic<bool> stop { false };
    std::atomic<long> attempts { 0 }, misses { 0 };
    std::thread audio ([&] {
        while (! stop.load (std::memory_order_relaxed))
        {
            std::unique_lock<CMBXCriticalSection> guard (engine.getEngineLock(), std::try_to_lock);
            attempts.fetch_add (1, std::memory_order_relaxed);
            if (! guard.owns_lock())
                misses.fetch_add (1, std::memory_order_relaxed);
            guard = {};
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    std::vector<double> durations;
    durations.reserve (1 << 20);
    auto timed = [&durations] (auto&& query)
    {
        const auto start = std::chrono::steady_clock::now();
        query();
        if (durations.size() < durations.capacity())
            durations.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    };
    juce::String text;
    for (auto _ : state)
    {
        timed ([&] { benchmark::DoNotOptimize (engine.getSelectedModule()); });
        for (int m = 0; m < CPKEffectManager::numModules; ++m)
        {
            timed ([&] { benchmark::DoNotOptimize (engine.getCurrentModel (m)); });
            timed ([&] { benchmark::DoNotOptimize (engine.getModuleOrderPosition (m)); });
            timed ([&] { benchmark::DoNotOptimize (engine.isModuleSelectable (m)); });
        }
        const int knobs = engine.getNumParameterControls (-1, -1);
        for (int k = 0; k < knobs; ++k)
        {
            timed ([&] { benchmark::DoNotOptimize (engine.getParameterValue (0, k, -1)); });
            timed ([&] { engine.getParameterValueText (text, 0, k, -1); });
        }
        timed ([&] { benchmark::DoNotOptimize (engine.getExpPedalTargetPosition()); });
        timed ([&] { benchmark::DoNotOptimize (engine.isControlPedalTargetModule (0)); });
        timed ([&] { benchmark::DoNotOptimize (engine.isGuitarProgramComparing()); });
        timed ([&] { benchmark::DoNotOptimize (engine.getNextGuitarProgramId()); });
    }
    stop.store (true);
    audio.join();
    std::sort (durations.begin(), durations.end());
    if (! durations.empty())
    {
        state.counters["query_p99_us"] = durations[durations.size() * 99 / 100];
        state.counters["query_max_us"] = durations.back();
    }
    state.counters["busy_while_ticking_pct"] = attempts.load() > 0 ? 100.0 * static_cast<double> (misses.load()) / static_cast<double> (attempts.load()) : 0.0;
}
BENCHMARK (BM_CPKEffectManager_GuiTickQueries)->Unit (benchmark::kMicrosecond);
