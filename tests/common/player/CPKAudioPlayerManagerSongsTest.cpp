#include "PlayerTestUtil.h"

#include "common/library/CPKDataProvider.h"
#include "common/library/CPKListData.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

using namespace playertest;

namespace
{
// A library list of entries, each an "Item" of the given Type with a Path.
CPKLibData* makeList (const std::vector<std::pair<juce::String, juce::String>>& entries, std::vector<juce::Uuid>& ids)
{
    juce::XmlElement listXml ("Library");
    listXml.setAttribute ("ID", juce::Uuid().toString());
    listXml.setAttribute ("Name", "Songs");
    auto* list = CPKLibData::createFromXml (&listXml);
    for (const auto& [type, path] : entries)
    {
        juce::XmlElement item ("Item");
        const juce::Uuid id;
        ids.push_back (id);
        item.setAttribute ("ID", id.toString());
        item.setAttribute ("Type", type);
        item.setAttribute ("Path", path);
        auto* node = CPKLibData::createFromXml (&item);
        node->parent = list;
        list->children.push_back (node);
    }
    return list;
}
} // namespace

// Next walks the list in its order past entries that are not songs and songs whose file does not
// open; with the list repeated, a list where nothing opens is walked once and then given up.
TEST (CPKAudioPlayerManager, NextSkipsWhatCannotPlayAndGivesUpAfterOnePass)
{
    ScratchFolder scratch;
    const auto good = scratch.folder.getChildFile ("good.wav"), other = scratch.folder.getChildFile ("other.wav");
    const auto x = tone (440.0, 1.0);
    writeFloatWav (good, x, x);
    writeFloatWav (other, x, x);
    const auto missing = scratch.folder.getChildFile ("missing.wav").getFullPathName();
    std::vector<juce::Uuid> ids;
    auto* list = makeList ({ { "Music", good.getFullPathName() },
                             { "Music", missing },
                             { "Effect", "" },
                             { "Music", other.getFullPathName() } },
                           ids);
    auto p = makePlayer();
    p->setSourceList (list, false);
    list->release(); // the player holds its own count
    ASSERT_TRUE (p->selectNextSong (ids[0], false));
    EXPECT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[3]; }));
    EXPECT_EQ (ids[3], p->getCurrentSongOriginalId());
    // At the end of the list, repeat off: stop and unload.
    EXPECT_FALSE (p->selectNextSong (ids[3], false));
    EXPECT_TRUE (p->hasNoSong());
    // Repeat the list: from the last song back to the first.
    p->setRepeatMode (1);
    ASSERT_TRUE (p->selectNextSong (ids[3], false));
    EXPECT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[0]; }));
    // Previous from the first with repeat off stops and rewinds but keeps the song.
    p->setRepeatMode (0);
    EXPECT_FALSE (p->selectPreviousSong (ids[0], false));
    EXPECT_EQ (ids[0], p->getCurrentSongId());

    std::vector<juce::Uuid> badIds;
    auto* bad = makeList ({ { "Music", missing }, { "Music", missing + "2" } }, badIds);
    p->setSourceList (bad, false);
    bad->release();
    p->setRepeatMode (1);
    EXPECT_FALSE (p->selectNextSong (badIds[0], true));
    EXPECT_TRUE (p->hasNoSong());
    EXPECT_TRUE (p->getLastLoadError().isNotEmpty());
}

