#include "bench/common/ProcessorRig.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/audio/CPKAudioRecorder.h"
#include "common/audio/PKAudioQSRLayer.h"
#include "common/engine/CPKEffectManager.h"
#include "common/engine/CPKStageTimes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace
{
// One block of the whole program as the device manager runs it: N = twice the device block.
void runProcessor (benchmark::State& state, bool withEngine)
{
    ProcessorRig rig (static_cast<int> (state.range (0)), withEngine);
    state.counters["modules_running"] = rig.modulesRunning();
    for (auto _ : state)
        rig.run();
    state.SetItemsProcessed (state.iterations() * rig.frames);
    // What the player status pane would show: the smoothed block time over two device blocks.
    state.counters["displayed_load_percent"] = 100.0 * rig.processor.getLoad();
    state.counters["block_ms"] = rig.processor.getAverageBlockTime();
}

void BM_CPKAudioProcessor_Process (benchmark::State& state) { runProcessor (state, true); }

// Where the block goes, from the CPU table's own per-stage counts (time-stamp ticks, turned into
// microseconds per block against the steady clock over the run): what the amp and the cabinet take
// beside the rest.
void BM_CPKAudioProcessor_StageShares (benchmark::State& state)
{
    ProcessorRig rig (static_cast<int> (state.range (0)), true);
    using T = CPKStageTimes;
    auto& times = T::shared();
    uint64_t before[T::numRows];
    for (int r = 0; r < T::numRows; ++r)
        before[r] = times.rows[r].sum.load();
    const uint64_t blocksBefore = times.blocks.load();
    times.enabled = true;
    const uint64_t tick0 = T::now();
    const auto clock0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        rig.run();
    const double ns = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - clock0).count();
    const double ticksPerNs = static_cast<double> (T::now() - tick0) / ns;
    times.enabled = false;
    const double blocks = static_cast<double> (times.blocks.load() - blocksBefore);
    const auto perBlock = [&] (int row) {
        return static_cast<double> (times.rows[row].sum.load() - before[row]) / blocks / ticksPerNs / 1000.0;
    };
    static constexpr struct
    {
        const char* name;
        int row;
    } shown[] = { { "amp_us", T::amp },         { "cabinet_us", T::cabinet },     { "reverb_us", T::reverb },
                  { "delay_us", T::delay },     { "modulation_us", T::modulation }, { "noise_red_us", T::noiseReduction },
                  { "pedals_us", T::pedal1 },   { "tuner_us", T::tuner },         { "hpf_us", T::hpf },
                  { "emphasis_us", T::emphasis }, { "de_emph_us", T::deEmphasis }, { "loudness_us", T::loudness },
                  { "prog_level_us", T::programLevel }, { "mic_echo_us", T::echo }, { "metronome_us", T::metronome },
                  { "pickup_us", T::pickup },   { "block_us", T::block } };
    for (const auto& s : shown)
        state.counters[s.name] = s.row == T::pedal1 ? perBlock (T::pedal1) + perBlock (T::pedal2) : perBlock (s.row);
    // Mixers, count-in and the engine's own copies: the block less its measured stages.
    double measured = 0.0;
    for (int row : { T::pickup, T::hpf, T::emphasis, T::deEmphasis, T::modules, T::metronome, T::echo, T::loudness })
        measured += perBlock (row);
    state.counters["rest_us"] = perBlock (T::block) - measured;
}

void BM_CPKAudioProcessor_ProcessWithoutEngine (benchmark::State& state) { runProcessor (state, false); }

// The device layer's part of a period: both conversions around an empty callback.
void noCallback (const float* const*, float* const*, int, void*) {}
void BM_PKAudioQSRLayer_Period (benchmark::State& state)
{
    const int frames = static_cast<int> (state.range (0));
    PKAudioQSRContext context;
    context.bufferSamples = frames;
    for (auto* set : { context.inputs, context.outputs })
        for (int c = 0; c < 2; ++c)
            set[c].assign (static_cast<size_t> (2 * frames), 0.25f);
    PKAudioQSRSetAudioCallback (context, noCallback, nullptr);
    context.streaming = true;
    std::vector<std::int32_t> l (static_cast<size_t> (frames), 1 << 20), r (static_cast<size_t> (frames), -(1 << 20));
    std::int32_t* buffers[2] = { l.data(), r.data() };
    int half = 0;
    for (auto _ : state)
    {
        audioBlockFromDevice (&context, buffers, half);
        half ^= 1;
        benchmark::DoNotOptimize (l.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
}

// The producer side of a recording (what the audio thread pays) plus the recorder thread's take.
void BM_CPKAudioRecorder_PushAndTake (benchmark::State& state)
{
    const int frames = static_cast<int> (state.range (0));
    const auto path = std::filesystem::temp_directory_path() / "plektra-bench-recording.pcm";
    auto recorder = createAudioRecorder ("PCM", path.string(), 44100.0, 2, 0);
    std::vector<float> l (static_cast<size_t> (frames), 0.1f), r (static_cast<size_t> (frames), -0.1f);
    const float* ch[] = { l.data(), r.data() };
    float* sink[] = { l.data(), r.data() };
    auto& ring = recorder->getRing();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (recorder->pushSamples (ch, frames));
        ring.read (sink, frames);
    }
    state.SetItemsProcessed (state.iterations() * frames);
    recorder.reset();
    std::filesystem::remove (path);
}
} // namespace

BENCHMARK (BM_CPKAudioProcessor_Process)->ArgName ("frames")->Arg (64)->Arg (256)->Arg (512);
BENCHMARK (BM_CPKAudioProcessor_StageShares)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CPKAudioProcessor_ProcessWithoutEngine)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_PKAudioQSRLayer_Period)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CPKAudioRecorder_PushAndTake)->ArgName ("frames")->Arg (256);
