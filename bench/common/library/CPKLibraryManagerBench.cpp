// The library at the size of a large collection: a generated file of 10,000 songs (every tenth in a
// user list) and the library browser's generated file of 50,000 songs with ten lists of 10,000
// references (tests/common/panes/library/make_library.py). Load (parse, tree, references,
// completion), the player's look-up of the last song, the list of All Music for a writer, the
// search's look through All Music, and python's xml.etree parse of the same files as the open peer.

#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKSearchWords.h"
#include "marlow_juce/common/CMBXResource.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned songs = 10000;

juce::Uuid songId (unsigned n) { return juce::Uuid (juce::String::toHexString (static_cast<juce::int64> (n + 1)).paddedLeft ('0', 32)); }

// The folder with the generated "Libraries.xml": every song in All Music, every tenth in a user list.
// The folders the benchmark writes into the temporary folder, removed when the program ends (the
// generated 200,000-song file alone is 92 MB).
struct MadeFolders
{
    std::vector<juce::File> folders;
    ~MadeFolders()
    {
        for (auto& f : folders)
            f.deleteRecursively();
    }
};

juce::File madeFolder (const juce::String& name)
{
    static MadeFolders made;
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    made.folders.push_back (f);
    return f;
}

const juce::File& libraryFolder()
{
    static const juce::File folder = []
    {
        auto f = madeFolder ("plektra-library-bench");
        f.deleteRecursively();
        f.createDirectory();
        CMBXResource::getInstance();
        CPKLibraryManager m (f);
        m.initialise();
        auto* list = m.findLibrary (m.addLibrary ("Every tenth", "Local", juce::Uuid::null(), juce::Uuid::null()), nullptr, true);
        for (unsigned i = 0; i < songs; ++i)
        {
            juce::XmlElement e ("Item");
            e.setAttribute ("Type", "Music");
            e.setAttribute ("ID", songId (i).toString());
            e.setAttribute ("OriginalID", songId (i).toString());
            e.setAttribute ("Name", "Song " + juce::String (i));
            e.setAttribute ("Artist", "Artist " + juce::String (i % 300));
            e.setAttribute ("Album", "Album " + juce::String (i % 900));
            e.setAttribute ("Path", "/home/user/Music/Artist " + juce::String (i % 300) + "/Song " + juce::String (i) + ".mp3");
            e.setAttribute ("Time", 180.5 + i % 120);
            e.setAttribute ("TrackNumber", static_cast<int> (i % 12 + 1));
            m.addItemFromXml (&e, i % 10 == 0 ? list : nullptr, { false, false });
        }
        m.saveToFile (m.getLibraryFilePath (false));
        return f;
    }();
    return folder;
}

// The load only: the tree of the round before goes with the timer stopped.
void loadRounds (benchmark::State& state, const juce::File& folder)
{
    std::unique_ptr<CPKLibraryManager> m;
    for (auto _ : state)
    {
        state.PauseTiming();
        m = std::make_unique<CPKLibraryManager> (folder);
        state.ResumeTiming();
        benchmark::DoNotOptimize (m->initialise());
    }
    state.counters["bytes"] = static_cast<double> (folder.getChildFile ("Libraries.xml").getSize());
}

void BM_LoadLibrary (benchmark::State& state)
{
    const auto& folder = libraryFolder();
    loadRounds (state, folder);
}
BENCHMARK (BM_LoadLibrary)->Unit (benchmark::kMillisecond);

// The browser's files: songs in All Music and ten lists, each of a fifth of them as references,
// written by the tests' generator (python3-lxml) from the built-in template.
juce::File generatedFolder (int count)
{
    auto f = madeFolder ("plektra-library-bench-" + juce::String (count));
    f.deleteRecursively();
    f.createDirectory();
    juce::ChildProcess child;
    if (child.start (juce::StringArray { "/usr/bin/python3", PLEKTRA_LIBRARY_SCRIPTS "/make_library.py", PLEKTRA_LIBRARY_TEMPLATE,
                                         f.getChildFile ("Libraries.xml").getFullPathName(), juce::String (count), "10", "11" }))
    {
        child.readAllProcessOutput();
        child.waitForProcessToFinish (600000);
    }
    return f;
}