// Why a load failed is kept for what the user is told: a file that is not there, one that is there
// but does not open as audio (a FIFO among them, refused at once), and one whose opening does not
// end in time (a network folder that does not answer, played by an opener that waits until the test
// lets it go): the load gives up after the time allowed and the late opening is dropped.
TEST (CPKAudioPlayerManager, ALoadSaysWhyItFailedAndNeverWaitsLongerThanItsTime)
{
    ScratchFolder scratch;
    const auto good = scratch.folder.getChildFile ("good.wav");
    const auto x = tone (440.0, 1.0);
    writeFloatWav (good, x, x);
    const auto fifo = scratch.folder.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto noise = scratch.folder.getChildFile ("noise.wav");
    ASSERT_TRUE (noise.replaceWithText (juce::String::repeatedString ("RIFF but no WAVE ", 400)));
    std::vector<juce::Uuid> ids;
    auto* list = makeList ({ { "Music", good.getFullPathName() },
                             { "Music", scratch.folder.getChildFile ("gone.wav").getFullPathName() },
                             { "Music", fifo.getFullPathName() },
                             { "Music", noise.getFullPathName() } },
                           ids);
    auto p = makePlayer();
    p->setSourceList (list, false);
    const struct
    {
        size_t entry;
        SongOpenFailure failure;
    } rows[] = { { 1, SongOpenFailure::missing }, { 2, SongOpenFailure::unreadable }, { 3, SongOpenFailure::unreadable } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.entry);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE (p->loadSong (list->children[row.entry], false));
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 5.0);
        EXPECT_EQ (p->getLastLoadFailure(), row.failure);
        EXPECT_TRUE (p->getLastLoadError().contains (list->children[row.entry]->getXml()->getStringAttribute ("Path")));
    }

    struct Gate
    {
        std::mutex lock;
        std::condition_variable changed;
        bool open = false, entered = false, left = false;
    };
    auto gate = std::make_shared<Gate>();
    p->setSongOpener (
        [gate] (const juce::String& path) {
            std::unique_lock<std::mutex> g (gate->lock);
            gate->entered = true;
            gate->changed.notify_all();
            gate->changed.wait (g, [&] { return gate->open; });
            auto input = openSongFile (path);
            gate->left = true;
            gate->changed.notify_all();
            return input;
        },
        300);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE (p->loadSong (list->children[0], true));
    const double waited = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    EXPECT_GE (waited, 0.25);
    EXPECT_LT (waited, 5.0) << "the load waited for the opening";
    EXPECT_EQ (p->getLastLoadFailure(), SongOpenFailure::timedOut);
    {
        std::unique_lock<std::mutex> g (gate->lock);
        EXPECT_TRUE (gate->entered);
        gate->open = true;
        gate->changed.notify_all();
        EXPECT_TRUE (gate->changed.wait_for (g, std::chrono::milliseconds (plektra::test::scaledWaitMs (30)), [&] { return gate->left; }));
    }
    // The late opening is dropped: nothing becomes the song.
    EXPECT_FALSE (p->hasPendingSong());
    EXPECT_TRUE (p->hasNoSong());

    p->setSongOpener ({});
    ASSERT_TRUE (p->loadSong (list->children[0], false));
    EXPECT_EQ (p->getLastLoadFailure(), SongOpenFailure::none);
    EXPECT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[0]; }));
    list->release();
}

TEST (CPKAudioPlayerManager, RepeatModesAndShuffleNotifyOnlyOnChange)
{
    struct Counter : CPKAudioPlayerManagerListener
    {
        int repeat = 0, shuffle = 0;
        void repeatModeChanged (CPKAudioPlayerManager*, int) override { ++repeat; }
        void shuffleChanged (CPKAudioPlayerManager*, bool) override { ++shuffle; }
    } counter;
    auto p = makePlayer();
    p->addListener (&counter);
    p->setRepeatMode (2);
    p->setRepeatMode (2);
    p->setRepeatMode (3);
    p->setRepeatMode (-1);
    EXPECT_EQ (1, counter.repeat);
    p->cycleRepeatMode();
    EXPECT_EQ (0, p->getRepeatMode());
    p->setShuffle (true);
    p->setShuffle (true);
    p->toggleShuffle();
    EXPECT_EQ (2, counter.shuffle);
    EXPECT_FALSE (p->isShuffleOn());
    p->removeListener (&counter);
}

