#include "EffectPaneFixture.h"

#include "common/library/CPKFXData.h"
#include "common/panes/effect/CPKFXAmpSelectPane.h"
#include "common/panes/effect/CPKFXCabiSelectPane.h"
#include "common/panes/effect/CPKFXEffectSelectPane.h"

#include <atomic>
#include <chrono>
#include <thread>

// A thread that switches programs and flips a bypass while the panes follow: the panes only post
// from it, and going away waits for a notice in flight. Run under the sanitizer presets.
TEST_F (EffectPanes, ProgramsAndBypassFromAnotherThreadWhileThePanesFollow)
{
    buildMainPane();
    select (8);
    auto* program = engine->captureGuitarProgram (false);
    ASSERT_NE (program, nullptr);
    std::atomic<bool> done { false };
    std::thread changer ([&] {
        for (int i = 0; i < 10000; ++i)
        {
            if (i % 100 == 0)
                engine->applyGuitarProgram (program, true);
            if (i % 2 == 0)
                engine->setModuleBypassed (1, false);
            else
                engine->setModuleActive (1, false);
        }
        done = true;
    });
    while (! done)
        pump (5);
    changer.join();
    pump();
    program->release();
    // The last state shows once the queue is drained.
    EXPECT_FALSE (engine->isModuleBypassed (1));
    // Panes go while another thread still notifies: removal waits for the notice in flight.
    std::atomic<bool> stop { false };
    std::thread flipper ([&] {
        for (int i = 0; ! stop; ++i)
            engine->setModuleBypassed (2, false), engine->setModuleActive (2, false);
    });
    pump (20);
    main.reset();
    stop = true;
    flipper.join();
    pump();
}

// Model-name strips made and dropped while another thread flips a bypass: every notice, handled or
// not, is a virtual call on each listed strip. Each strip is in the engine's list only while whole,
// so the sanitizer sees no notice on a half-built or half-destroyed one, and none is left behind.
TEST_F (EffectPanes, ModelNameStripsComeAndGoWhileAnotherThreadNotifies)
{
    struct Counter : CPKEffectListener
    {
        std::atomic<long> notices { 0 };
        void moduleBypassed (CPKEffectManager*, int) override { ++notices; }
        void moduleActivated (CPKEffectManager*, int) override { ++notices; }
    } counter;
    engine->addListener (&counter);
    const auto listenersBefore = engine->getNumListeners();
    std::atomic<bool> stop { false };
    std::thread flipper ([&] {
        while (! stop.load())
            engine->setModuleBypassed (2, false), engine->setModuleActive (2, false);
    });
    for (int wait = 0; wait < 2000 && counter.notices.load() == 0; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    for (int round = 0; round < 200; ++round)
    {
        CPKFXAmpSelectPane amp;
        CPKFXCabiSelectPane cabinet;
        CPKFXEffectSelectPane effect;
        EXPECT_EQ (engine->getNumListeners(), listenersBefore + 3);
    }
    stop = true;
    flipper.join();
    pump();
    EXPECT_EQ (engine->getNumListeners(), listenersBefore);
    EXPECT_GT (counter.notices.load(), 0);
    engine->removeListener (&counter);
}