const juce::File& largeLibraryFolder()
{
    static const juce::File folder = generatedFolder (50000);
    return folder;
}

const juce::File& generatedFolderOf (int count)
{
    if (count == 50000)
        return largeLibraryFolder();
    static std::map<int, juce::File> others;
    auto it = others.find (count);
    if (it == others.end())
        it = others.emplace (count, generatedFolder (count)).first;
    return it->second;
}

void loadGenerated (benchmark::State& state, int count)
{
    const auto& folder = generatedFolderOf (count);
    if (! folder.getChildFile ("Libraries.xml").existsAsFile())
    {
        state.SkipWithError ("the generator (python3-lxml) did not write the file");
        return;
    }
    loadRounds (state, folder);
    state.counters["songs"] = count;
    // The cost of a song, so that the growth with the library shows: flat is linear.
    state.counters["per_song"] = benchmark::Counter (static_cast<double> (count) * static_cast<double> (state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LoadLibrary50000 (benchmark::State& state) { loadGenerated (state, 50000); }
BENCHMARK (BM_LoadLibrary50000)->Unit (benchmark::kMillisecond);

// The same generator's files of 10,000 and 200,000 songs (each with ten lists of a fifth of them).
void BM_LoadGeneratedLibrary (benchmark::State& state) { loadGenerated (state, static_cast<int> (state.range (0))); }
BENCHMARK (BM_LoadGeneratedLibrary)->Arg (10000)->Arg (200000)->Unit (benchmark::kMillisecond);

// A library whose root carries 100,000, 300,000 or 1,000,000 attributes of distinct names (1.5, 4.9
// and 17 MB): each used to be added by walking the ones before it, which held the start for most of
// a minute, and each name then went into the toolkit's name pool, whose sorted insert held it for
// minutes more (2.7 s, 85 s and 230 s here); unknown ones beyond 1,000 are dropped, and only the
// names kept are made (0.06 s, 0.27 s and 1.1 s). Flat per attribute is linear.
void BM_LoadLibraryWithRootAttributes (benchmark::State& state)
{
    const int count = static_cast<int> (state.range (0));
    static std::map<int, juce::File> folders;
    auto it = folders.find (count);
    if (it == folders.end())
    {
        auto f = madeFolder ("plektra-library-bench-attributes-" + juce::String (count));
        f.deleteRecursively();
        f.createDirectory();
        std::string text = "<Root";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
        text += "><Libraries ID=\"155835e1e168c622b9897ddb1a5038c1\"/></Root>";
        f.getChildFile ("Libraries.xml").replaceWithData (text.data(), text.size());
        it = folders.emplace (count, f).first;
    }
    loadRounds (state, it->second);
    state.counters["per_attribute"] = benchmark::Counter (static_cast<double> (count) * static_cast<double> (state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_LoadLibraryWithRootAttributes)->Arg (100000)->Arg (300000)->Arg (1000000)->Unit (benchmark::kMillisecond);

// The search thread's look through All Music of a generated file for "river night" (one song in
// about 40 holds both words), matched in the manager's search index, the matches copied; 10,000, 50,000
// and 200,000 songs, so that the growth with the library shows.
class SearchThread
{
public:
    ~SearchThread()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            quit = true;
        }
        changed.notify_all();
        worker.join();
    }
    // Runs the work there and returns when it is done.
    void run (std::function<void()> work)
    {
        std::unique_lock<std::mutex> hold (lock);
        job = std::move (work);
        changed.notify_all();
        changed.wait (hold, [this] { return job == nullptr; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::function<void()> job;
    bool quit = false;
    std::thread worker { [this]
    {
        std::unique_lock<std::mutex> hold (lock);
        for (;;)
        {
            changed.wait (hold, [this] { return quit || job != nullptr; });
            if (quit)
                return;
            job();
            job = nullptr;
            changed.notify_all();
        }
    } };
};

void searchAllMusic (benchmark::State& state, const char* text, bool entriesOnly = false)
{
    const auto& folder = generatedFolderOf (static_cast<int> (state.range (0)));
    CPKLibraryManager m (folder);
    m.initialise();
    auto* allMusic = m.findMasterLibrary ("Music");
    const CPKSearchWords words (text);
    int found = 0;
    // The program makes the copy on its search thread, which lives as long as the window: so does
    // this one. (On the thread that loaded the library the small blocks of the answer come from a
    // heap the load left full of holes, which costs a large answer about twice as much.)
    SearchThread thread;
    for (auto _ : state)
    {
        std::unique_ptr<juce::XmlElement> copy;
        thread.run ([&] { copy = m.copyForSearch (allMusic, &words, {}, entriesOnly); });
        found = copy != nullptr ? copy->getNumChildElements() : -1;
        benchmark::DoNotOptimize (copy);
    }
    state.counters["songs"] = allMusic != nullptr ? static_cast<double> (allMusic->children.size()) : 0.0;
    state.counters["found"] = found;
    // What the manager's search index takes beside the tree.
    state.counters["index_bytes"] = static_cast<double> (m.getSearchIndexBytes());
}
void BM_SearchAllMusic (benchmark::State& state) { searchAllMusic (state, "river night"); }
BENCHMARK (BM_SearchAllMusic)->Arg (10000)->Arg (50000)->Arg (200000)->Unit (benchmark::kMillisecond);
// The list view's search: each match handed over as its entry's ID and place only (the view takes
// the items back from the tree by their IDs).
void BM_SearchAllMusicEntries (benchmark::State& state) { searchAllMusic (state, "river night", true); }
BENCHMARK (BM_SearchAllMusicEntries)->Arg (10000)->Arg (50000)->Arg (200000)->Unit (benchmark::kMillisecond);
// The look alone: a word no song holds, so that nothing is copied.
void BM_SearchAllMusicForNothing (benchmark::State& state) { searchAllMusic (state, "xylophone"); }
BENCHMARK (BM_SearchAllMusicForNothing)->Arg (10000)->Arg (50000)->Arg (200000)->Unit (benchmark::kMillisecond);

// Each round runs a python peer that prints the seconds it took (timed inside python), and with
// `count` a number after them, and takes those seconds as the round's time.
void timePythonRounds (benchmark::State& state, const std::string& command, double* count = nullptr,
                       const char* whenItFails = "python3 did not run")
{
    for (auto _ : state)
    {
        double seconds = 0, counted = 0;
        if (FILE* p = popen (command.c_str(), "r"))
        {
            const int wanted = count != nullptr ? 2 : 1;
            if (std::fscanf (p, "%lf %lf", &seconds, &counted) < wanted)
                seconds = 0;
            pclose (p);
        }
        if (seconds <= 0)
        {
            state.SkipWithError (whenItFails);
            break;
        }
        if (count != nullptr)
            *count = counted;
        state.SetIterationTime (seconds);
    }
}

// The peer of the search: python's own substring look ("in", C code) over the same texts a search
// compares (Artist, Name, Album, SongName, Genre of every song in All Music, upper-cased, each ended
// by a zero character), the matches' places gathered in order; the texts are made before the clock
// starts and the look is timed inside python (best of 20). "found" is the peer's count of matches.
void BM_PythonSearchAllMusic (benchmark::State& state)
{
    const auto& folder = generatedFolderOf (static_cast<int> (state.range (0)));
    const auto path = folder.getChildFile ("Libraries.xml").getFullPathName().toStdString();
    const std::string command = "/usr/bin/python3 -c \"import sys,time,xml.etree.ElementTree as ET\n"
                                "music=[e for e in ET.parse(sys.argv[1]).iter('Library') if e.get('ID')=='3f0a9d5e7c2b4e61a8d4b0c7e915f2a3'][0]\n"
                                "texts=[''.join((i.get(a) or '').upper()+chr(0) for a in ('Artist','Name','Album','SongName','Genre')) for i in music if i.tag=='Item']\n"
                                "words=sys.argv[2].upper().split()\nbest=9\n"
                                "for _ in range(20):\n t=time.perf_counter(); found=range(len(texts))\n"
                                " for w in words: found=[i for i in found if w in texts[i]]\n"
                                " best=min(best,time.perf_counter()-t)\n"
                                "print(best,len(found))\" '" + path + "' 'river night'";
    double found = 0;
    timePythonRounds (state, command, &found);
    state.counters["found"] = found;
}
BENCHMARK (BM_PythonSearchAllMusic)->Arg (50000)->Arg (200000)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

void BM_AcquireLastSong (benchmark::State& state)
{
    CPKLibraryManager m (libraryFolder());
    m.initialise();
    const auto last = songId (songs - 1);
    for (auto _ : state)
    {
        m.lock();
        auto* item = m.acquireItem (last, juce::Uuid::null());
        benchmark::DoNotOptimize (item);
        m.releaseItem (item);
        m.unlock();
    }
}
BENCHMARK (BM_AcquireLastSong)->Unit (benchmark::kMicrosecond);

void BM_CreateLibraryXmlOfAllMusic (benchmark::State& state)
{
    CPKLibraryManager m (libraryFolder());
    m.initialise();
    auto* allMusic = m.findMasterLibrary ("Music");
    for (auto _ : state)
        benchmark::DoNotOptimize (m.createLibraryXml (allMusic));
}
BENCHMARK (BM_CreateLibraryXmlOfAllMusic)->Unit (benchmark::kMillisecond);

// The peer: python's xml.etree parse of the same file, timed inside python (best of the runs).
void pythonEtreeParse (benchmark::State& state, const juce::File& folder)
{
    const auto path = folder.getChildFile ("Libraries.xml").getFullPathName().toStdString();
    const std::string command = "/usr/bin/python3 -c \"import sys,time,xml.etree.ElementTree as ET\n"
                                "best=9\nfor _ in range(5):\n t=time.perf_counter(); ET.parse(sys.argv[1]); best=min(best,time.perf_counter()-t)\n"
                                "print(best)\" '" + path + "'";
    timePythonRounds (state, command);
}
void BM_PythonEtreeParse (benchmark::State& state) { pythonEtreeParse (state, libraryFolder()); }
BENCHMARK (BM_PythonEtreeParse)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
void BM_PythonEtreeParse50000 (benchmark::State& state) { pythonEtreeParse (state, largeLibraryFolder()); }
BENCHMARK (BM_PythonEtreeParse50000)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
void BM_PythonEtreeParseGenerated (benchmark::State& state) { pythonEtreeParse (state, generatedFolderOf (static_cast<int> (state.range (0)))); }
BENCHMARK (BM_PythonEtreeParseGenerated)->Arg (10000)->Arg (200000)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// Saving the generated libraries of 50,000 and 200,000 songs. Beside them the peer, lxml's write of
// the same tree (the file ours wrote, parsed by lxml and written back by it, timed inside python,
// best of its runs): run them in one process, e.g. with --benchmark_enable_random_interleaving.
struct LoadedGenerated
{
    std::unique_ptr<CPKLibraryManager> manager;
    int count = 0;
};

CPKLibraryManager* loadedGenerated (int count)
{
    static LoadedGenerated loaded;
    if (loaded.count != count)
    {
        loaded.manager.reset();
        const auto& folder = generatedFolderOf (count);
        if (! folder.getChildFile ("Libraries.xml").existsAsFile())
            return nullptr;
        loaded.manager = std::make_unique<CPKLibraryManager> (folder);
        loaded.manager->initialise();
        loaded.count = count;
    }
    return loaded.manager.get();
}

// The whole save to a file of its own: the document written from the tree, the temporary file
// written, flushed and renamed.
void BM_SaveLibrary (benchmark::State& state)
{
    const int count = static_cast<int> (state.range (0));
    auto* m = loadedGenerated (count);
    if (m == nullptr)
    {
        state.SkipWithError ("the generator (python3-lxml) did not write the file");
        return;
    }
    const auto target = generatedFolderOf (count).getChildFile ("Saved.xml");
    for (auto _ : state)
        if (! m->saveToFile (target))
            state.SkipWithError ("the save failed");
    state.counters["songs"] = count;
    state.counters["bytes"] = static_cast<double> (target.getSize());
    state.counters["generated_bytes"] = static_cast<double> (generatedFolderOf (count).getChildFile ("Libraries.xml").getSize());
}
BENCHMARK (BM_SaveLibrary)->Arg (50000)->Arg (200000)->Unit (benchmark::kMillisecond);

// The document alone, into memory.
void BM_WriteLibraryText (benchmark::State& state)
{
    auto* m = loadedGenerated (static_cast<int> (state.range (0)));
    if (m == nullptr)
    {
        state.SkipWithError ("the generator (python3-lxml) did not write the file");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state)
        bytes = m->writeLibraryText().size();
    state.counters["bytes"] = static_cast<double> (bytes);
}
BENCHMARK (BM_WriteLibraryText)->Arg (50000)->Arg (200000)->Unit (benchmark::kMillisecond);

// What one change's save holds the caller (the message thread) for: an item renamed, the document
// written and the auto-save copy written; the library file's own write is waited for outside the
// timing, as the next change would find it done or replace it.
void BM_SaveUserChangeHold (benchmark::State& state)
{
    const int count = static_cast<int> (state.range (0));
    auto* m = loadedGenerated (count);
    if (m == nullptr)
    {
        state.SkipWithError ("the generator (python3-lxml) did not write the file");
        return;
    }
    auto* allMusic = m->findMasterLibrary ("Music");
    auto* song = allMusic != nullptr && ! allMusic->children.empty() ? allMusic->children.front() : nullptr;
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        m->waitForWrites();
        if (song != nullptr && song->getXml() != nullptr)
            song->getXml()->setAttribute ("Name", "Renamed " + juce::String (++round));
        state.ResumeTiming();
        if (! m->saveUserChange())
            state.SkipWithError ("the change was not kept");
    }
    m->waitForWrites();
    state.counters["songs"] = count;
}
BENCHMARK (BM_SaveUserChangeHold)->Arg (50000)->Arg (200000)->Unit (benchmark::kMillisecond);

// The peer: lxml writes the tree of the file ours wrote (parsed once, outside the timing).
void BM_LxmlWrite (benchmark::State& state)
{
    const int count = static_cast<int> (state.range (0));
    auto* m = loadedGenerated (count);
    const auto folder = generatedFolderOf (count);
    const auto source = folder.getChildFile ("Saved.xml");
    if (m == nullptr || (! source.existsAsFile() && ! m->saveToFile (source)))
    {
        state.SkipWithError ("no file to give lxml");
        return;
    }
    const auto out = folder.getChildFile ("lxml.xml").getFullPathName().toStdString();
    const std::string command = "/usr/bin/python3 -c \"import sys,time\nfrom lxml import etree\n"
                                "tree=etree.parse(sys.argv[1])\nbest=99\nfor _ in range(5):\n"
                                " t=time.perf_counter(); tree.write(sys.argv[2], xml_declaration=True, encoding='UTF-8'); "
                                "best=min(best,time.perf_counter()-t)\nprint(best)\" '"
                                + source.getFullPathName().toStdString() + "' '" + out + "'";
    timePythonRounds (state, command, nullptr, "python3-lxml did not run");
    state.counters["bytes"] = static_cast<double> (juce::File (out).getSize());
}
BENCHMARK (BM_LxmlWrite)->Arg (50000)->Arg (200000)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
} // namespace
