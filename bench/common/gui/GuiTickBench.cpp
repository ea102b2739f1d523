// One GUI tick of the full main window: what the 20 ms timer costs the message thread, and whether
// the tick allocates. Needs a display (run under Xvfb).
#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/shell/CPKShellPanes.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>

// Last: it replaces operator new and delete for everything above.
#include "bench/common/gui/GuiBenchSupport.h"


using guibench::allocations;
using guibench::counting;

static void BM_GuiTickOfTheMainWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // As in the program: Xlib errors of a server without window manager pass.
    juce::Desktop::getInstance();
    guibench::letXErrorsPass();
    CMBXResource::getInstance();
    auto* prefs = CPKPreferences::getInstance();
    prefs->setSavingEnabled (false);
    prefs->load();
    CPKGuidManager::getInstance();
    CPKEffectManager::getInstance();
    CPKAudioProcessor::getInstance();
    CPKAudioPlayerManager::getInstance();
    auto* manager = CPKGuiManager::getInstance();
    manager->stopTicking();
    CPKGuiManager::hooks().hasMainWindow = [] { return true; };
    installFloatingWindowPanes (CPKGuiManager::hooks());
    CPKCommandManager::getInstance();
    {
        CPKMainWindow window;
        window.setVisible (true);
        for (int i = 0; i < 20; ++i) // floating windows created, layout settled
            manager->tick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        long ticks = 0;
        allocations = 0;
        for (auto _ : state)
        {
            counting = true;
            manager->tick();
            counting = false;
            ++ticks;
        }
        state.counters["allocations_per_tick"] = benchmark::Counter ((double) allocations.load() / (double) std::max (1L, ticks));
        state.counters["seconds_per_tick"] = benchmark::Counter ((double) ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    CPKCommandManager::releaseInstance();
    CPKGuiManager::releaseInstance();
    CPKGuiManager::hooks() = {};
    CPKAudioPlayerManager::releaseInstance();
    CPKAudioProcessor::releaseInstance();
    CPKEffectManager::releaseInstance();
    CPKGuidManager::releaseInstance();
    CPKPreferences::releaseInstance();
    CMBXResource::releaseInstance();
}
BENCHMARK (BM_GuiTickOfTheMainWindow)->Unit (benchmark::kMicrosecond);
