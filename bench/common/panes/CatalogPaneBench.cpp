// The model catalogs' costs: the refresh after a click (the engine's model change laid out again,
// against the GUI tick of 20 ms it must fit in), and building all eight catalogs at start-up with the
// skin pictures they decode, beside Python's PIL decoding the same PNG files in the same run.

#include "bench/common/panes/PaneBenchProgram.h"
#include "common/panes/catalog/CPKCatalogCell.h"
#include "common/panes/catalog/CPKCatalogPanes.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using Program = PaneBenchProgram;

std::vector<std::unique_ptr<CPKCatalogBasePane>> buildAll()
{
    std::vector<std::unique_ptr<CPKCatalogBasePane>> panes;
    panes.push_back (std::make_unique<CPKCatalogPedalPane> (0));
    panes.push_back (std::make_unique<CPKCatalogPedalPane> (1));
    panes.push_back (std::make_unique<CPKCatalogAmpPane>());
    panes.push_back (std::make_unique<CPKCatalogCabPane>());
    panes.push_back (std::make_unique<CPKCatalogCombiPane>());
    panes.push_back (std::make_unique<CPKCatalogModPane>());
    panes.push_back (std::make_unique<CPKCatalogDelayPane>());
    panes.push_back (std::make_unique<CPKCatalogReverbPane>());
    for (auto& pane : panes)
        pane->buildLayout();
    return panes;
}

// A click on a cell of a shown catalog and the refresh its model change asks for; with `paint`, the
// whole pane drawn into an image too (the window redraws only what changed: an upper bound). The
// combination catalog changes two models per click.
void BM_CPKCatalogBasePane_ClickRefresh (benchmark::State& state)
{
    Program program;
    const int kind = (int) state.range (0);
    const bool paintWhole = state.range (1) != 0;
    auto panes = buildAll();
    auto& pane = *panes[(size_t) kind];
    pane.setSize (970, 703);
    pane.setVisible (true);
    juce::Image canvas (juce::Image::ARGB, pane.getWidth(), pane.getHeight(), true);
    const int r0 = 0, c0 = 0, r1 = 1, c1 = 1;
    bool flip = false;
    for (auto _ : state)
    {
        flip = ! flip;
        const int r = flip ? r1 : r0, c = flip ? c1 : c0;
        pane.cellClicked (pane.getCell (r, c), r, c);
        pane.repaint();
        pane.resized();
        if (paintWhole)
        {
            juce::Graphics g (canvas);
            pane.paintEntireComponent (g, true);
        }
    }
    pane.setVisible (false);
    state.counters["share_of_tick"] = benchmark::Counter ((double) state.iterations() * 0.020, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The eight catalogs as the main pane builds them at start-up, every picture group they use decoded
// afresh.
void BM_CPKCatalogBasePane_BuildAllEight (benchmark::State& state)
{
    Program program;
    for (auto _ : state)
    {
        state.PauseTiming();
        CPKImageManager::releaseInstance();
        CPKImageManager::getInstance();
        state.ResumeTiming();
        auto panes = buildAll();
        benchmark::DoNotOptimize (panes.data());
        state.PauseTiming();
        panes.clear();
        state.ResumeTiming();
    }
    state.counters["decoded"] = CPKImageManager::instance()->getDecodeCount();
}

// PIL opens and fully decodes the PNGs of the same groups; the mean time per pass is reported as
// manual time.
void BM_PIL_DecodeCatalogGroups (benchmark::State& state)
{
    const juce::String script = "import sys, os, time\n"
                                "import xml.etree.ElementTree as ET\n"
                                "from PIL import Image\n"
                                "groups = {10, 11, 12, 14, 15, 16, 17, 19, 20, 21, 22, 24, 25, 26, 29, 33}\n"
                                "root = ET.parse(sys.argv[2]).getroot()\n"
                                "paths = [sys.argv[1] + '/' + im.get('Name') + '.png' for i, g in enumerate(root) if i in groups for im in g]\n"
                                "paths = [p for p in paths if os.path.exists(p)]\n"
                                "passes = 5\n"
                                "t = time.perf_counter()\n"
                                "for _ in range(passes):\n"
                                "    for p in paths:\n"
                                "        Image.open(p).load()\n"
                                "print((time.perf_counter() - t) / passes, len(paths))\n";
    juce::ChildProcess python;
    double seconds = 0.0;
    int files = 0;
    if (python.start (juce::StringArray { "/usr/bin/python3", "-c", script, PLEKTRA_SKIN_DIR, PLEKTRA_SOURCE_DIR "/resources/xml/Images.xml" }))
    {
        const auto out = python.readAllProcessOutput().trim();
        seconds = out.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
        files = out.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    }
    if (seconds <= 0.0)
    {
        state.SkipWithError ("python3 with PIL did not run");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime (seconds);
    state.counters["files"] = files;
}
} // namespace

BENCHMARK (BM_CPKCatalogBasePane_ClickRefresh)->ArgNames ({ "kind", "paint" })->Args ({ 6, 0 })->Args ({ 2, 0 })->Args ({ 4, 0 })->Args ({ 4, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CPKCatalogBasePane_BuildAllEight)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PIL_DecodeCatalogGroups)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