namespace
{
// The library side the player writes songs back through: a list's entries found by ID.
struct ListProvider : CPKDataProvider
{
    explicit ListProvider (CPKLibData* l) : list (l) {}
    CPKLibData* acquireItem (const juce::Uuid& id, const juce::Uuid&) override
    {
        for (auto* child : list->children)
            if (child->id == id)
            {
                child->retain();
                return child;
            }
        return nullptr;
    }
    void releaseItem (CPKLibData* node) override { node->release(); }
    CPKItemData* copyItem (const juce::Uuid&, const juce::Uuid&) override { return nullptr; }
    CPKItemData* getPreviousItem (const juce::Uuid&, const juce::String&, bool) override { return nullptr; }
    CPKItemData* getNextItem (const juce::Uuid&, const juce::String&, bool) override { return nullptr; }
    juce::Uuid getSelectedLibraryId() override { return {}; }
    void notifyItemModified (CPKLibData*) override {}
    void lock() override { mutex.lock(); }
    void unlock() override { mutex.unlock(); }
    CPKLibData* list;
    std::recursive_mutex mutex;
};

struct TempoPitchCounter : CPKAudioPlayerManagerListener
{
    std::atomic<int> changes { 0 };
    void tempoOrPitchChanged (CPKAudioPlayerManager*) override { ++changes; }
};
} // namespace

// With the pitch kept per song (GlobalPitchChange off), a song left for another keeps its pitch and
// has it again when it comes back; the other song plays at its own. The user's changes are told to
// the listeners (the auto-save marks itself dirty); a song taking its values over at load is not.
TEST (CPKAudioPlayerManager, EachSongKeepsItsPitchAndTempoAndUserChangesAreTold)
{
    ScratchFolder scratch;
    const auto a = scratch.folder.getChildFile ("a.wav"), b = scratch.folder.getChildFile ("b.wav");
    const auto x = tone (440.0, 1.0);
    writeFloatWav (a, x, x);
    writeFloatWav (b, x, x);
    std::vector<juce::Uuid> ids;
    auto* list = makeList ({ { "Music", a.getFullPathName() }, { "Music", b.getFullPathName() } }, ids);
    ListProvider provider (list);
    TempoPitchCounter counter;
    auto p = makePlayer();
    p->setDataProvider (&provider);
    p->addListener (&counter);
    auto load = [&] (int i) {
        ASSERT_TRUE (p->loadSong (list->children[static_cast<size_t> (i)], false));
        ASSERT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[static_cast<size_t> (i)]; }));
    };

    load (0);
    EXPECT_EQ (counter.changes.load(), 0);
    const double up = std::pow (2.0, 3.0 / 12.0);
    p->setPitch (up);
    p->setTempo (0.8);
    EXPECT_EQ (counter.changes.load(), 2);
    p->setPitch (up); // no change, nothing to tell
    EXPECT_EQ (counter.changes.load(), 2);
    p->setPitchChangeEnabled (! p->isPitchChangeEnabled());
    p->setTempoChangeEnabled (! p->isTempoChangeEnabled());
    EXPECT_EQ (counter.changes.load(), 4);

    load (1);
    EXPECT_DOUBLE_EQ (p->getPitch(), 1.0);
    EXPECT_DOUBLE_EQ (p->getTempo(), 1.0);
    EXPECT_DOUBLE_EQ (list->children[0]->getXml()->getDoubleAttribute ("PitchChange"), up);
    EXPECT_DOUBLE_EQ (list->children[0]->getXml()->getDoubleAttribute ("TempoChange"), 0.8);
    load (0);
    EXPECT_DOUBLE_EQ (p->getPitch(), up);
    EXPECT_DOUBLE_EQ (p->getTempo(), 0.8);
    EXPECT_EQ (counter.changes.load(), 4) << "loading songs is no change of the user's";

    p->removeListener (&counter);
    p->unloadSong();
    p->setDataProvider (nullptr);
    p.reset();
    list->release();
}

namespace
{
struct MovedCounter : CPKAudioPlayerManagerListener
{
    std::atomic<int> moved { 0 };
    void markerMoved (CPKAudioPlayerManager*, int, juce::Uuid) override { ++moved; }
};

// The attributes of an item element that a write-back may touch, and whether it has a "Seq".
juce::String writtenOf (const CPKLibData& item)
{
    juce::StringArray names;
    for (auto* name : { "TempoChange", "PitchChange", "StartTime", "EndTime" })
        if (item.getXml()->hasAttribute (name))
            names.add (name);
    if (item.getXml()->getChildByName ("Seq") != nullptr)
        names.add ("Seq");
    return names.joinIntoString (" ");
}

// A list of `count` songs, each the same 4 s tone in the scratch folder.
CPKLibData* toneSongs (const ScratchFolder& scratch, size_t count, std::vector<juce::Uuid>& ids)
{
    const auto a = scratch.folder.getChildFile ("a.wav");
    const auto x = tone (440.0, 4.0);
    writeFloatWav (a, x, x);
    return makeList (std::vector<std::pair<juce::String, juce::String>> (count, { "Music", a.getFullPathName() }), ids);
}
} // namespace

