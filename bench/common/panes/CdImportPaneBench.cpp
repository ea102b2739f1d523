// The CD importer window: one GUI tick while it waits with no disc (a share of one core at 50 ticks
// a second), and a ten-track disc ripped through the window against the import layer's headless rip
// of the same disc in the same run (a fake disc in a registered drive; no pauses in either). Needs a
// display (run under Xvfb).
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/import/CPKCDRipJob.h"
#include "common/panes/cdimport/CPKCDImporterPane.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"
#include "platform/cd/CdDrive.h"
#include "platform/cd/CdSource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

// Last: it replaces operator new and delete for everything above.
#include "bench/common/gui/GuiBenchSupport.h"

namespace
{
// Every benchmark here starts with one of these. The destructor's body runs before the members go,
// so the singletons are released while JUCE is still initialised. Declare a Shell before the pane
// or job that uses it, so that those are destroyed first.
struct Shell
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home = juce::File::createTempFile ("cdbench");
    CPKGuiManager* manager = nullptr;

    Shell()
    {
        // createTempFile only picks an unused name, so the folder still has to be made.
        home.createDirectory();
        // Set before the first singleton is created, so that whatever reads it from then on gets
        // the temporary folder.
        setenv ("PLEKTRA_HOME", home.getFullPathName().toRawUTF8(), 1);
        juce::Desktop::getInstance();
        guibench::letXErrorsPass();
        CMBXResource::getInstance();
        auto* prefs = CPKPreferences::getInstance();
        prefs->setSavingEnabled (false);
        prefs->load();
        CPKGuidManager::getInstance();
        CPKEffectManager::getInstance();
        CPKImageManager::getInstance();
        CPKFontManager::getInstance();
        CPKCommandManager::getInstance();
        manager = CPKGuiManager::getInstance();
        // From here on the ticks come from the benchmarks' own calls to tick(), which can then be
        // timed and counted one by one.
        manager->stopTicking();
    }
    ~Shell()
    {
        plektra::cd::CdDrive::clearRegisteredDrives();
        CPKCommandManager::releaseInstance();
        CPKGuiManager::releaseInstance();
        CPKFontManager::releaseInstance();
        CPKImageManager::releaseInstance();
        CPKEffectManager::releaseInstance();
        CPKGuidManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CMBXResource::releaseInstance();
        home.deleteRecursively();
    }
    // Runs the message loop for about this many milliseconds, so that timers and posted messages
    // are delivered on the calling thread.
    void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
};

void registerTenTrackDisc()
{
    std::vector<plektra::cd::FakeDisc::Track> tracks (10, { true, 1500 }); // 20 s each
    auto disc = std::make_shared<plektra::cd::FakeDisc> (tracks);
    // The lambda holds the shared pointer, so each opening gets the same disc, which stays alive
    // until ~Shell clears the registered drives.
    plektra::cd::CdDrive::registerDrive ("F: fake", [disc] { return disc; });
}
} // namespace

static void BM_CdImporterIdleTick (benchmark::State& state)
{
    Shell shell;
    {
        CPKCDImporterPane pane;
        pane.addToDesktop (0);
        pane.setVisible (true);
        // Ten ticks and a short message loop come before the counter is zeroed, which keeps the
        // window's first-time work out of the figures.
        for (int i = 0; i < 10; ++i)
            shell.manager->tick();
        shell.pump (50);
        long ticks = 0;
        guibench::allocations = 0;
        for (auto _ : state)
        {
            // Counting is on around the tick alone, so allocations of the benchmark loop itself
            // stay out.
            guibench::counting = true;
            shell.manager->tick();
            guibench::counting = false;
            ++ticks;
        }
        state.counters["allocations_per_tick"] = benchmark::Counter ((double) guibench::allocations.load() / (double) std::max (1L, ticks));
        // Rate and invert together give time divided by ticks: 1,000 ticks in 0.5 s read 0.0005 s,
        // which at 50 ticks a second is 2.5 percent of one core.
        state.counters["seconds_per_tick"] = benchmark::Counter ((double) ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}
BENCHMARK (BM_CdImporterIdleTick)->Unit (benchmark::kMicrosecond);

static void BM_CdRipHeadless (benchmark::State& state)
{
    Shell shell;
    registerTenTrackDisc();
    for (auto _ : state)
    {
        // The job works on this list, so the list is declared first and outlives it.
        CPKCDTrackList list;
        CPKCDRipJob job (list);
        job.pauseAfterTrackMs = 0;
        job.pauseAfterProgressMs = 0;
        // With no window to drive the list, its states are set by hand in the order of an import.
        // All of this stays outside the timed part.
        list.setImportState (CPKCDTrackList::ImportState::DiscReady);
        list.refreshTrackList();
        job.prepareRipping();
        list.setImportState (CPKCDTrackList::ImportState::Importing);
        const auto start = std::chrono::steady_clock::now();
        // Runs on this thread and returns when the rip is over, so no message loop adds to the
        // time.
        job.run ({});
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (BM_CdRipHeadless)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);

static void BM_CdRipThroughWindow (benchmark::State& state)
{
    Shell shell;
    registerTenTrackDisc();
    for (auto _ : state)
    {
        CPKCDImporterPane pane (20);
        pane.getRipJob().pauseAfterTrackMs = 0;
        pane.getRipJob().pauseAfterProgressMs = 0;
        // Finding the disc is not timed. The loop ends only at exactly ten rows, so this number
        // must match the tracks in registerTenTrackDisc.
        while (pane.getTrackList().getNumRows() != 10)
        {
            shell.manager->tick();
            shell.pump (10);
        }
        const auto start = std::chrono::steady_clock::now();
        pane.startImport();
        // Until the thread has run out (its progress window then closes on its next timer pass).
        while (pane.isRipRunning())
        {
            // The rip has its own thread while this one keeps the window alive. The end is noticed
            // only after a pump, which can add about 5 ms to the result.
            shell.manager->tick();
            shell.pump (5);
        }
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        // Untimed: lets the progress window close before the pane is destroyed.
        shell.pump (300);
    }
}
BENCHMARK (BM_CdRipThroughWindow)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
