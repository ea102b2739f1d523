/*
 * Times the first getImage call for a picture group on a new CPKImageManager, and sets beside it
 * the time Pillow needs for the same group in a child Python process. Both benchmarks take a group
 * index as argument and get their names from groupNames, so they work from the same list. The C++
 * side uses the library's own clock with set-up and teardown paused, while the Python script times
 * itself and prints a mean that is passed on as manual time.
 */
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

// The first use of a picture group (reading and decoding every PNG of it) beside Python's PIL
// decoding the same PNG files in the same run.
namespace
{
// The group is a zero-based position among the root's child elements, so reordering the XML
// changes what is measured. A file that does not parse or an index past the end gives an empty
// string. Callers split the result at spaces.
juce::String groupNames (int group)
{
    auto xml = juce::XmlDocument::parse (juce::File (PLEKTRA_SOURCE_DIR "/resources/xml/Images.xml"));
    juce::StringArray names;
    if (xml != nullptr)
        if (auto* g = xml->getChildElement (group))
            for (auto* image : g->getChildIterator())
                names.add (image->getStringAttribute ("Name"));
    return names.joinIntoString (" ");
}

void BM_CPKImageManager_FirstUse (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CMBXResource resources { CMBXResource::embeddedFinder (1033) };
    const int group = (int) state.range (0);
    const auto first = groupNames (group).upToFirstOccurrenceOf (" ", false, false);
    int decoded = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new manager for each pass, or later passes could find the pictures already decoded.
        auto images = std::make_unique<CPKImageManager> (&resources);
        state.ResumeTiming();
        benchmark::DoNotOptimize (images->getImage (group, first));
        decoded = images->getDecodeCount();
        state.PauseTiming();
        images.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * decoded);
}

// PIL opens and fully decodes the same files; the mean time per pass is reported as manual time.
void BM_PIL_DecodeGroup (benchmark::State& state)
{
    const int group = (int) state.range (0);
    const auto names = groupNames (group);
    // Image.open only reads the header, so load() is needed to force the decoding. Interpreter
    // start and imports fall outside the timer.
    const juce::String script = "import sys, time\n"
                                "from PIL import Image\n"
                                "names = sys.argv[2].split()\n"
                                "paths = [sys.argv[1] + '/' + n + '.png' for n in names]\n"
                                "paths = [p for p in paths if __import__('os').path.exists(p)]\n"
                                "passes = 20\n"
                                "t = time.perf_counter()\n"
                                "for _ in range(passes):\n"
                                "    for p in paths:\n"
                                "        Image.open(p).load()\n"
                                "print((time.perf_counter() - t) / passes, len(paths))\n";
    juce::ChildProcess python;
    double seconds = 0.0;
    int files = 0;
    if (python.start (juce::StringArray { "/usr/bin/python3", "-c", script, PLEKTRA_SKIN_DIR, names }))
    {
        // An output of "0.0125 40" gives 0.0125 seconds per pass and 40 files.
        const auto out = python.readAllProcessOutput().trim();
        seconds = out.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
        files = out.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    }
    // A Python error text does not start with a number, so it reads as 0 and ends here too.
    if (seconds <= 0.0)
    {
        state.SkipWithError ("python3 with PIL did not run");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime (seconds);
    state.SetItemsProcessed (state.iterations() * files);
}
} // namespace

BENCHMARK (BM_CPKImageManager_FirstUse)->ArgName ("group")->Arg (29)->Arg (20)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PIL_DecodeGroup)->ArgName ("group")->Arg (29)->Arg (20)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
