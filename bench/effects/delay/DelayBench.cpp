// The Delay module's models on 256-frame blocks beside open delay plug-ins hosted through lilv in
// the same run, and the cost of emptying a 2 MB delay memory on the audio thread.
#include "PeerBench.h"

#include "effects/delay/DelayModelFactory.h"
#include "effects/framework/ParameterRecord.h"
#include "effects/framework/SampleRing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
const char* const kNames[] = { "ECHO PLUS", "MULTI HEAD", "ANALOG DELAY", "MOD DELAY", "SWEEP DELAY", "STEREO DELAY",
                               "CROSS DELAY", "2TAP DELAY", "RHYTHM DELAY", "HOLD DELAY", "REVERSE DELAY" };

const std::string kVintage = "http://calf.sourceforge.net/plugins/VintageDelay";
const std::string kReverse = "http://calf.sourceforge.net/plugins/ReverseDelay";
const std::string kDuck = "http://guitarix.sourceforge.net/plugins/gx_duck_delay_st_#_duck_delay_st_";

// Clearing the whole memory at once, as a reset on the audio thread would.
void eagerClear (benchmark::State& state)
{
    SampleRing ring (262144, 2);
    for (auto _ : state)
    {
        ring.clearNow();
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double> (ring.bytes());
}

// The same when the memory has left the caches (the usual case for a unit that has been quiet in
// the chain): other work walks 32 MB between the clears.
void eagerClearCold (benchmark::State& state)
{
    SampleRing ring (262144, 2);
    std::vector<float> other (8u << 20, 1.0f);
    float sink = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (std::size_t i = 0; i < other.size(); i += 16)
            sink += (other[i] += 1.0f);
        state.ResumeTiming();
        ring.clearNow();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize (sink);
}

// What the models do instead: forget the memory, then one block that writes and reads it.
void lazyResetAndBlock (benchmark::State& state)
{
    auto unit = createDelayModel (5, nullptr);
    std::vector<float> a (256, 0.1f), b (256, 0.1f), k (256, 0.0f);
    float* ins[3] = { a.data(), b.data(), k.data() };
    float* outs[2] = { a.data(), b.data() };
    for (auto _ : state)
    {
        unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
        unit->processReplacing (ins, outs, 256);
        benchmark::DoNotOptimize (a[0]);
    }
}

const bool registered = []
{
    for (int type = 0; type <= 10; ++type)
        peerbench::registerUnit (kNames[type], [type] { return createDelayModel (type, nullptr); }, 3);
    peerbench::registerPeer ("Vintage Delay", kVintage);
    peerbench::registerPeer ("Reverse Delay", kReverse);
    peerbench::registerPeer ("stereo duck delay", kDuck);
    peerbench::registerPeer ("gx echo stereo", "http://guitarix.sourceforge.net/plugins/gx_echo_stereo#_echo_stereo");
    peerbench::registerPeer ("gx delay stereo", "http://guitarix.sourceforge.net/plugins/gx_delay_stereo#_delay_stereo");
    benchmark::RegisterBenchmark ("reset/eager clear of 2 MB", eagerClear)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("reset/eager clear of 2 MB, cold", eagerClearCold)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("reset/lazy reset and one block", lazyResetAndBlock)->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
