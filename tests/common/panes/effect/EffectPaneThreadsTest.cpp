#include "EffectPaneFixture.h"
#include "tests/common/panes/EngineNoticeChurn.h"

#include "common/library/CPKFXData.h"
#include "common/panes/effect/CPKFXAmpSelectPane.h"
#include "common/panes/effect/CPKFXCabiSelectPane.h"
#include "common/panes/effect/CPKFXEffectSelectPane.h"

#include <atomic>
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
    // The panes follow a bounded run of flips first. The message queue is taken until it is empty,
    // and every flip queues a refresh again once the last one has started; a thread flipping
    // without pause outran the refreshes under ThreadSanitizer, and the pump beside it never
    // returned (for minutes, until the thread happened to fall behind).
    std::atomic<bool> followed { false }, stop { false };
    std::thread flipper ([&] {
        for (int i = 0; ! stop; ++i)
        {
            if (i == 500)
                followed.wait (false);
            engine->setModuleBypassed (2, false), engine->setModuleActive (2, false);
        }
    });
    pump (20);
    followed = true;
    followed.notify_one();
    main.reset();
    stop = true;
    flipper.join();
    pump();
}

// Model-name strips made and dropped while another thread flips a bypass: each is in the engine's
// list only while whole.
TEST_F (EffectPanes, ModelNameStripsComeAndGoWhileAnotherThreadNotifies)
{
    struct Strips
    {
        CPKFXAmpSelectPane amp;
        CPKFXCabiSelectPane cabinet;
        CPKFXEffectSelectPane effect;
    };
    churnListenersWhileNotifying (
        *engine, [this] { engine->setModuleBypassed (2, false), engine->setModuleActive (2, false); }, 3,
        [] { return std::make_unique<Strips>(); });
    pump();
}
