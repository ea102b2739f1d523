/*
 * Runs the engine's audio stages on small blocks and checks three things: the output stays finite
 * and carries sound, a block allocates no memory even straight after control-side changes, and
 * edits from a second thread leave both the samples and the module order intact. Allocations are
 * counted by replacing the global operator new for the whole test program; the replacements add to
 * the counter only while the calling thread has raised its own flag through a guard object. The
 * fixture sets sample rate and block size, then prepares the effects, before a block is run.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>

using namespace enginetest;

// Counts allocations made by a thread while it is marked; the audio stages must make none.
namespace
{
// Kept per thread so that allocations on other threads during a marked block are not held against
// the audio stages.
thread_local bool countingThisThread = false;
std::atomic<long> allocationsSeen { 0 };

struct CountAllocations
{
    // Guards do not nest: the end of an inner one clears the flag instead of restoring it.
    CountAllocations() { countingThisThread = true; }
    ~CountAllocations() { countingThisThread = false; }
};
} // namespace

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new (std::size_t size)
{
    if (countingThisThread)
        allocationsSeen.fetch_add (1);
    // malloc may answer a size of 0 with null, which would look like a failure here, so one byte
    // is asked for.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size)
{
    // Forwards to the single form, so an array allocation is counted once.
    return operator new (size);
}
// The nothrow forms too: units allocate their hand-over masks with them, and a sanitizer's own
// nothrow new paired with the free below would be a mismatch.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingThisThread)
        allocationsSeen.fetch_add (1);
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

namespace
{
class EngineRealtime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (engine.program(), nullptr);
        engine.setSampleRateAllEffects (44100.0);
        engine.setBlockSizeAllEffects (256);
        engine.prepareAllEffects();
    }
    Resources resources;
    TestEngine engine;
};

// False at the first NaN or infinity; an empty vector passes.
bool allFinite (const std::vector<float>& v)
{
    for (float x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}
} // namespace

TEST_F (EngineRealtime, TheDefaultProgramRunsThroughEveryStage)
{
    ProcessorBlock block (256);
    double energy = 0.0;
    for (int i = 0; i < 40; ++i)
    {
        block.run (engine);
        ASSERT_TRUE (allFinite (block.deviceOut0));
        ASSERT_TRUE (allFinite (block.deviceOut1));
        for (float x : block.deviceOut0)
            energy += x * x;
    }
    EXPECT_EQ (engine.getPendingChainUpdates(), 0);
    EXPECT_TRUE (engine.isEffectActive (0, 3)) << "the template's amp is in the chain";
    EXPECT_GT (energy, 0.0) << "the guitar reaches the output";
    EXPECT_FALSE (engine.isProcessing());
}

TEST_F (EngineRealtime, StagesAndTakeoversAllocateNothing)
{
    ProcessorBlock block (256);
    // Four blocks run unmarked first, so start-up work is over before counting begins.
    for (int i = 0; i < 4; ++i)
        block.run (engine);

    allocationsSeen = 0;
    for (int i = 0; i < 50; ++i)
    {
        // Control-side changes between blocks, so that takeovers and resets run on this thread too.
        if (i % 5 == 0)
            engine.setModuleBypassed (3, false);
        if (i % 5 == 2)
            engine.setModuleActive (3, false);
        // Over 50 rounds i / 7 runs from 0 to 7, so models 0 to 7 of module 3 are taken in turn.
        if (i % 7 == 0)
            engine.selectModel ((i / 7) % 19, 3, true, false, false, false, false);
        if (i % 11 == 0)
        {
            int a, b;
            engine.moveModuleToPosition (5, (i / 11) % 9, &a, &b, true, false);
        }
        // Parameter changes and resets, so that the units' hand-over runs on this thread too.
        for (int m = 0; m < 9; ++m)
            engine.setParameterValue (0, i % 3, engine.getParameterMax (0, i % 3, m, -1) * (i % 4) / 3.0, m, false);
        if (i % 3 == 1)
            engine.resetModelUnit (4, -1);
        // Raised only after the control-side changes, which are free to allocate; it ends with the
        // round, so just the block is counted.
        CountAllocations guard;
        block.run (engine);
    }
    EXPECT_EQ (allocationsSeen.load(), 0);
    // The guard itself works.
    {
        // Without this check a count of 0 could also mean that the replaced operator new was never
        // reached. Only new counts, so the pair gives exactly 1.
        CountAllocations guard;
        void* p = ::operator new (16); // a direct call, which the compiler may not leave out
        ::operator delete (p);
    }
    EXPECT_EQ (allocationsSeen.load(), 1);
}

TEST_F (EngineRealtime, ChainChangesFromAnotherThreadWhileBlocksRun)
{
    // A value that atof reads as 0 ends the loop before its first edit, and the check on changes
    // then fails.
    const double seconds = std::getenv ("PLEKTRA_STRESS_SECONDS") != nullptr
                               ? std::atof (std::getenv ("PLEKTRA_STRESS_SECONDS"))
                               : 10.0;
    std::atomic<bool> stop { false };
    std::atomic<bool> badOutput { false };
    std::atomic<long> blocks { 0 };
    std::thread audio (
        [&]
        {
            ProcessorBlock block (128);
            while (! stop.load())
            {
                block.run (engine);
                // Only a flag is set here; the test thread checks it after the join.
                if (! allFinite (block.deviceOut0) || ! allFinite (block.deviceOut1))
                    badOutput = true;
                blocks.fetch_add (1);
            }
        });

    // The fixed seed repeats the sequence of edits, but their number and how they fall between
    // blocks vary from run to run.
    std::mt19937 rng (1234);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    long changes = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        const int module = std::uniform_int_distribution<int> (0, 8) (rng);
        switch (std::uniform_int_distribution<int> (0, 5) (rng))
        {
            // The model is drawn from 0 to 18 whatever the module, so numbers beyond a module's
            // own models are asked for too.
            case 0: engine.selectModel (std::uniform_int_distribution<int> (0, 18) (rng), module, true, true, false, true, true); break;
            case 1:
            {
                int a, b;
                engine.moveModuleToPosition (module, std::uniform_int_distribution<int> (0, 8) (rng), &a, &b, true, true);
                break;
            }
            case 2: engine.setModuleBypassed (module, false); break;
            case 3: engine.setModuleActive (module, false); break;
            case 4: engine.connectModule (module, false); break;
            case 5: engine.disconnectModule (module, false); break;
        }
        ++changes;
        if (changes % 64 == 0)
            std::this_thread::yield();
    }
    // Must come before the join, or the audio loop would never end.
    stop = true;
    audio.join();
    EXPECT_FALSE (badOutput.load());
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (changes, 0);
    // The order is still the nine modules once each.
    std::array<bool, 9> seen {};
    for (int m : engine.state().order)
        seen[static_cast<size_t> (m)] = true;
    for (bool s : seen)
        EXPECT_TRUE (s);
}
