// Next in the item information window through a list of 1,000 guitar programs: one step applies
// the edits of the program shown and builds the page of the next one. A step should stay well
// inside one 60 Hz frame (16 ms). Needs a display (run under Xvfb).
#include "bench/common/gui/GuiBenchXErrors.h"
#include "common/app/CPKPreferences.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKListData.h"
#include "common/panes/iteminfo/CPKGetInfoPane.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
// Builds the list in memory, without a library file or manager. The caller owns the result and
// gives it back with release().
CPKListData* makeItemInfoBenchList (int count)
{
    auto* list = CPKListData::createListNode ("Library", "Many", juce::Uuid::null());
    for (int i = 0; i < count; ++i)
    {
        juce::XmlElement e ("Item");
        // The same value serves as ID and OriginalID, so each item is its own original and not a
        // reference to another.
        const auto id = CPKLibData::newId().toString();
        e.setAttribute ("Type", "Effect");
        e.setAttribute ("ID", id);
        e.setAttribute ("OriginalID", id);
        e.setAttribute ("Name", "Program " + juce::String (i));
        e.setAttribute ("Artist", "Artist " + juce::String (i % 17));
        e.setAttribute ("Comment", "A comment long enough to wrap in the comment field of the form, twice over.");
        e.setAttribute ("Description", "A description of the sound.");
        auto* node = CPKLibData::createFromXml (&e);
        // The link is made by hand in both directions: the parent pointer and the list's children.
        node->parent = list;
        list->children.push_back (node);
    }
    return list;
}

void BM_CPKGetInfoPane_Next (benchmark::State& state)
{
    // A writable array, because mkdtemp replaces the X characters in place and returns the same
    // buffer.
    char folderTemplate[] = "/tmp/plektra_bench_XXXXXX";
    const juce::File home (mkdtemp (folderTemplate));
    setenv ("PLEKTRA_HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        // The block ends JUCE before the home folder is deleted.
        juce::ScopedJuceInitialiser_GUI gui;
        guibench::letXErrorsPass();
        CMBXResource::getInstance();
        auto* prefs = CPKPreferences::getInstance();
        prefs->setSavingEnabled (false);
        prefs->load();
        CPKGuidManager::getInstance();
        CPKFontManager::getInstance();
        auto* list = makeItemInfoBenchList (1000);
        std::unique_ptr<CPKGetInfoPane> pane;
        for (auto _ : state)
        {
            // True on the first turn and whenever Next is disabled at the end of the list. A pane
            // starts at the first item, so 1,000 items give at most 999 steps before a new one is
            // needed.
            if (pane == nullptr || ! pane->getNextButton()->isEnabled())
            {
                state.PauseTiming();
                // Built with the clock stopped, so that only the steps are timed.
                pane = std::make_unique<CPKGetInfoPane> (list, list->children.front(), 0, 0);
                state.ResumeTiming();
            }
            pane->step (true);
        }
        // The pane was given pointers to the list and its first item, so it goes before the list,
        // and both go before the singletons.
        pane.reset();
        list->release();
        CPKFontManager::releaseInstance();
        CPKGuidManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CMBXResource::releaseInstance();
    }
    home.deleteRecursively();
}
BENCHMARK (BM_CPKGetInfoPane_Next)->Unit (benchmark::kMillisecond);
} // namespace
