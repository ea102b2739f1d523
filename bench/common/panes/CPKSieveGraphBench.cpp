// The Sieve graph: one refresh of its geometry (curve, rows, balls) and one drag event on the real
// engine (the parameter write, its notices, the refresh and the repaint of the graph with its balls
// and label, drawn into an image as the window would). Needs a display (run under Xvfb).
#include "bench/common/gui/GuiBenchXErrors.h"
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/sieve/CPKSieveGraph.h"
#include "common/panes/sieve/CPKSieveGraphShape.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>


static void BM_SieveGraphRefresh (benchmark::State& state)
{
    CPKSieveGraphShape shape;
    CPKSieveGraphShape::Input in;
    in.extraction = true;
    int k = 0;
    for (auto _ : state)
    {
        // A drag moves direction, width and gain a little at every event; every area type in turn.
        in.areaType = (k / 64) % 6;
        in.normalisedDirection = 0.3f + 0.001f * (float) (k % 64);
        in.normalisedWidth = 0.2f + 0.002f * (float) (k % 64);
        in.gain = 0.8f + 0.01f * (float) (k % 64);
        shape.build (in);
        benchmark::DoNotOptimize (shape.rowLeft.data());
        ++k;
    }
}
BENCHMARK (BM_SieveGraphRefresh)->Unit (benchmark::kMicrosecond);

static void BM_SieveGraphDragEvent (benchmark::State& state)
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
    engine->loadSieveProgramTemplate (true);
    CPKImageManager::getInstance();
    CPKFontManager::getInstance();
    CPKGuiManager::getInstance()->stopTicking();
    {
        CPKSieveGraph graph;
        juce::Image canvas (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        long events = 0;
        int x = 0, dx = 1, y = 0;
        for (auto _ : state)
        {
            // Back and forth across the picture, diagonally, as a hand drags.
            x += dx;
            if (x > 150 || x < -150)
                dx = -dx;
            y = (y + 1) % 40;
            const auto now = juce::Time::getCurrentTime();
            const juce::MouseEvent e (source, { (float) x, (float) y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &graph, &graph, now,
                                      { 0.0f, 0.0f }, now, 1, true);
            graph.mouseDrag (e);
            {
                juce::Graphics g (canvas);
                graph.paintEntireComponent (g, false);
            }
            ++events;
        }
        graph.mouseUp (juce::MouseEvent (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &graph, &graph, juce::Time::getCurrentTime(),
                                          {}, juce::Time::getCurrentTime(), 1, true));
        state.counters["seconds_per_event"] = benchmark::Counter ((double) events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    CPKGuiManager::releaseInstance();
    CPKFontManager::releaseInstance();
    CPKImageManager::releaseInstance();
    CPKEffectManager::releaseInstance();
    CPKGuidManager::releaseInstance();
    CPKPreferences::releaseInstance();
    CMBXResource::releaseInstance();
}
BENCHMARK (BM_SieveGraphDragEvent)->Unit (benchmark::kMicrosecond);
