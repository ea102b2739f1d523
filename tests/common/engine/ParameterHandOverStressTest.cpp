#include "EngineTestSupport.h"

#include "common/effecttables/CPKEffectManagerTables.h"
#include "effects/framework/CNQFXVst.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace enginetest;

// Parameter changes from the engine's threads while the audio thread runs blocks: every unit takes
// them whole at the start of a block, so the sanitizer sees no race and the output stays finite.

namespace
{
bool allSamplesFinite (const std::vector<float>& v)
{
    for (float x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

class ParameterHandOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (engine.program(), nullptr);
        engine.setSampleRateAllEffects (44100.0);
        engine.setBlockSizeAllEffects (128);
        engine.prepareAllEffects();
        for (int m = 0; m < 9; ++m)
            engine.connectModule (m, true);
    }

    // Runs blocks on their own thread until stop() is called.
    void startAudio()
    {
        audio = std::thread (
            [this]
            {
                ProcessorBlock block (128);
                while (! stopping.load())
                {
                    block.run (engine);
                    if (! allSamplesFinite (block.deviceOut0) || ! allSamplesFinite (block.deviceOut1))
                        badOutput = true;
                    blocks.fetch_add (1);
                }
            });
        while (blocks.load() < 2)
            std::this_thread::yield();
    }
    void stopAudio()
    {
        stopping = true;
        audio.join();
    }

    // Every parameter of the module's current unit through its range: both ends, the middle and a
    // value in between, so that every filter is redesigned while its block routine runs.
    void sweepModule (int module)
    {
        const int count = engine.getNumParameters (0, module, -1);
        for (int p = 0; p < count; ++p)
        {
            const double lo = engine.getParameterMin (0, p, module, -1);
            const double hi = engine.getParameterMax (0, p, module, -1);
            for (double t : { 0.0, 1.0, 0.5, 0.137, 0.0 })
                engine.setParameterValue (0, p, lo + (hi - lo) * t, module, false);
            ++changes;
        }
    }

    Resources resources;
    TestEngine engine;
    std::thread audio;
    std::atomic<bool> stopping { false };
    std::atomic<bool> badOutput { false };
    std::atomic<long> blocks { 0 };
    long changes = 0;
};
} // namespace

TEST_F (ParameterHandOver, EveryParameterOfEveryModelSweptWhileBlocksRun)
{
    startAudio();
    for (int module = 0; module < 9; ++module)
    {
        const int models = TestEngine::getModelCountOf (module);
        for (int model = 0; model < std::max (models, 1); ++model)
        {
            SCOPED_TRACE (testing::Message() << "module " << module << " model " << model);
            if (models > 0)
                engine.selectModel (model, module, true, false, false, false, false);
            // Let the takeover run the new unit before its parameters move.
            const long seen = blocks.load();
            while (blocks.load() < seen + 2)
                std::this_thread::yield();
            sweepModule (module);
            engine.resetModelUnit (module, -1);
        }
    }
    stopAudio();
    EXPECT_FALSE (badOutput.load());
    EXPECT_GT (changes, 0);
}

TEST_F (ParameterHandOver, ExpressionPedalSweptWhileBlocksRun)
{
    startAudio();
    for (int module = 0; module < 9; ++module)
    {
        const int count = engine.getNumParameters (0, module, -1);
        for (int p = 0; p < count; ++p)
        {
            if (! engine.isParameterPedalAssignable (0, p, module))
                continue;
            engine.setExpPedalTarget (module, p, -1, true);
            for (int position = 0; position <= 127; position += 3)
                engine.applyExpPedalPosition (position);
            for (int position = 127; position >= 0; position -= 7)
                engine.applyExpPedalPosition (position);
            ++changes;
        }
    }
    stopAudio();
    EXPECT_FALSE (badOutput.load());
    EXPECT_GT (changes, 0) << "some parameter takes the pedal";
}

TEST_F (ParameterHandOver, ClickCountInAndMixersSweptWhileBlocksRun)
{
    // The units outside the chain: the click track, the count-in (armed, so that it runs) and both
    // mixers, each parameter through its range while their blocks run, meters read alongside.
    using Tables = CPKEffectTables;
    for (int kind : { Tables::kindMetronome, Tables::kindCountIn, Tables::kindMixer2, Tables::kindMixer5 })
        ASSERT_NE (engine.getEffect (kind, -1, -1), nullptr) << "kind " << kind;
    engine.setCountInArmed (true);
    startAudio();
    for (int round = 0; round < 4; ++round)
    {
        engine.setCountInArmed (round % 2 == 0);
        for (int kind : { Tables::kindMetronome, Tables::kindCountIn, Tables::kindMixer2, Tables::kindMixer5 })
        {
            SCOPED_TRACE (testing::Message() << "kind " << kind << " round " << round);
            const int count = engine.getNumParameters (kind, -1, -1);
            EXPECT_GT (count, 0);
            for (int p = 0; p < count; ++p)
            {
                const double lo = engine.getParameterMin (kind, p, -1, -1);
                const double hi = engine.getParameterMax (kind, p, -1, -1);
                for (double t : { 0.0, 1.0, 0.5, 0.137, 1.0 })
                {
                    engine.setParameterValue (kind, p, lo + (hi - lo) * t, -1, false);
                    const float meter = engine.getMeterValue (kind, p % 4, -1);
                    if (! std::isfinite (meter))
                        badOutput = true;
                }
                ++changes;
            }
        }
        // Some blocks with every unit at its far settings (the click running, full volumes).
        const long seen = blocks.load();
        while (blocks.load() < seen + 4)
            std::this_thread::yield();
    }
    stopAudio();
    EXPECT_FALSE (badOutput.load());
    EXPECT_GT (changes, 0);
}

TEST_F (ParameterHandOver, AudioThreadNeverWaitsForAUnitThatIsBeingChanged)
{
    // The amp in the chain, with its writer lock held by the control side as a long change would.
    auto* amp = dynamic_cast<CNQFXVst*> (engine.modelUnit (3, engine.state().modules[3].model));
    ASSERT_NE (amp, nullptr);
    ProcessorBlock block (128);
    for (int i = 0; i < 4; ++i)
        block.run (engine);
    ASSERT_TRUE (engine.isEffectActive (0, 3));

    std::atomic<bool> done { false };
    {
        // The control side holds the unit's writer lock on its own thread, as a long change would.
        // (Held here, the engine's lock taken under it would invert the engine's order, and the
        // unit's try-lock would be made by the lock's own owner.)
        std::atomic<bool> held { false }, release { false };
        std::thread control (
            [&]
            {
                std::lock_guard<std::mutex> guard (amp->writerLock());
                held = true;
                while (! release.load())
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            });
        while (! held.load())
            std::this_thread::yield();
        // A reset parked for the audio thread, and the model chosen again while its unit runs.
        engine.resetModelUnit (3, -1);
        std::thread audioThread (
            [&]
            {
                ProcessorBlock b (128);
                for (int i = 0; i < 8; ++i)
                    b.run (engine);
                done = true;
            });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! done.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        EXPECT_TRUE (done.load()) << "the audio thread waited for the unit's lock";
        if (! done.load())
            std::abort(); // the thread would never finish while the lock is held
        audioThread.join();
        release = true;
        control.join();
    }
    // The reset is done once the lock is free again.
    block.run (engine);
    EXPECT_TRUE (allSamplesFinite (block.deviceOut0));
}
