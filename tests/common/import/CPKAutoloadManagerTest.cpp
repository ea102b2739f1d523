#include "common/import/CPKAutoloadManager.h"

#include "ImportTestSupport.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKSieveData.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "platform/media/OpenWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>

#include <cmath>

namespace
{
// The autoload reads what an earlier start wrote into the settings file, so a test that saves would
// hand its choices (a switch turned off, a last song) to whichever test runs after it in the same
// process. Each test of the suite starts from a home of its own instead.
class OwnHomePerTest : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo& test) override
    {
        if (std::string (test.test_suite_name()) != "CPKAutoloadManager")
            return;
        const char* h = std::getenv ("PLEKTRA_HOME");
        saved = h != nullptr ? h : "";
        setenv ("PLEKTRA_HOME", plektra::test::freshDir (std::string ("autoload-") + test.name()).c_str(), 1);
    }
    void OnTestEnd (const testing::TestInfo& test) override
    {
        if (std::string (test.test_suite_name()) == "CPKAutoloadManager")
            setenv ("PLEKTRA_HOME", saved.c_str(), 1);
    }
    std::string saved;
};

[[maybe_unused]] const bool ownHomes = [] {
    testing::UnitTest::GetInstance()->listeners().Append (new OwnHomePerTest);
    return true;
}();

struct Autoload
{
    importtest::Program program { true };

    juce::XmlElement& section()
    {
        auto* root = program.prefs->getDocument();
        auto* s = root->getChildByName ("Autoload");
        if (s == nullptr)
            s = root->createNewChildElement ("Autoload");
        return *s;
    }
    CPKLibData* master (const char* type) { return program.library->findMasterLibrary (type, nullptr); }
    juce::Uuid guitarId() { return program.engine->holdCurrentGuitarProgram()->id; }
    juce::Uuid sieveId() { return program.engine->holdCurrentSieveProgram()->id; }

    // Creates the manager (the start-up load) and keeps it for the scope's life.
    CPKAutoloadManager* start() { return manager = CPKAutoloadManager::getInstance(); }
    ~Autoload()
    {
        if (manager != nullptr)
            CPKAutoloadManager::releaseInstance();
    }
    CPKAutoloadManager* manager = nullptr;
};
} // namespace

TEST (CPKAutoloadManager, AFirstStartAppliesTheFirstProgramsOfTheMasterLibraries)
{
    Autoload a;
    auto& s = a.section(); // the template's: switches on, no IDs
    EXPECT_EQ (s.getStringAttribute ("CanEffectLoad"), "1");
    a.start();
    ASSERT_FALSE (a.master ("Effect")->children.empty());
    EXPECT_EQ (a.guitarId(), a.master ("Effect")->children.front()->id);
    EXPECT_EQ (a.sieveId(), a.master ("Sieve")->children.front()->id);
}

TEST (CPKAutoloadManager, TheLastProgramsComeBackAndSwitchesOffFallBack)
{
    for (const bool switchOn : { true, false })
    {
        SCOPED_TRACE (switchOn ? "switch on" : "switch off");
        Autoload a;
        auto* effects = a.master ("Effect");
        ASSERT_GE (effects->children.size(), 3u);
        auto& s = a.section();
        s.setAttribute ("CanEffectLoad", switchOn ? "1" : "0");
        s.setAttribute ("EffectID", effects->children[2]->id.toString());
        s.setAttribute ("EffectSourceListID", effects->id.toString());
        a.start();
        EXPECT_EQ (a.guitarId(), effects->children[switchOn ? 2 : 0]->id);
        EXPECT_EQ (a.manager->canLoad ("Effect"), switchOn);
    }
}

TEST (CPKAutoloadManager, SwitchesCoverEveryTypeNameOfTheirKind)
{
    Autoload a;
    auto* m = a.start();
    for (const char* t : { "Music", "Effect", "EffectEx", "Sieve", "Sieve_200" })
        EXPECT_TRUE (m->canLoad (t)) << t;
    m->setCanLoad ("EffectEx", false);
    EXPECT_FALSE (m->canLoad ("Effect"));
    m->toggleCanLoad ("Sieve_200");
    EXPECT_FALSE (m->canLoad ("Sieve"));
    m->setCanLoad ("Song", false);
    EXPECT_FALSE (m->canLoad ("Song"));
    EXPECT_TRUE (m->canLoad ("Music"));
}

