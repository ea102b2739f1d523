// The library browser over a large collection: a library file of 50,000 generated songs in All
// Music and ten lists of 10,000 references each in one folder and its sub-folder (written by the
// tests' python generator). Opening the folder (the de-duplicated rows of every list below it) sorted
// by Artist, beside python lxml doing the same de-duplication and sort of the same file in the same
// run; and one page of the table scrolled and painted.

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/online/CPKSearchManager.h"
#include "common/panes/library/CPKFolderView.h"
#include "common/panes/library/CPKOnlineLibraryView.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <vector>

namespace
{
constexpr const char* folderId = "9e000000000000000000000000000001";

struct Setup
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home, file;
    double pythonParse = 0.0, pythonSort = 0.0;

    Setup()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plektra-library-pane-bench");
        home.deleteRecursively();
        home.createDirectory();
        setenv ("PLEKTRA_HOME", home.getFullPathName().toRawUTF8(), 1);
        CMBXResource::getInstance();
        CPKPreferences::getInstance()->setSavingEnabled (false);
        CPKGuidManager::getInstance();
        CPKSearchManager::getInstance();
        auto* library = CPKLibraryManager::getInstance();
        file = library->getLibraryFilePath (false);
        file.getParentDirectory().createDirectory();
        run ({ "/usr/bin/python3", PLEKTRA_LIBRARY_SCRIPTS "/make_library.py", PLEKTRA_LIBRARY_TEMPLATE, file.getFullPathName(), "50000", "10", "11" });
        library->initialise();
        setenv ("ORACLE_TIMING", "1", 1);
        const auto timing = juce::StringArray::fromTokens (run ({ "/usr/bin/python3", PLEKTRA_LIBRARY_SCRIPTS "/library_oracle.py",
                                                                  file.getFullPathName(), folderId, "Artist", "text" }),
                                                             true);
        unsetenv ("ORACLE_TIMING");
        pythonParse = timing[0].getDoubleValue();
        pythonSort = timing[1].getDoubleValue();
        // The folder opens sorted by Artist, as a stored layout says.
        library->findNode (juce::Uuid (folderId), nullptr, true)
            ->getXml()
            ->setAttribute ("TableHeaderLayout", "<TABLELAYOUT sortedCol=\"12\" sortForwards=\"1\"/>");
    }

    static juce::String run (const juce::StringArray& command)
    {
        juce::ChildProcess child;
        if (! child.start (command))
            return {};
        auto out = child.readAllProcessOutput();
        child.waitForProcessToFinish (600000);
        return out;
    }
};

// Never destroyed: JUCE's shutdown must not run after main, when the statics it would delete are gone.
Setup& setup()
{
    static Setup* s = new Setup();
    return *s;
}

void BM_OpenFolderSortedByArtist (benchmark::State& state)
{
    auto& s = setup();
    auto* folder = CPKLibraryManager::instance()->findNode (juce::Uuid (folderId), nullptr, true);
    size_t rows = 0;
    for (auto _ : state)
    {
        CPKFolderView view (folder);
        rows = (size_t) view.getNumRows();
        benchmark::DoNotOptimize (rows);
    }
    state.counters["rows"] = (double) rows;
    state.counters["python_dedup_sort_s"] = s.pythonSort;
    state.counters["python_parse_s"] = s.pythonParse;
}
BENCHMARK (BM_OpenFolderSortedByArtist)->Unit (benchmark::kMillisecond)->Iterations (5);

