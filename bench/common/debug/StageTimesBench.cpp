// The whole processor block (engine stages included) with the CPU table's counting off and on,
// and the two interleaved in one run for their ratio. Allocations inside the timed loops are
// counted: the audio thread must make none either way.
#include "bench/common/ProcessorRig.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/engine/CPKStageTimes.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// The counting operator new hands out malloc's memory, which the matching delete frees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
std::atomic<bool> countingAllocations { false };
std::atomic<long> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
// The program's block with the chain's take-over settled before anything is timed.
struct Rig : ProcessorRig
{
    explicit Rig (int f) : ProcessorRig (f, true, 50) {}
    ~Rig() { CPKStageTimes::shared().enabled = false; }
};

void measure (benchmark::State& state, bool on)
{
    Rig rig ((int) state.range (0));
    CPKStageTimes::shared().enabled = on;
    allocations = 0;
    countingAllocations = true;
    for (auto _ : state)
        rig.run();
    countingAllocations = false;
    state.SetItemsProcessed (state.iterations() * rig.frames);
    state.counters["allocations"] = (double) allocations.load();
}

void BM_ProcessorBlock_CountingOff (benchmark::State& state) { measure (state, false); }
void BM_ProcessorBlock_CountingOn (benchmark::State& state) { measure (state, true); }

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

// Rounds of 16 blocks off, then 16 on, so that both meet the same machine; the ratio is on / off
// in this thread's CPU time (the machine is shared: wall time would count other programs).
void BM_ProcessorBlock_CountingRatio (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    double off = 0.0, on = 0.0;
    allocations = 0;
    countingAllocations = true;
    for (auto _ : state)
    {
        for (bool counting : { false, true })
        {
            CPKStageTimes::shared().enabled = counting;
            const double start = threadCpuSeconds();
            for (int k = 0; k < 16; ++k)
                rig.run();
            (counting ? on : off) += threadCpuSeconds() - start;
        }
    }
    countingAllocations = false;
    CPKStageTimes::shared().enabled = false;
    state.counters["ratio_on_off"] = on / off;
    state.counters["allocations"] = (double) allocations.load();
}
} // namespace

BENCHMARK (BM_ProcessorBlock_CountingOff)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_ProcessorBlock_CountingOn)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_ProcessorBlock_CountingRatio)->ArgName ("frames")->Arg (256)->Iterations (2000);
