// One GUI tick of the floating pedal-settings window while the expression pedal moves at 100 Hz
// (two moves between two 20 ms ticks): what the tick costs the message thread, as a share of one
// core, and whether it allocates. Needs a display (run under Xvfb).
#include "bench/common/panes/PaneBenchProgram.h"
#include "common/panes/pedal/CPKExpPedalMeter.h"
#include "common/panes/pedal/CPKPedalSettingsPane.h"

#include <benchmark/benchmark.h>

// Last: it replaces operator new and delete for everything above.
#include "bench/common/gui/GuiBenchSupport.h"

using guibench::allocations;
using guibench::counting;

static void BM_PedalSettingsTickPedalAt100Hz (benchmark::State& state)
{
    PaneBenchProgram program;
    juce::Desktop::getInstance();
    guibench::letXErrorsPass();
    auto* engine = CPKEffectManager::getInstance();
    auto* manager = CPKGuiManager::getInstance();
    {
        engine->setExpPedalTarget (2, 0, -1, true);
        CPKPedalSettingsPane pane;
        pane.addToDesktop (0);
        pane.setVisible (true);
        for (int i = 0; i < 10; ++i)
            manager->tick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        long ticks = 0, moves = 0, lagging = 0;
        allocations = 0;
        auto* meter = dynamic_cast<CPKExpPedalMeter*> (pane.findChild ("ExpPedalMeter"));
        for (auto _ : state)
        {
            state.PauseTiming();
            // What the device's events do once they reach the message thread.
            for (int k = 0; k < 2; ++k)
                engine->applyExpPedalPosition ((int) (moves++ * 7 % 128));
            state.ResumeTiming();
            counting = true;
            manager->tick();
            counting = false;
            ++ticks;
            if (meter->getBarCount() != CPKExpPedalMeter::barCountFor (engine->getExpPedalTargetPosition()))
                ++lagging;
        }
        state.counters["allocations_per_tick"] = benchmark::Counter ((double) allocations.load() / (double) std::max (1L, ticks));
        state.counters["ticks_meter_behind"] = benchmark::Counter ((double) lagging);
        state.counters["seconds_per_tick"] = benchmark::Counter ((double) ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}
BENCHMARK (BM_PedalSettingsTickPedalAt100Hz)->Unit (benchmark::kMicrosecond);
