/*
 * Checks the marker list of a song and the hand-over of marker programs. The player tests run on
 * the test's own thread: markers go in through insertMarker, time is pushed by hand through
 * advanceReadAhead and advancePlayback, and the results are read back from the list, the XML or
 * two recorders plugged in as sink and listener. No audio or song is needed, so the times are
 * exact. The last test instead runs the changer's real thread and steers it with atomics, so that
 * switches pile up while one is being applied.
 */
#include "common/player/CPKEffectChanger.h"
#include "common/player/CPKSeqPlayer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Keeps only the effect ids, in call order, so a program applied twice shows up as two entries.
struct RecordingSink : CPKMarkerProgramSink
{
    std::vector<juce::Uuid> applied, prepared;
    void applyMarkerPrograms (const juce::Uuid& e, const juce::Uuid&, int) override { applied.push_back (e); }
    void prepareMarkerPrograms (const juce::Uuid& e, const juce::Uuid&) override { prepared.push_back (e); }
};

struct Events : CPKSeqPlayerListener
{
    // Holds the kind of notice with the marker index it carried; the order matters, since the test
    // compares the whole list.
    std::vector<std::pair<std::string, int>> seen;
    void currentMarkerChanged (CPKSeqPlayer*, int i, juce::Uuid) override { seen.push_back ({ "current", i }); }
    void markerAdded (CPKSeqPlayer*, int i, juce::Uuid) override { seen.push_back ({ "added", i }); }
    void markerRemoved (CPKSeqPlayer*, int i, juce::Uuid) override { seen.push_back ({ "removed", i }); }
    void markerMoved (CPKSeqPlayer*, int i, juce::Uuid) override { seen.push_back ({ "moved", i }); }
    void markerFlagsChanged (CPKSeqPlayer*, int i, juce::Uuid) override { seen.push_back ({ "selected", i }); }
};
} // namespace

TEST (CPKSeqPlayer, HoldsTwentyTwoMarkersOneLoopMarkerOfEachKind)
{
    CPKSeqPlayer seq;
    EXPECT_EQ (0, seq.insertMarker (0.0, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopStartFlag, false));
    EXPECT_EQ (1, seq.insertMarker (10.0, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopEndFlag, false));
    // A second loop start is refused although there is room, and wasRefusedAsFull tells that
    // refusal apart from a full list.
    EXPECT_EQ (-1, seq.insertMarker (5.0, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopStartFlag, false));
    EXPECT_FALSE (seq.wasRefusedAsFull());
    EXPECT_EQ (-1, seq.insertMarker (std::nan (""), juce::Uuid::null(), juce::Uuid::null(), 0, 0, false));
    // Ordinary markers at 0.0 to 9.5 fill the list: 2 loop markers + 20 = 22. The first shares
    // time 0.0 with the loop start, so equal times are accepted.
    for (int i = 0; i < 20; ++i)
        ASSERT_GE (seq.insertMarker (0.5 * i, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false), 0);
    EXPECT_EQ (22, seq.getMarkerCount (false));
    EXPECT_EQ (20, seq.getMarkerCount (true));
    EXPECT_EQ (-1, seq.insertMarker (3.3, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false));
    EXPECT_TRUE (seq.wasRefusedAsFull());
    EXPECT_EQ (-1, seq.duplicateMarker (3));
    // Insertion keeps the list in time order whatever the order of calls; equal neighbours are
    // allowed, hence LE.
    for (int i = 1; i < 22; ++i)
        EXPECT_LE (seq.getMarkerAt (i - 1)->time, seq.getMarkerAt (i)->time);
}

TEST (CPKSeqPlayer, WritesAndReadsTheSongItemsSeqElement)
{
    CPKSeqPlayer seq;
    // A default-constructed juce::Uuid is a new random id, unlike Uuid::null(), so the two differ
    // and a mix-up of the attributes would show.
    const juce::Uuid effect, sieve;
    seq.insertMarker (0.0, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopStartFlag, false);
    seq.insertMarker (12.5, effect, sieve, 2, 0, true);
    seq.insertMarker (60.0, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopEndFlag, false);
    const auto xml = seq.createXml();
    ASSERT_EQ (3, xml->getNumChildElements());
    const auto* mid = xml->getChildElement (1);
    EXPECT_EQ ("Data", mid->getTagName());
    EXPECT_EQ (effect.toString(), mid->getStringAttribute ("EffectID"));
    EXPECT_EQ (sieve.toString(), mid->getStringAttribute ("ChaffID"));
    EXPECT_EQ (2, mid->getIntAttribute ("ChaffOnOff"));
    // The loop start was given a null effect id, and its element leaves the attribute out.
    EXPECT_FALSE (xml->getChildElement (0)->hasAttribute ("EffectID"));
    EXPECT_FALSE (mid->hasAttribute ("Selected"));

    CPKSeqPlayer back (xml.get(), nullptr);
    ASSERT_EQ (3, back.getMarkerCount (false));
    EXPECT_EQ (seq.getMarkerAt (1)->id, back.getMarkerAt (1)->id);
    EXPECT_DOUBLE_EQ (12.5, back.getMarkerAt (1)->time);
    EXPECT_EQ (effect, back.getMarkerAt (1)->effectId);
    // Selection does not survive the round trip: it is not written, so the marker reads back
    // unselected.
    EXPECT_FALSE (back.getMarkerAt (1)->selected);
    EXPECT_EQ (0, back.getLoopStartMarkerIndex());
    EXPECT_EQ (2, back.getLoopEndMarkerIndex());
}