// Each write-back writes what it names into the song it is given, not the current one, and the
// loop marker and sequence members reach the current song's markers.
TEST (CPKAudioPlayerManager, EachWriteBackWritesWhatItNamesIntoTheSongItIsGiven)
{
    ScratchFolder scratch;
    std::vector<juce::Uuid> ids;
    auto* list = toneSongs (scratch, 4, ids);
    ListProvider provider (list);
    auto p = makePlayer();
    juce::Uuid out;
    // Without a song there is no sequence to ask.
    EXPECT_EQ (p->getLoopStartMarkerIndex(), -1);
    EXPECT_EQ (p->getLoopEndMarkerIndex(), -1);
    EXPECT_TRUE (p->getLoopStartMarkerId (out).isNull());
    EXPECT_TRUE (p->getMarkerIdAt (out, 0).isNull());
    p->advanceSequence (1.0, false);
    p->setMarkerFlagBits (0, 0);

    p->setDataProvider (&provider);
    ASSERT_TRUE (p->loadSong (list->children[0], false));
    ASSERT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[0]; }));
    p->setPitch (1.5);
    p->setTempo (0.75);
    p->setLoopEnd (3.0);
    const auto currentBefore = writtenOf (*list->children[0]);
    // Songs 1, 2 and 3 each get one write; song 0, the current one, none.
    p->saveTempoToSong (ids[1]);
    p->savePitchToSong (ids[2]);
    p->saveLoopAndMarkersToSong (ids[3], p->getSeqPlayer());
    EXPECT_EQ (writtenOf (*list->children[0]), currentBefore);
    EXPECT_FALSE (list->children[0]->getXml()->hasAttribute ("PitchChange"));
    EXPECT_EQ (writtenOf (*list->children[1]), "TempoChange");
    EXPECT_DOUBLE_EQ (list->children[1]->getXml()->getDoubleAttribute ("TempoChange"), 0.75);
    EXPECT_EQ (writtenOf (*list->children[2]), "PitchChange");
    EXPECT_DOUBLE_EQ (list->children[2]->getXml()->getDoubleAttribute ("PitchChange"), 1.5);
    EXPECT_EQ (writtenOf (*list->children[3]), "StartTime EndTime Seq");
    EXPECT_DOUBLE_EQ (list->children[3]->getXml()->getDoubleAttribute ("EndTime"), 3.0);
    EXPECT_EQ (list->children[3]->getXml()->getChildByName ("Seq")->getNumChildElements(), 2);
    // Without a sequence the loop region is written and the markers stay as they were.
    p->setLoopStart (1.0);
    p->saveLoopAndMarkersToSong (ids[3], nullptr);
    EXPECT_DOUBLE_EQ (list->children[3]->getXml()->getDoubleAttribute ("StartTime"), 1.0);
    EXPECT_EQ (list->children[3]->getXml()->getChildByName ("Seq")->getNumChildElements(), 2);

    // The loop markers: the first and the last of the sequence, found by index and by ID.
    const int start = p->getLoopStartMarkerIndex(), end = p->getLoopEndMarkerIndex();
    ASSERT_GE (start, 0);
    ASSERT_GE (end, 0);
    EXPECT_NE (start, end);
    const auto startId = p->getLoopStartMarkerId (out);
    EXPECT_EQ (out, startId);
    EXPECT_FALSE (startId.isNull());
    EXPECT_EQ (p->getMarkerIdAt (out, start), startId);
    EXPECT_EQ (p->getLoopEndMarkerId (out), p->getMarkerIdAt (out, end));
    EXPECT_EQ (p->indexOfMarker (startId), start);
    EXPECT_TRUE (p->getMarkerIdAt (out, 99).isNull());
    // A marker at 2 s becomes the current one once the sequence is told the position is past it
    // (with marker playback off, the player's thread leaves the sequence where it was told).
    p->setMarkerPlayback (false);
    const int marker = p->addMarker (2.0, {}, {}, 0, 0, false, false);
    ASSERT_GE (marker, 0);
    const auto markerId = p->getMarkerIdAt (out, marker);
    p->advanceSequence (2.5, true);
    EXPECT_EQ (p->getCurrentMarkerIndex(), p->indexOfMarker (markerId));
    EXPECT_DOUBLE_EQ (p->getSequenceTime(), 2.5);
    // A marker's Flags word: the loop-end marker made an ordinary one, and listeners hear it moved.
    MovedCounter moved;
    p->addListener (&moved);
    const auto endId = p->getLoopEndMarkerId (out);
    p->setMarkerFlagBits (p->indexOfMarker (endId), 0);
    EXPECT_EQ (p->findMarker (endId)->flags, 0);
    EXPECT_EQ (p->getLoopEndMarkerIndex(), -1);
    EXPECT_GE (moved.moved.load(), 1);
    p->removeListener (&moved);

    p->unloadSong();
    p->setDataProvider (nullptr);
    p.reset();
    list->release();
}

