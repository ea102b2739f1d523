#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// Time-stamp counts of the audio block, per processing stage, for the developer's CPU table.
//
// Threads: the table switches `enabled` from the message thread. The audio thread reads it once at
// the start of a block and keeps its answer in `measuringBlock`, which only the audio thread touches,
// so the engine's stages ask a plain flag. Counts go out through relaxed atomics with one writer
// (the audio thread); the table reads them, and it alone clears the maxima by exchanging them.
struct CPKStageTimes
{
    enum Row
    {
        pickup,
        hpf,
        emphasis,
        deEmphasis,
        tuner,
        pedal1,
        pedal2,
        amp,
        cabinet,
        noiseReduction,
        modulation,
        delay,
        reverb,
        programLevel,
        modules,
        metronome,
        echo,
        loudness,
        numStageRows,
        // The processor's block and the whole process call.
        block = numStageRows,
        callback,
        numRows
    };

    struct Figures
    {
        std::atomic<uint64_t> last { 0 };
        std::atomic<uint64_t> sum { 0 };
        std::atomic<uint64_t> max { 0 };
    };

    std::atomic<bool> enabled { false };
    // Blocks published since the start of the process.
    std::atomic<uint64_t> blocks { 0 };
    Figures rows[numRows];

    // [audio] The block being measured; set by the processor from `enabled`.
    bool measuringBlock = false;
    // [audio] Counts of the block in progress.
    uint64_t current[numRows] {};

    static CPKStageTimes& shared() noexcept { return sharedTimes; }

    static uint64_t now() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return static_cast<uint64_t> (std::chrono::steady_clock::now().time_since_epoch().count());
#endif
    }

    // [audio] Adds the counts since `start` to a row of the block in progress.
    void add (int row, uint64_t start) noexcept { current[row] += now() - start; }

    // [audio] Publishes the block's counts and starts the next one.
    void publish() noexcept
    {
        for (int r = 0; r < numRows; ++r)
        {
            const uint64_t v = current[r];
            current[r] = 0;
            auto& f = rows[r];
            f.last.store (v, std::memory_order_relaxed);
            f.sum.store (f.sum.load (std::memory_order_relaxed) + v, std::memory_order_relaxed);
            if (v > f.max.load (std::memory_order_relaxed))
                f.max.store (v, std::memory_order_relaxed);
        }
        blocks.store (blocks.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    static CPKStageTimes sharedTimes;
};

inline constinit CPKStageTimes CPKStageTimes::sharedTimes {};