// The library manager's part of the opening, for comparison: the folder's de-duplicated list and
// the view's working copy of it, made and given back.
void BM_ManagerListsOfTheFolder (benchmark::State& state)
{
    setup();
    auto* manager = CPKLibraryManager::instance();
    for (auto _ : state)
    {
        auto* temporary = manager->createTemporaryLibrary (juce::Uuid (folderId));
        auto* working = manager->createWorkingList (temporary, {});
        manager->releaseItem (working);
        manager->releaseItem (temporary);
    }
}
BENCHMARK (BM_ManagerListsOfTheFolder)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_ScrollOnePage (benchmark::State& state)
{
    setup();
    auto* folder = CPKLibraryManager::instance()->findNode (juce::Uuid (folderId), nullptr, true);
    CPKFolderView view (folder);
    view.setSize (1000, 500);
    auto* viewport = view.getTable()->getViewport();
    const int page = viewport->getViewHeight();
    int y = 0;
    for (auto _ : state)
    {
        y = (y + page) % juce::jmax (1, viewport->getViewedComponent()->getHeight() - page);
        viewport->setViewPosition (0, y);
        auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (BM_ScrollOnePage)->Unit (benchmark::kMillisecond);

// What a local search of All Music searches: the 50,000 songs with their names, copied on the
// search thread. The message thread waits for one slice of it at most (when it needs the tree
// lock meanwhile): `slice_ms` is the copy's time shared out over its slices.
void BM_SearchCopyOfAllMusic (benchmark::State& state)
{
    setup();
    auto* manager = CPKLibraryManager::instance();
    auto* allMusic = manager->findMasterLibrary ("Music");
    double ms = 0;
    for (auto _ : state)
    {
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        auto copy = CPKLocalListViewBase::makeSearchCopy (*manager, allMusic);
        benchmark::DoNotOptimize (copy);
        ms += juce::Time::getMillisecondCounterHiRes() - t0;
    }
    const double slices = std::ceil ((double) allMusic->children.size() / (double) CPKLocalListViewBase::searchCopySlice);
    state.counters["slice_ms"] = ms / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations()) / slices;
}
BENCHMARK (BM_SearchCopyOfAllMusic)->Unit (benchmark::kMillisecond)->Iterations (5);

// The message thread's part of starting that search: the source that keeps All Music alive for
// the search thread, made and let go.
void BM_SearchStartOfAllMusic (benchmark::State& state)
{
    setup();
    auto* manager = CPKLibraryManager::instance();
    auto* allMusic = manager->findMasterLibrary ("Music");
    for (auto _ : state)
    {
        auto source = CPKLocalListViewBase::makeSearchSource (*manager, allMusic);
        benchmark::DoNotOptimize (source);
    }
}
BENCHMARK (BM_SearchStartOfAllMusic)->Unit (benchmark::kMicrosecond);

// One local search of All Music as the search thread runs it, from the source the view hands over
// (which holds the matches only) to the answer the listeners get: two words, "river night" (about one song in 40 holds both).
void BM_LocalSearchOfAllMusic (benchmark::State& state)
{
    setup();
    auto* manager = CPKLibraryManager::instance();
    auto* allMusic = manager->findMasterLibrary ("Music");
    const juce::String text ("river night");
    const juce::Uuid id;
    int found = 0;
    for (auto _ : state)
    {
        auto source = CPKLocalListViewBase::makeSearchSource (*manager, allMusic, text);
        auto library = source ([] { return false; });
        auto answer = CPKSearchXmlTree::answerOf (text, std::move (library), id);
        found = answer->getNumChildElements();
        benchmark::DoNotOptimize (answer);
    }
    state.counters["found"] = found;
}
BENCHMARK (BM_LocalSearchOfAllMusic)->Unit (benchmark::kMillisecond);

// The list view's whole share of the same search: the source it hands over (its matches as entry IDs
// and places only; with 0, as whole copies of the masters, as before), the answer, and the list of the
// tree's own items the view makes of it (createLibraryFromXml), which becomes its rows.
void BM_LocalSearchOfAllMusicToList (benchmark::State& state)
{
    setup();
    auto* manager = CPKLibraryManager::instance();
    auto* allMusic = manager->findMasterLibrary ("Music");
    const juce::String text ("river night");
    const juce::Uuid id;
    size_t found = 0;
    for (auto _ : state)
    {
        auto source = CPKLocalListViewBase::makeSearchSource (*manager, allMusic, text, state.range (0) != 0);
        auto answer = CPKSearchXmlTree::answerOf (text, source ([] { return false; }), id);
        auto* list = manager->createLibraryFromXml (*answer);
        found = list->children.size();
        manager->releaseItem (list);
    }
    state.counters["found"] = static_cast<double> (found);
}
BENCHMARK (BM_LocalSearchOfAllMusicToList)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// A 200-item answer of the online service until its rows are painted: the online view's share of
// a search (taken into the online node, rows rebuilt, the view painted whole). Beside it, curl's time_total for the same answer from the service stand-in (plain HTTP
// on this machine), measured once in the same run.
juce::String onlineAnswer (int items)
{
    juce::String xml;
    for (int i = 0; i < items; ++i)
        xml << "<Item Type=\"Effect\" ID=\"" << juce::String::toHexString (0x5000 + i).paddedLeft ('0', 32) << "\" Name=\"Program " << i
            << "\" Artist=\"Server " << (i % 17) << "\" SongName=\"Song " << i << "\" Genre=\"Rock\"/>";
    return xml;
}

double curlTimeTotalMs (const juce::String& items)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plektra-online-bench");
    dir.deleteRecursively();
    dir.createDirectory();
    const auto body = "<plektra_api version=\"1.0.0.0\"><search status=\"200\"><results><items>" + items + "</items></results></search></plektra_api>";
    auto script = std::make_unique<juce::DynamicObject>();
    auto routes = std::make_unique<juce::DynamicObject>();
    auto route = std::make_unique<juce::DynamicObject>();
    route->setProperty ("body", body);
    routes->setProperty ("/api/v1_0_0_0/search/index.aspx", juce::var (route.release()));
    script->setProperty ("routes", juce::var (routes.release()));
    dir.getChildFile ("script.json").replaceWithText (juce::JSON::toString (juce::var (script.release())));
    const auto out = dir.getChildFile ("out.txt");
    const auto command = "python3 '" PLEKTRA_LIBRARY_SCRIPTS "/../../online/online_server.py' --dir '" + dir.getFullPathName() + "' > '"
                         + out.getFullPathName() + "' 2>&1 & echo $! > '" + dir.getFullPathName() + "/pid'";
    if (std::system (command.toRawUTF8()) != 0)
        return -1.0;
    int port = 0;
    for (int i = 0; i < 600 && port == 0; ++i)
    {
        const auto words = juce::StringArray::fromTokens (out.loadFileAsString(), true);
        if (words[0] == "READY")
            port = words[1].getIntValue();
        else
            juce::Thread::sleep (50);
    }
    double ms = -1.0;
    // Through std::system (a spawn that shares the memory until the exec): a fork would leave every
    // page of the loaded library to be copied on its next write, inside the timed turns below.
    const auto timeFile = dir.getChildFile ("time.txt");
    if (port > 0
        && std::system (("curl -s -o /dev/null -w '%{time_total}' 'http://localhost:" + juce::String (port)
                         + "/api/v1_0_0_0/search/index.aspx?q=Program' > '" + timeFile.getFullPathName() + "'")
                            .toRawUTF8())
               == 0)
        ms = 1000.0 * timeFile.loadFileAsString().getDoubleValue();
    if (const int pid = dir.getChildFile ("pid").loadFileAsString().trim().getIntValue(); pid > 0)
        ::kill (pid, SIGTERM);
    return ms;
}

