// One GUI tick of the side column while its peak lights move: what the 20 ms timer costs the message
// thread for the column, as a share of one core, and whether the tick allocates. Needs a display
// (run under Xvfb).
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/side/CPKSidePane.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"
#include "platform/vst/AudioEffectX.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Last: it replaces operator new and delete for everything above.
#include "bench/common/gui/GuiBenchSupport.h"

using guibench::allocations;
using guibench::counting;

static void BM_SideColumnGuiTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Desktop::getInstance();
    guibench::letXErrorsPass();
    CMBXResource::getInstance();
    auto* prefs = CPKPreferences::getInstance();
    prefs->setSavingEnabled (false);
    prefs->load();
    CPKGuidManager::getInstance();
    auto* engine = CPKEffectManager::getInstance();
    CPKImageManager::getInstance();
    CPKFontManager::getInstance();
    auto* manager = CPKGuiManager::getInstance();
    manager->stopTicking();
    {
        juce::Component host;
        host.setSize (970, 681);
        CPKSidePane side (681);
        host.addAndMakeVisible (side);
        side.setBounds (0, 0, 146, 681);
        host.addToDesktop (0);
        host.setVisible (true);

        // Music and guitar at levels that change every block, so the lights move on every tick.
        auto* mixer = engine->getEffect (8, -1, -1);
        constexpr int frames = 960; // 20 ms at 48 kHz
        mixer->setSampleRate (48000.0f);
        mixer->setBlockSize (frames);
        std::vector<std::vector<float>> in (10, std::vector<float> (frames)), out (4, std::vector<float> (frames));
        std::vector<float*> inputs, outputs;
        for (auto& c : in)
            inputs.push_back (c.data());
        for (auto& c : out)
            outputs.push_back (c.data());
        for (int i = 0; i < 10; ++i)
            manager->tick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        long ticks = 0, block = 0;
        allocations = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            const float peak = 0.1f + 0.9f * (float) (block++ % 10) / 9.0f;
            for (int i = 0; i < frames; ++i)
            {
                const float s = peak * std::sin (0.13f * (float) i);
                in[0][(size_t) i] = in[1][(size_t) i] = s;
                in[4][(size_t) i] = in[5][(size_t) i] = 0.5f * s;
            }
            mixer->processReplacing (inputs.data(), outputs.data(), frames);
            state.ResumeTiming();
            counting = true;
            manager->tick();
            counting = false;
            ++ticks;
        }
        state.counters["allocations_per_tick"] = benchmark::Counter ((double) allocations.load() / (double) std::max (1L, ticks));
        state.counters["seconds_per_tick"] = benchmark::Counter ((double) ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    CPKGuiManager::releaseInstance();
    CPKFontManager::releaseInstance();
    CPKImageManager::releaseInstance();
    CPKEffectManager::releaseInstance();
    CPKGuidManager::releaseInstance();
    CPKPreferences::releaseInstance();
    CMBXResource::releaseInstance();
}
BENCHMARK (BM_SideColumnGuiTick)->Unit (benchmark::kMicrosecond);