TEST (CPKAutoloadManager, StoredValuesOutsideTheEngineRangesAreClampedOrDropped)
{
    Autoload a;
    auto* effects = a.master ("Effect");
    auto& s = a.section();
    s.setAttribute ("EffectID", effects->children[1]->id.toString());
    s.setAttribute ("EffectSourceListID", effects->id.toString());
    auto* stored = new juce::XmlElement (*effects->children[1]->getXml());
    auto* routing = stored->getChildByName ("Routing");
    ASSERT_NE (routing, nullptr);
    routing->setAttribute ("Module", 4000);
    routing->setAttribute ("Order3", 77);
    routing->setAttribute ("Order4", -5);
    auto* amp = stored->getChildByName ("Amp");
    ASSERT_NE (amp, nullptr);
    amp->setAttribute ("Model", 100000);
    amp->setAttribute ("NumParams", 5000);
    amp->setAttribute ("Param1", "1e300");
    amp->setAttribute ("Param2", "nan");
    if (auto* exp = stored->getChildByName ("ExpPedal"))
        exp->setAttribute ("TargetModule", 99);
    s.createNewChildElement ("EditedState")->addChildElement (stored);
    // A state that is no program at all is passed over.
    s.createNewChildElement ("EditedState")->createNewChildElement ("Item")->setAttribute ("Type", "Effect");
    a.start();

    const auto held = a.program.engine->holdCurrentGuitarProgram();
    ASSERT_NE (held, nullptr);
    const auto& state = held->currentState;
    EXPECT_GE (state.selectedModule, 0);
    EXPECT_LT (state.selectedModule, 9);
    for (int m : state.order)
    {
        EXPECT_GE (m, 0);
        EXPECT_LT (m, 9);
    }
    const auto& ampState = state.modules[3];
    EXPECT_LT (ampState.model, a.program.engine->getModelCount (3));
    EXPECT_LE (ampState.numParams, CPKModuleState::maxParams);
    for (double v : ampState.params)
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_LE (ampState.params[0], a.program.engine->getParameterMax (0, 0, 3, ampState.model));
    EXPECT_GE (state.expPedal.targetModule, -1);
    EXPECT_LT (state.expPedal.targetModule, 9);
}

TEST (CPKAutoloadManager, SaveStateRoundTripsThroughPreferencesFile)
{
    juce::File file;
    juce::Uuid programId;
    {
        Autoload a;
        auto* m = a.start();
        m->setCanLoad ("Music", false);
        programId = a.guitarId();
        m->saveState();
        a.program.prefs->setSavingEnabled (true);
        ASSERT_TRUE (a.program.prefs->save());
        file = a.program.prefs->getFile();
    }
    using importtest::xpath;
    EXPECT_EQ (xpath (file, "string(/Preferences/Autoload/@CanMusicLoad)"), "0");
    EXPECT_EQ (xpath (file, "string(/Preferences/Autoload/@CanEffectLoad)"), "1");
    EXPECT_EQ (xpath (file, "string(/Preferences/Autoload/@SongID)"), juce::Uuid::null().toString().toStdString());
    EXPECT_EQ (xpath (file, "string(/Preferences/Autoload/@EffectID)"), programId.toString().toStdString());
    EXPECT_EQ (xpath (file, "count(/Preferences/Autoload/EditedState/Item[@Type='Effect' or @Type='EffectEx'])"), "1");
    EXPECT_EQ (xpath (file, "count(/Preferences/Autoload/EditedState/Item[@Type='Sieve' or @Type='Sieve_200'])"), "1");

    // The next start reads them back.
    Autoload b;
    auto* m = b.start();
    EXPECT_FALSE (m->canLoad ("Music"));
    EXPECT_EQ (b.guitarId(), programId);
}

#include "common/player/CPKAudioPlayerManager.h"

namespace
{
// Half a second of sox tone imported into the library and named as the last song, in All Music.
CPKLibData* nameImportedSong (Autoload& a, const std::filesystem::path& wav)
{
    EXPECT_EQ (plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.string(), "synth", "0.5", "sine", "440" }), 0);
    auto* song = a.program.library->addAudioFile (juce::File (juce::String (wav.string())), nullptr, true);
    if (song != nullptr)
    {
        auto& s = a.section();
        s.setAttribute ("SongID", song->id.toString());
        s.setAttribute ("SongSourceListID", a.master ("Music")->id.toString());
    }
    return song;
}
} // namespace

