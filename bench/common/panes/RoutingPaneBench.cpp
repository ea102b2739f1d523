// The routing view's work on the message thread while the user edits the chain: the relayout after
// an order notice (nine buttons, their labels and the frame handed to the animator) and one drag
// move that reorders the chain through the engine.

#include "bench/common/gui/GuiBenchXErrors.h"
#include "bench/common/panes/EffectBenchProgram.h"
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/engine/CPKTunerManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/effect/CPKFXBodyPane.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/panes/effect/CPKFXRoutingPane.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using effectbench::Program;

// Every module connected, so that all nine move: the Tuner goes from first to last and back, which
// shifts every other slot.
void BM_CPKFXRoutingPane_RelayoutNineMoves (benchmark::State& state)
{
    guibench::letXErrorsPass();
    Program program;
    auto* engine = CPKEffectManager::instance();
    for (int m = 0; m < 9; ++m)
        engine->connectModule (m, false);
    CPKFXBodyPane body;
    auto& routing = *body.getRoutingPane();
    int moves = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        engine->moveModuleToPosition (0, (moves++ % 2) == 0 ? 8 : 0, nullptr, nullptr, true, false);
        state.ResumeTiming();
        routing.relayout();
    }
    routing.getAnimator().cancelAllAnimations (false);
}
BENCHMARK (BM_CPKFXRoutingPane_RelayoutNineMoves)->Unit (benchmark::kMicrosecond);

// Delay dragged to and fro over Reverb's slot: each move reorders the chain (engine, edit check,
// notices) and tests the height.
void BM_CPKFXRoutingPane_DragMoveReorders (benchmark::State& state)
{
    guibench::letXErrorsPass();
    Program program;
    CPKFXBodyPane body;
    auto& routing = *body.getRoutingPane();
    auto* delay = routing.getModuleButton (7);
    const auto reverb = routing.getSlotBounds()[8];
    const int y = routing.getHeight() - 20;
    routing.dragEnter (delay, { reverb.getX() - 5, y });
    int step = 0;
    long reorders = 0;
    for (auto _ : state)
    {
        // Alternately rightwards and leftwards over the same slot: every move swaps the two.
        const int x = reverb.getX() + ((step++ % 2) == 0 ? 20 : 10);
        const int before = routing.getLastReorderTo();
        routing.dragMove (delay, { x, y });
        reorders += routing.getLastReorderTo() != before ? 1 : 0;
    }
    state.counters["reorders_per_move"] = benchmark::Counter ((double) reorders / (double) juce::jmax (1, step));
    routing.dragExit (delay);
    routing.getAnimator().cancelAllAnimations (false);
}
BENCHMARK (BM_CPKFXRoutingPane_DragMoveReorders)->Unit (benchmark::kMicrosecond);
} // namespace