// The pitch and tempo a user sets right after picking a song are that song's, in whichever order
// the player's thread takes the song over: the take-over does not undo them, the song that was
// playing keeps what it had, and picking another song soon after stores them in the picked one.
// Holding the player lock keeps the thread from taking a song over until the case lets it.
TEST (CPKAudioPlayerManager, ValuesSetRightAfterAPickAreThatSongsWhenTheThreadTakesItOver)
{
    const double up = std::pow (2.0, 3.0 / 12.0);
    for (const bool takenOverBeforeNextPick : { false, true })
    {
        SCOPED_TRACE (takenOverBeforeNextPick ? "the next song picked after the take-over" : "the next song picked before it");
        ScratchFolder scratch;
        std::vector<juce::Uuid> ids;
        auto* list = toneSongs (scratch, 3, ids); // the song playing, song A, song B
        auto xmlOf = [&] (size_t i) { return list->children[i]->getXml(); };
        xmlOf (2)->setAttribute ("PitchChange", 0.9);
        xmlOf (2)->setAttribute ("TempoChange", 1.25);
        ListProvider provider (list);
        auto p = makePlayer();
        p->setDataProvider (&provider);
        auto takenOver = [&] (size_t i) {
            return waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[i]; });
        };
        ASSERT_TRUE (p->loadSong (list->children[0], false));
        ASSERT_TRUE (takenOver (0));
        p->setPitch (1.1);
        p->setTempo (0.9);
        {
            std::unique_lock held (CPKAudioPlayerManager::getClassLock());
            ASSERT_TRUE (p->loadSong (list->children[1], false));
            p->setPitch (up);
            p->setTempo (0.8);
            if (takenOverBeforeNextPick)
            {
                held.unlock();
                ASSERT_TRUE (takenOver (1));
                EXPECT_DOUBLE_EQ (p->getPitch(), up) << "the take-over undid the pitch set after the pick";
                EXPECT_DOUBLE_EQ (p->getTempo(), 0.8);
                held.lock();
            }
            ASSERT_TRUE (p->loadSong (list->children[2], false));
        }
        ASSERT_TRUE (takenOver (2));
        EXPECT_DOUBLE_EQ (xmlOf (0)->getDoubleAttribute ("PitchChange", -1.0), 1.1);
        EXPECT_DOUBLE_EQ (xmlOf (0)->getDoubleAttribute ("TempoChange", -1.0), 0.9);
        EXPECT_DOUBLE_EQ (xmlOf (1)->getDoubleAttribute ("PitchChange", -1.0), up);
        EXPECT_DOUBLE_EQ (xmlOf (1)->getDoubleAttribute ("TempoChange", -1.0), 0.8);
        EXPECT_DOUBLE_EQ (p->getPitch(), 0.9);
        EXPECT_DOUBLE_EQ (p->getTempo(), 1.25);

        // Unloading stores the values for the song they belong to, and nothing in the one before.
        p->setPitch (0.95);
        p->unloadSong();
        EXPECT_DOUBLE_EQ (xmlOf (2)->getDoubleAttribute ("PitchChange", -1.0), 0.95);
        EXPECT_DOUBLE_EQ (xmlOf (1)->getDoubleAttribute ("PitchChange", -1.0), up);
        p->setDataProvider (nullptr);
        p.reset();
        list->release();
    }
}