TEST (CPKAutoloadManager, TheLastSongComesBackWithItsListAndAFolderIsNoList)
{
    for (const bool listIsFolder : { false, true })
    {
        SCOPED_TRACE (listIsFolder ? "list names a folder" : "list names the library");
        Autoload a;
        auto* player = CPKAudioPlayerManager::getInstance();
        const auto wav = plektra::test::freshDir ("autoload-song") / "song.wav";
        ASSERT_EQ (plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.string(), "synth", "0.5", "sine", "440" }), 0);
        auto* song = a.program.library->addAudioFile (juce::File (juce::String (wav.string())), nullptr, true);
        ASSERT_NE (song, nullptr);
        auto* music = a.master ("Music");
        auto& s = a.section();
        s.setAttribute ("SongID", song->id.toString());
        s.setAttribute ("SongSourceListID", listIsFolder ? juce::String ("52edcdf1cc59400ec4f036611a505d63") : music->id.toString());
        a.start();
        // The player takes a song over on its own thread.
        if (! listIsFolder)
            plektra::test::waitUntil ([&] { return player->getCurrentSongId() == song->id; });
        EXPECT_EQ (player->getCurrentSongId(), listIsFolder ? juce::Uuid::null() : song->id);
        if (! listIsFolder)
        {
            EXPECT_EQ (player->getSourceList(), music);
        }
        CPKAutoloadManager::releaseInstance();
        a.manager = nullptr;
        CPKAudioPlayerManager::releaseInstance();
    }
}

// The last song's file replaced by a FIFO, a folder, bytes that are no audio or a FLAC header with
// no audio after it: the start-up load
// ends at once and keeps why the song did not come back, and its file, for the start to say so; a
// file that is gone is kept as missing (the library view offers its search).
TEST (CPKAutoloadManager, ASongThatDoesNotOpenAtStartIsKeptWithWhy)
{
    struct Row
    {
        const char* name;
        std::function<void (const std::filesystem::path&)> replace;
        SongOpenFailure failure;
    };
    const Row rows[] = {
        { "fifo", [] (const std::filesystem::path& p) { ASSERT_EQ (::mkfifo (p.c_str(), 0600), 0); }, SongOpenFailure::unreadable },
        { "folder", [] (const std::filesystem::path& p) { std::filesystem::create_directory (p); }, SongOpenFailure::unreadable },
        { "noise", [] (const std::filesystem::path& p) { std::ofstream (p) << std::string (5000, 'x'); }, SongOpenFailure::unreadable },
        { "gone", [] (const std::filesystem::path&) {}, SongOpenFailure::missing },
        // A FLAC header (a STREAMINFO block of 44.1 kHz stereo, 16 bits, 20 s) and 8 GB of zeros in
        // a sparse file: the reader searched them for a frame past the time the start gives it.
        { "flac header before zeros",
          [] (const std::filesystem::path& p) {
              const unsigned char header[] = { 'f',  'L',  'a',  'C',  0x80, 0x00, 0x00, 0x22, 0x10, 0x00, 0x10, 0x00, 0x00, 0x00,
                                               0x00, 0x00, 0x00, 0x00, 0x0a, 0xc4, 0x42, 0xf0, 0x00, 0x0d, 0x75, 0x50, 0, 0, 0, 0,
                                               0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0 };
              std::ofstream (p, std::ios::binary).write (reinterpret_cast<const char*> (header), sizeof header);
              std::filesystem::resize_file (p, std::uintmax_t (8) << 30);
          },
          SongOpenFailure::flacWithoutAudio },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Autoload a;
        auto* player = CPKAudioPlayerManager::getInstance();
        const auto wav = plektra::test::freshDir ("autoload-broken") / "song.wav";
        ASSERT_NE (nameImportedSong (a, wav), nullptr);
        std::filesystem::remove (wav);
        row.replace (wav);
        const auto started = std::chrono::steady_clock::now();
        auto* manager = a.start();
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 5.0);
        EXPECT_EQ (manager->getSongLoadFailure(), row.failure);
        EXPECT_EQ (manager->getFailedSongPath(), juce::String (wav.string()));
        EXPECT_EQ (player->getCurrentSongId(), juce::Uuid::null());
        CPKAutoloadManager::releaseInstance();
        a.manager = nullptr;
        CPKAudioPlayerManager::releaseInstance();
    }
}

