// Knobs turned, taps and resets asked for on one thread while another runs blocks, for every model of
// the Modulation and Delay modules: the blocks stay finite and nothing waits on the audio side. Run
// under ThreadSanitizer (a -fsanitize=thread build of this test) this is the data-race check.
#include "effects/delay/DelayModelFactory.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace moddelaytest;

namespace
{
// seconds100 is the number of knob steps, not a time: each step ends in a 200 microsecond sleep,
// so 300 steps last at least 60 ms. The calling thread turns the knobs while a second thread runs
// the blocks, and the two share just the unit and the two atomics.
void turnKnobsWhileRunning (CNQFXVst& unit, int seconds100)
{
    std::atomic<bool> done { false };
    std::atomic<bool> finite { true };
    std::thread audio (
        [&]
        {
            std::vector<float> a (256), b (256), k (256);
            Noise noise (99u);
            long blocks = 0;
            // At least 50 blocks run even when the knob side finishes first. Relaxed order is
            // enough because the flag publishes no other data.
            while (! done.load (std::memory_order_relaxed) || blocks < 50)
            {
                for (int i = 0; i < 256; ++i)
                {
                    a[static_cast<std::size_t> (i)] = noise.next (0.5f);
                    b[static_cast<std::size_t> (i)] = noise.next (0.5f);
                    k[static_cast<std::size_t> (i)] = noise.next (0.5f);
                }
                float* ins[3] = { a.data(), b.data(), k.data() };
                // The outputs overwrite the first two input buffers, so the noise has to be drawn
                // afresh for each block.
                float* outs[2] = { a.data(), b.data() };
                unit.processReplacing (ins, outs, 256);
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (a[static_cast<std::size_t> (i)]) || ! std::isfinite (b[static_cast<std::size_t> (i)]))
                        finite.store (false);
                ++blocks;
            }
        });
    VstInt32 count = 0;
    unit.vendorSpecific (kSelectorCount, kCountAllParameters, &count, 0.0f);
    Noise pick (7u);
    for (int step = 0; step < seconds100; ++step)
    {
        // A draw of 0.25 with 10 parameters gives 0.75 * 10, index 7. The sum stays below 1, so
        // the index stays below count.
        const int index = static_cast<int> ((pick.next (0.5f) + 0.5f) * static_cast<float> (count));
        setValue (unit, index, (pick.next (0.5f) + 0.5f) * 200.0f - 20.0f);
        // Step 0 hits all three intervals; 300 steps make 18 resets, 8 default loads and 14 aux
        // requests.
        if (step % 17 == 0)
            unit.vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
        if (step % 41 == 0)
            unit.vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
        if (step % 23 == 0)
        {
            VstInt32 answer = 0;
            unit.vendorSpecific (kSelectorAuxValue, step % 2, &answer, 0.0f);
        }
        float meter = 0.0f;
        unit.vendorSpecific (kSelectorMeterValue, 1, &meter, 0.0f);
        char text[64];
        unit.vendorSpecific (kSelectorValueText, index, text, 0.0f);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    done.store (true);
    // Nothing between the thread's start and this join may return early, since destroying a
    // joinable std::thread ends the program.
    audio.join();
    EXPECT_TRUE (finite.load());
}
} // namespace

TEST (KnobTurning, EveryModulationModel)
{
    for (int type = 0; type <= 11; ++type)
    {
        SCOPED_TRACE (type);
        auto unit = createModulationModel (type, nullptr);
        turnKnobsWhileRunning (*unit, 300);
    }
}

TEST (KnobTurning, EveryDelayModel)
{
    for (int type = 0; type <= 10; ++type)
    {
        SCOPED_TRACE (type);
        auto unit = createDelayModel (type, nullptr);
        turnKnobsWhileRunning (*unit, 300);
    }
}