// A loop marker moved by hand moves the loop region through the loop's own setters: a loop end put
// before the play position sends playback back to the loop start first, with the loop on or off,
// and a loop marker taken past the other loop point is held at that point.
TEST (CPKAudioPlayerManager, AMovedLoopMarkerMovesTheLoopAndKeepsPlaybackInIt)
{
    ScratchFolder scratch;
    std::vector<juce::Uuid> ids;
    auto* list = toneSongs (scratch, 1, ids);
    ListProvider provider (list);
    auto p = makePlayer();
    p->setDataProvider (&provider);
    ASSERT_TRUE (p->loadSong (list->children[0], false));
    ASSERT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[0]; }));
    const auto settledAt = [&] (double seconds) {
        return waitFor ([&] { return p->getSeekTarget() < 0.0 && std::abs (p->getPosition() - seconds) < 1e-6; });
    };
    MovedCounter moved;
    p->addListener (&moved);
    juce::Uuid out;
    for (const bool loopOn : { false, true })
    {
        SCOPED_TRACE (loopOn ? "loop on" : "loop off");
        p->setLoopEnabled (false);
        p->setLoopStart (0.0);
        p->setLoopEnd (3.8);
        p->setLoopStart (0.5);
        p->setRepeatMode (loopOn ? 2 : 0);
        p->setLoopEnabled (loopOn);
        p->setPosition (3.0);
        ASSERT_TRUE (settledAt (3.0)) << "at " << p->getPosition() << " s";
        const auto endId = p->getLoopEndMarkerId (out);
        const int before = moved.moved.load();
        p->setMarkerTime (p->indexOfMarker (endId), 2.0);
        EXPECT_DOUBLE_EQ (p->getLoopEnd(), 2.0);
        EXPECT_DOUBLE_EQ (p->findMarker (endId)->time, 2.0);
        EXPECT_TRUE (settledAt (0.5)) << "playback stayed at " << p->getPosition() << " s, past the loop end";
        EXPECT_GT (moved.moved.load(), before) << "listeners hear the marker moved";
        // An end after the play position leaves playback where it is.
        p->setPosition (1.0);
        ASSERT_TRUE (settledAt (1.0));
        p->setMarkerTime (p->indexOfMarker (endId), 3.0);
        EXPECT_DOUBLE_EQ (p->getLoopEnd(), 3.0);
        EXPECT_TRUE (settledAt (1.0));
    }
    // Past the other loop point: held at it, not short of it.
    p->setLoopEnabled (false);
    const auto startId = p->getLoopStartMarkerId (out), endId = p->getLoopEndMarkerId (out);
    p->setMarkerTime (p->indexOfMarker (startId), 3.5);
    EXPECT_DOUBLE_EQ (p->getLoopStart(), 3.0);
    EXPECT_DOUBLE_EQ (p->findMarker (startId)->time, 3.0);
    p->setMarkerTime (p->indexOfMarker (startId), 1.25);
    EXPECT_DOUBLE_EQ (p->getLoopStart(), 1.25);
    p->setMarkerTime (p->indexOfMarker (endId), 0.25);
    EXPECT_DOUBLE_EQ (p->getLoopEnd(), 1.25);
    EXPECT_DOUBLE_EQ (p->findMarker (endId)->time, 1.25);
    p->removeListener (&moved);

    p->unloadSong();
    p->setDataProvider (nullptr);
    p.reset();
    list->release();
}

