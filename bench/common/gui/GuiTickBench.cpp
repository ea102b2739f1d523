// One GUI tick of the full main window: what the 20 ms timer costs the message thread, and whether
// the tick allocates. Needs a display (run under Xvfb).
#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKMainPane.h"
#include "common/gui/CPKMainWindow.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

static void BM_GuiTickOfTheMainWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // As in the program: Xlib errors of a server without window manager pass.
    juce::Desktop::getInstance();
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<int (* (*) (int (*) (void*, void*))) (void*, void*)> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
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