TEST (CPKSeqPlayer, IndexSkippingTheLoopMarkers)
{
    CPKSeqPlayer seq;
    seq.insertMarker (1.0, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false);                            // 0
    seq.insertMarker (2.0, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopStartFlag, false); // 1
    seq.insertMarker (3.0, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false);                            // 2
    seq.insertMarker (4.0, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopEndFlag, false);   // 3
    seq.insertMarker (5.0, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false);                            // 4
    const int expected[] = { 0, 2, 4 };
    for (int i = 0; i < 3; ++i)
    {
        // With false, the count of ordinary markers becomes a list index: 1 gives 2, stepping over
        // the loop start at 1, and 2 gives 4. With true these indices come back unchanged.
        EXPECT_EQ (expected[i], seq.mapIndexSkippingLoop (i, false));
        EXPECT_EQ (i, seq.mapIndexSkippingLoop (i, true));
    }
}

// The current marker is the last one at or before the heard time; its programs are applied once
// per change, whether playback passes it or a seek lands behind it.
TEST (CPKSeqPlayer, AppliesAMarkersProgramsWhenItBecomesCurrent)
{
    CPKSeqPlayer seq;
    RecordingSink sink;
    Events events;
    const juce::Uuid a, b;
    seq.insertMarker (1.0, a, {}, 0, 0, false);
    seq.insertMarker (2.0, b, {}, 1, 0, false);
    seq.setProgramSink (&sink);
    seq.setListener (&events);
    seq.advanceReadAhead (1.5, true);
    // Reading ahead to 1.5 has passed the marker at 1.0 but not the one at 2.0, so only the first
    // is prepared, and nothing is applied yet.
    EXPECT_EQ (std::vector<juce::Uuid> { a }, sink.prepared);
    // 0.5 and 0.9 lie before both markers; 1.0 applies a, 2.0 applies b, and the other times
    // change nothing.
    for (double t : { 0.5, 0.9, 1.0, 1.5, 1.99, 2.0, 3.0 })
        seq.advancePlayback (t, false);
    EXPECT_EQ ((std::vector<juce::Uuid> { a, b }), sink.applied);
    // Jumping back from 3.0 to 1.2 makes a current again, so it is applied a second time.
    seq.advancePlayback (1.2, true);
    EXPECT_EQ ((std::vector<juce::Uuid> { a, b, a }), sink.applied);
    EXPECT_EQ (0, seq.getCurrentMarkerIndex());
    seq.advancePlayback (0.2, true);
    EXPECT_EQ (-1, seq.getCurrentMarkerIndex());
    EXPECT_EQ (3u, sink.applied.size()) << "before every marker there is nothing to apply";
}

TEST (CPKSeqPlayer, TellsItsListenerOfEveryChange)
{
    CPKSeqPlayer seq;
    Events events;
    seq.setListener (&events);
    seq.insertMarker (1.0, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false);
    seq.insertMarker (2.0, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false);
    // Moving 1.0 to 3.0 puts the marker behind the one at 2.0, so its index changes from 0 to 1.
    // The call returns the new index and the notice carries it too; index 0 now means the marker
    // at 2.0.
    EXPECT_EQ (1, seq.setMarkerTime (0, 3.0));
    seq.selectMarker (0, false);
    seq.setMarkerFlags (0, 0); // unchanged: no notice
    // A changed on/off value is reported through markerMoved, which is why a second "moved" is
    // expected though no time changes.
    seq.setSieveOnOff (0, 2);
    seq.removeMarker (1, true);
    const std::vector<std::pair<std::string, int>> expected {
        { "added", 0 }, { "added", 1 }, { "moved", 1 }, { "selected", 0 }, { "moved", 0 }, { "removed", 1 }
    };
    EXPECT_EQ (expected, events.seen);
}

// A switch that arrives while an earlier one waits replaces it: after a slow apply, only the
// latest of a burst is carried out.
TEST (CPKEffectChanger, ANewerSwitchReplacesAWaitingOne)
{
    CPKEffectChanger changer;
    std::atomic<bool> release { false };
    std::atomic<bool> applying { false };
    std::vector<int> done;
    std::mutex doneLock;
    changer.setApplier ([&] (const CPKEffectChanger::Switch& s) {
        applying.store (true);
        // Holds the changer's thread inside the first switch, so later ones have to wait.
        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        std::lock_guard<std::mutex> g (doneLock);
        done.push_back (s.sieveOnOff);
    });
    changer.startThread();
    changer.applyMarkerPrograms (juce::Uuid::null(), juce::Uuid::null(), 1);
    // The first switch must be taken before the burst begins; otherwise it would itself be waiting
    // and could be replaced, leaving 1 out of the result.
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return applying.load(); })) << "the first switch was never taken";
    // While 1 is held, 2 replaces nothing, 3 replaces 2, and so on up to 9, the only one left
    // waiting.
    for (int i = 2; i <= 9; ++i)
        changer.applyMarkerPrograms (juce::Uuid::null(), juce::Uuid::null(), i);
    release.store (true);
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return changer.getAppliedCount() >= 2; }));
    // A third switch, had one been kept, would follow at once.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    std::lock_guard<std::mutex> g (doneLock);
    EXPECT_EQ ((std::vector<int> { 1, 9 }), done);
}