// A last song that failed to open at start is not named for the next one, whatever the cause: a
// folder that did not answer (an opening stuck in its read), a file read on past its time
// (damaged), a file that is no audio. It stays in the library.
TEST (CPKAutoloadManager, ASongThatFailedAtStartIsNotNamedAgain)
{
    enum class Cause { stuck, readsOnAndOn, noAudio };
    const struct
    {
        const char* name;
        Cause cause;
        SongOpenFailure failure;
    } rows[] = { { "stuck in a read", Cause::stuck, SongOpenFailure::timedOut },
                 { "reads on and on", Cause::readsOnAndOn, SongOpenFailure::damaged },
                 { "no audio", Cause::noAudio, SongOpenFailure::unreadable } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Autoload a;
        auto* player = CPKAudioPlayerManager::getInstance();
        const auto wav = plektra::test::freshDir ("autoload-failed") / "song.wav";
        auto* song = nameImportedSong (a, wav);
        ASSERT_NE (song, nullptr);
        auto release = std::make_shared<std::atomic<bool>> (false);
        if (row.cause == Cause::stuck)
            player->setSongOpener (
                [release] (const juce::String& path) {
                    while (! release->load())
                        std::this_thread::sleep_for (std::chrono::milliseconds (5));
                    return openSongFile (path);
                },
                200);
        else if (row.cause == Cause::readsOnAndOn)
            player->setSongOpener (
                [] (const juce::String&) {
                    // Quick reads, most of the time spent between them (searching what was read).
                    while (! plektra::media::openStopped())
                    {
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                        plektra::media::noteRead (65536, 20);
                    }
                    return std::unique_ptr<CAudioPlayerInput>();
                },
                200);
        else
            std::filesystem::resize_file (wav, 20);
        auto* manager = a.start();
        EXPECT_EQ (manager->getSongLoadFailure(), row.failure);
        manager->saveState();
        const auto* saved = a.program.prefs->getDocument()->getChildByName ("Autoload");
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("SongID"), juce::Uuid::null().toString());
        EXPECT_NE (a.program.library->findItem (song->id, {}, nullptr, true), nullptr) << "the song left the library";
        release->store (true);
        player->setSongOpener ({});
        CPKAutoloadManager::releaseInstance();
        a.manager = nullptr;
        CPKAudioPlayerManager::releaseInstance();
    }
}

// The song-open note an earlier run left names the last song: the start does not load it and names
// no song for the next start; the song stays in the library, and the note stays for the shutdown to
// remove (a start killed before then must find it again). A note naming another file leaves the
// last song be.
TEST (CPKAutoloadManager, ASongTheLastRunEndedOnIsNotLoadedAgain)
{
    for (const bool namesTheLastSong : { true, false })
    {
        SCOPED_TRACE (namesTheLastSong ? "the note names the last song" : "the note names another file");
        Autoload a;
        auto* player = CPKAudioPlayerManager::getInstance();
        const auto folder = plektra::test::freshDir ("autoload-ended");
        const auto wav = folder / "song.wav";
        auto* song = nameImportedSong (a, wav);
        ASSERT_NE (song, nullptr);
        const auto noteFile = juce::File (juce::String ((folder / "SongBeingOpened.xml").string()));
        {
            CPKSongOpenNote earlierRun (noteFile);
            ASSERT_NE (earlierRun.write (namesTheLastSong ? juce::String (wav.string()) : juce::String ((folder / "other.wav").string()),
                                         namesTheLastSong ? song->id : juce::Uuid()),
                       0u);
        }
        player->setSongOpenNote (std::make_shared<CPKSongOpenNote> (noteFile));
        auto* manager = a.start();
        if (namesTheLastSong)
        {
            EXPECT_EQ (manager->getSongLoadFailure(), SongOpenFailure::none);
            EXPECT_FALSE (player->hasPendingSong());
            EXPECT_EQ (player->getCurrentSongId(), juce::Uuid::null());
            manager->saveState (true);
            EXPECT_EQ (a.program.prefs->getDocument()->getChildByName ("Autoload")->getStringAttribute ("SongID"),
                       juce::Uuid::null().toString());
            EXPECT_NE (a.program.library->findItem (song->id, {}, nullptr, true), nullptr) << "the song left the library";
        }
        else
        {
            EXPECT_TRUE (plektra::test::waitUntil ([&] { return player->getCurrentSongId() == song->id; }));
        }
        CPKAutoloadManager::releaseInstance();
        a.manager = nullptr;
        if (namesTheLastSong)
        {
            EXPECT_TRUE (noteFile.existsAsFile()) << "the autoload took the note the shutdown removes";
        }
        player->setSongOpenNote ({});
        CPKAudioPlayerManager::releaseInstance();
    }
}