// A list whose only song is the one playing has no next song, also when the list repeats: the song
// ends, and the player stops and unloads it instead of playing it again.
TEST (CPKAudioPlayerManager, AOneSongListOnRepeatAllEndsWithItsSong)
{
    ScratchFolder scratch;
    const auto only = scratch.folder.getChildFile ("only.wav");
    const auto x = tone (440.0, 0.5);
    writeFloatWav (only, x, x);
    std::vector<juce::Uuid> ids;
    auto* list = makeList ({ { "Effect", "" }, { "Music", only.getFullPathName() } }, ids);
    auto p = makePlayer();
    p->setSourceList (list, false);
    list->release();
    p->setRepeatMode (1);
    ASSERT_TRUE (p->loadSong (list->children[1], true));
    ASSERT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[1] && p->getPlayState() == 2; }));
    EXPECT_TRUE (p->getNextSongId().isNull());
    EXPECT_TRUE (p->getPreviousSongId().isNull());
    // Played through its end: the callback runs the blocks, the player's thread ends the song.
    const bool ended = waitFor ([&] {
        play (*p, 4096);
        return p->hasNoSong();
    });
    EXPECT_TRUE (ended) << "the song played on at " << p->getPosition() << " s";
    EXPECT_EQ (p->getPlayState(), 0);
    EXPECT_TRUE (waitFor ([&] { return p->getPosition() < 0.1; })) << "rewound, at " << p->getPosition() << " s";
    // Next by hand finds no other song either.
    ASSERT_TRUE (p->loadSong (list->children[1], false));
    ASSERT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && p->getCurrentSongId() == ids[1]; }));
    EXPECT_FALSE (p->selectNextSong (ids[1], false));
    EXPECT_TRUE (p->hasNoSong());
}

// Each load names its song in the note before the file is opened: a load that fails removes it at
// once; one that opens keeps it until the song's first blocks have been decoded (a 20 s song fills
// the decoder's ring, a 1 s song gets the settling time).
TEST (CPKAudioPlayerManager, TheSongOpenNoteNamesEachSongUntilItsFirstBlocksAreDecoded)
{
    ScratchFolder scratch;
    const auto longSong = scratch.folder.getChildFile ("long.wav"), shortSong = scratch.folder.getChildFile ("short.wav");
    const auto l = tone (440.0, 20.0), s = tone (440.0, 1.0);
    writeFloatWav (longSong, l, l);
    writeFloatWav (shortSong, s, s);
    const auto noise = scratch.folder.getChildFile ("noise.wav");
    ASSERT_TRUE (noise.replaceWithText (juce::String::repeatedString ("RIFF but no WAVE ", 400)));
    std::vector<juce::Uuid> ids;
    auto* list = makeList ({ { "Music", longSong.getFullPathName() },
                             { "Music", shortSong.getFullPathName() },
                             { "Music", noise.getFullPathName() } },
                           ids);
    const auto noteFile = scratch.folder.getChildFile ("SongBeingOpened.xml");
    auto p = makePlayer();
    auto note = std::make_shared<CPKSongOpenNote> (noteFile);
    p->setSongOpenNote (note);
    const auto notedPath = [&] { return CPKSongOpenNote (noteFile).getLeftOver().path; };

    // Written before the open: an opener that looks finds it naming its file.
    juce::String seenByOpener;
    p->setSongOpener ([&] (const juce::String& path) {
        seenByOpener = notedPath();
        return openSongFile (path);
    });
    ASSERT_TRUE (p->loadSong (list->children[0], false));
    EXPECT_EQ (seenByOpener, longSong.getFullPathName());
    EXPECT_TRUE (waitFor ([&] { return p->getCurrentSongId() == ids[0]; }));
    EXPECT_TRUE (waitFor ([&] { return ! noteFile.existsAsFile(); }, 20.0)) << "the note stayed after the ring filled";

    EXPECT_FALSE (p->loadSong (list->children[2], false));
    EXPECT_EQ (seenByOpener, noise.getFullPathName());
    EXPECT_FALSE (noteFile.existsAsFile()) << "a failed open left its note";

    ASSERT_TRUE (p->loadSong (list->children[1], true));
    EXPECT_TRUE (waitFor ([&] { return p->getCurrentSongId() == ids[1]; }));
    const auto takenOver = std::chrono::steady_clock::now();
    EXPECT_TRUE (waitFor ([&] { return ! noteFile.existsAsFile(); }, 30.0));
    const double kept = std::chrono::duration<double> (std::chrono::steady_clock::now() - takenOver).count();
    EXPECT_GE (kept, CPKAudioPlayerManager::songOpenSettleMs / 1000.0 - 0.5) << "a short song's note went before its settling time";
    p->setSongOpener ({});
    list->release();
}
