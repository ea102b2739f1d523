// The effect section's costs that recur while the program runs: the tuner pane and the tuner's module
// button following the tuner manager's notices, and both racks re-reading the engine after a program
// is applied.

#include "bench/common/panes/EffectBenchProgram.h"
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/engine/CPKTunerManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKFXData.h"
#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"
#include "common/panes/effect/CPKFXBodyPane.h"
#include "common/panes/effect/CPKFXEffectBodyPane.h"
#include "common/panes/effect/CPKFXTunerModule.h"
#include "common/panes/effect/CPKFXTunerPane.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include "bench/common/panes/PaneBenchProgram.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using effectbench::Program;

// A needle that sweeps across the whole meter and back, as a slowly drifting string does.
float needleAt (int step) { return -50.0f + (float) ((step * 7) % 201) * 0.5f; }

// One notice as the tuner manager sends it every 20 ms (50 a second); with `repaint`, both drawn
// whole into an image afterwards (the window draws only what changed: an upper bound).
void BM_CPKFXTunerPane_CentsNotice (benchmark::State& state)
{
    const bool repaintWhole = state.range (0) != 0;
    Program program;
    auto* tuner = CPKTunerManager::instance();
    CPKFXTunerPane pane;
    CPKFXTunerModule button (true);
    button.setSize (120, 80);
    tuner->hasPitch = true;
    juce::Image canvas (juce::Image::ARGB, 812, 98, true);
    int step = 0;
    for (auto _ : state)
    {
        const float previous = tuner->cents;
        tuner->cents = needleAt (step++);
        pane.centsChanged (tuner, tuner->cents, previous);
        button.centsChanged (tuner, tuner->cents, previous);
        if (repaintWhole)
        {
            juce::Graphics g (canvas);
            pane.paintEntireComponent (g, false);
            button.paintEntireComponent (g, false);
        }
    }
    // Share of one core at 50 notices a second, in percent: seconds per notice times 5000.
    state.counters["core_percent_at_50_per_s"] =
        benchmark::Counter (1.0 / 5000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_CPKFXTunerPane_CentsNotice)->ArgName ("repaint")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// After a program apply: the body pane's full refresh of both racks, with their next paint.
void BM_CPKFXBodyPane_RefreshAfterApply (benchmark::State& state)
{
    Program program;
    auto* engine = CPKEffectManager::instance();
    engine->setSelectedModule (8, false);
    CPKFXBodyPane body;
    body.setBounds (0, 0, 812, 368);
    auto* item = engine->captureGuitarProgram (false);
    juce::Image canvas (juce::Image::RGB, 812, 368, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        engine->applyGuitarProgram (item, true);
        state.ResumeTiming();
        body.getAmpCabiBodyPane()->refresh();
        body.getEffectBodyPane()->refresh();
        juce::Graphics g (canvas);
        body.paintEntireComponent (g, false);
    }
    item->release();
}
BENCHMARK (BM_CPKFXBodyPane_RefreshAfterApply)->Unit (benchmark::kMillisecond);
} // namespace