void BM_OnlineAnswerUntilPainted (benchmark::State& state)
{
    setup();
    const auto items = onlineAnswer (200);
    const auto curlMs = curlTimeTotalMs (items);
    auto answer = juce::parseXML ("<Library Name=\"Program\" Place=\"Online\">" + items + "</Library>");
    CPKOnlineLibraryView view (nullptr, {});
    view.setSize (1000, 500);
    // The window paints into an image it keeps, with its fonts loaded long before: so does this.
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    auto paintView = [&] {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    };
    view.takeSearchResults (answer.get());
    view.sortByHeaderColumn();
    paintView();
    std::vector<double> take, sort, paint, total;
    for (auto _ : state)
    {
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        view.takeSearchResults (answer.get());
        const auto t1 = juce::Time::getMillisecondCounterHiRes();
        view.sortByHeaderColumn();
        const auto t2 = juce::Time::getMillisecondCounterHiRes();
        paintView();
        benchmark::DoNotOptimize (image);
        const auto t3 = juce::Time::getMillisecondCounterHiRes();
        take.push_back (t1 - t0);
        sort.push_back (t2 - t1);
        paint.push_back (t3 - t2);
        total.push_back (t3 - t0);
    }
    // Medians: on a shared machine a single slow turn says little about the view.
    auto median = [] (std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["take_ms"] = median (take);
    state.counters["rows_ms"] = median (sort);
    state.counters["paint_ms"] = median (paint);
    state.counters["view_share_ms"] = median (total);
    state.counters["rows"] = view.getNumRows();
    state.counters["curl_time_total_ms"] = curlMs;
}
BENCHMARK (BM_OnlineAnswerUntilPainted)->Unit (benchmark::kMillisecond)->Iterations (30);
} // namespace
