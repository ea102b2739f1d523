#include "PlayerTestUtil.h"

#include "common/player/CPKAudioPlayerFactory.h"
#include "common/player/CPKEffectChanger.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace playertest;

namespace
{
// A one-second song is enough for every seek rule: the length the rules clamp to is given apart.
struct SeekCase
{
    const char* name;
    bool loop;
    int repeat;
    double length, request, expected;
};
} // namespace

TEST (CPKAudioPlayerManager, SeeksAreClampedWrappedAndNaNRefused)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("one.wav");
    const auto x = tone (440.0, 1.0);
    writeFloatWav (file, x, x);
    const SeekCase cases[] = {
        { "below zero", false, 0, 200.0, -5.0, 0.0 },
        { "past the end", false, 0, 200.0, 210.0, 200.0 },
        { "past the loop, repeat song", true, 2, 200.0, 25.0, 10.0 },
        { "past the loop, repeat list", true, 1, 200.0, 25.0, 25.0 },
        { "inside the loop", true, 2, 200.0, 15.0, 15.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = makePlayer();
        auto input = openSongFile (file.getFullPathName());
        ASSERT_NE (nullptr, input);
        p->loadInput (std::move (input), nullptr, juce::Uuid(), juce::Uuid(), false, c.length);
        ASSERT_TRUE (waitFor ([&] { return ! p->hasPendingSong() && ! p->isRefilling(); }));
        p->setRepeatMode (c.repeat);
        p->setLoopEnd (20.0);
        p->setLoopStart (10.0);
        p->setLoopEnabled (c.loop);
        EXPECT_DOUBLE_EQ (c.expected, p->setPosition (c.request));
        // Not a number never reaches the file player or the clock.
        // (The manager's thread may take the pending seek meanwhile: then no target is left.)
        const double before = p->getSeekTarget();
        p->setPosition (std::nan (""));
        const double after = p->getSeekTarget();
        EXPECT_TRUE (after == before || after < 0.0) << before << " became " << after;
        EXPECT_TRUE (waitFor ([&] { return p->getSeekTarget() < 0.0 && ! p->isRefilling(); }));
        EXPECT_DOUBLE_EQ (c.expected, p->getPosition());
    }
}

TEST (CPKAudioPlayerManager, TempoAndPitchAreKeptInRange)
{
    auto p = makePlayer();
    struct
    {
        double tempo, tempoStored, ratio;
    } tempos[] = { { 0.25, 0.25, 2.0 }, { 4.0, 4.0, 0.5 }, { 0.8, 0.8, 1.25 } };
    for (const auto& t : tempos)
    {
        p->setTempo (t.tempo);
        EXPECT_DOUBLE_EQ (t.tempoStored, p->getTempo());
        EXPECT_DOUBLE_EQ (t.ratio, p->getStretchRatio());
    }
    p->setTempo (std::nan (""));
    EXPECT_DOUBLE_EQ (0.8, p->getTempo());
    p->setPitch (3.0);
    EXPECT_DOUBLE_EQ (2.0, p->getPitch());
    p->setPitch (0.1);
    EXPECT_DOUBLE_EQ (0.5, p->getPitch());
    EXPECT_EQ (0, p->getPlayState());
}

// Played at tempo 1 the music is the file, frame for frame, whatever the device's block size; a
// block longer than the stretcher's is played as several.
TEST (CPKAudioPlayerManager, PlaysTheSongFrameForFrameInAnyBlockSize)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("ramp.wav");
    std::vector<float> left (3 * 44100), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = static_cast<float> (i % 1000) / 1000.0f;
        right[i] = -left[i];
    }
    writeFloatWav (file, left, right);
    for (int block : { 64, 512, 2048 })
    {
        SCOPED_TRACE (testing::Message() << "block " << block);
        auto p = makePlayer();
        ASSERT_TRUE (loadAndWait (*p, file));
        p->startRecordingAndPlay();
        std::vector<float> r;
        const auto l = play (*p, 44100, block, &r);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (left[i], l[i]) << i;
            ASSERT_EQ (right[i], r[i]) << i;
        }
        EXPECT_NEAR (1.0, p->getPosition(), 1e-9);
    }
}

TEST (CPKAudioPlayerManager, TheClockFollowsTheTempoOnlyWhenTempoChangeIsOn)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("tone.wav");
    const auto x = tone (440.0, 4.0);
    writeFloatWav (file, x, x);
    for (bool on : { true, false })
    {
        auto p = makePlayer();
        ASSERT_TRUE (loadAndWait (*p, file));
        p->setTempo (2.0);
        p->setTempoChangeEnabled (on);
        p->startRecordingAndPlay();
        play (*p, 512 * 10);
        EXPECT_NEAR (512 * 10 / 44100.0 * (on ? 2.0 : 1.0), p->getPosition(), 1e-9);
    }
}

// A tone whose phase at the loop end differs from its phase at the loop start: the equal-power fade
// leaves no step larger than the tone's own, no gap, and every pass repeats the loop exactly.
TEST (CPKAudioPlayerManager, LoopWrapsWithoutClickOrGapAtItsExactLength)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("tone.wav");
    const double hz = 441.7;
    const auto x = tone (hz, 6.0);
    writeFloatWav (file, x, x);
    auto p = makePlayer();
    ASSERT_TRUE (loadAndWait (*p, file));
    const double loopStart = 1.0, loopEnd = 1.2345;
    p->setRepeatMode (2);
    p->setLoopEnd (loopEnd);
    p->setLoopStart (loopStart);
    p->setLoopEnabled (true);
    p->setPosition (loopStart);
    ASSERT_TRUE (waitForReadAhead (*p));
    p->startRecordingAndPlay();
    const int loopFrames = static_cast<int> (std::lround ((loopEnd - loopStart) * 44100.0));
    const auto out = play (*p, loopFrames * 21);

    float largestStep = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        largestStep = std::max (largestStep, std::fabs (x[i] - x[i - 1]));
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE (std::fabs (out[i] - out[i - 1]), 1.5f * largestStep) << "step at frame " << i;
    // No gap: every 5 ms window holds the tone. Where the fade meets nearly opposite phases the
    // sum dips, but never to silence over a window.
    for (size_t i = 0; i + 220 < out.size(); i += 110)
    {
        float peak = 0.0f;
        for (size_t k = i; k < i + 220; ++k)
            peak = std::max (peak, std::fabs (out[k]));
        ASSERT_GT (peak, 0.1f) << "gap near frame " << i;
    }
    // Period: pass k equals the second pass, sample for sample.
    for (int k = 2; k < 20; ++k)
        for (int i = 0; i < loopFrames; ++i)
            ASSERT_NEAR (out[static_cast<size_t> (loopFrames + i)], out[static_cast<size_t> (k * loopFrames + i)], 1e-6)
                << "pass " << k << " frame " << i;
    EXPECT_GE (p->getPosition(), loopStart);
    EXPECT_LT (p->getPosition(), loopEnd);
}

TEST (CPKAudioPlayerManager, ALoopOfNoLengthHoldsInsteadOfSpinning)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("tone.wav");
    const auto x = tone (440.0, 2.0);
    writeFloatWav (file, x, x);
    auto p = makePlayer();
    ASSERT_TRUE (loadAndWait (*p, file));
    p->setRepeatMode (2);
    p->setLoopEnd (1.0);
    p->setLoopStart (1.0);
    p->setLoopEnabled (true);
    p->startRecordingAndPlay();
    play (*p, 512 * 50);
    EXPECT_DOUBLE_EQ (1.0, p->getLoopStart());
    EXPECT_LE (p->getPosition(), 1.0 + 1e-9);
    p->stop();
}

// Repeat off: the music stops at the song's end and the song is finished; with no list the player
// unloads it.
TEST (CPKAudioPlayerManager, SongEndStopsAndUnloadsWithoutAList)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("short.wav");
    const auto x = tone (440.0, 0.5);
    writeFloatWav (file, x, x);
    auto p = makePlayer();
    ASSERT_TRUE (loadAndWait (*p, file));
    p->startRecordingAndPlay();
    const auto out = play (*p, 44100);
    // The song counts as finished within a millisecond of its end, so its last block may be cut
    // there: its frames are the song's or silence.
    const size_t cut = 22050 - 44;
    for (size_t i = 0; i < cut; ++i)
        ASSERT_EQ (x[i], out[i]) << i;
    for (size_t i = cut; i < 22050; ++i)
        ASSERT_TRUE (out[i] == x[i] || out[i] == 0.0f) << i;
    for (size_t i = 22050; i < out.size(); ++i)
        ASSERT_EQ (0.0f, out[i]) << i;
    EXPECT_TRUE (waitFor ([&] { return p->hasNoSong() && p->getPlayState() == 0; }));
}

TEST (CPKAudioPlayerManager, SilentWhileStoppedPausedOrPrimed)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("tone.wav");
    const auto x = tone (440.0, 2.0);
    writeFloatWav (file, x, x);
    auto p = makePlayer();
    ASSERT_TRUE (loadAndWait (*p, file));
    for (int state : { 0, 1, 3 })
    {
        SCOPED_TRACE (state);
        p->setPlayState (state, true);
        const double before = p->getPosition();
        const auto out = play (*p, 2048);
        for (float v : out)
            ASSERT_EQ (0.0f, v);
        EXPECT_EQ (before, p->getPosition());
    }
}

// The audio thread plays blocks of changing sizes while the message thread seeks, loads songs,
// changes tempo, loop and play state. Under ThreadSanitizer this shows the hand-over; everywhere it
// shows the output stays finite and the player ends in a sane state.
TEST (CPKAudioPlayerManager, CommandsWhileBlocksRun)
{
    ScratchFolder scratch;
    const auto a = scratch.folder.getChildFile ("a.wav"), b = scratch.folder.getChildFile ("b.wav");
    const auto x = tone (440.0, 2.0), y = tone (660.0, 1.5);
    writeFloatWav (a, x, x);
    writeFloatWav (b, y, y);
    auto p = makePlayer();
    ASSERT_TRUE (loadAndWait (*p, a));
    std::atomic<bool> running { true }, bad { false };
    std::thread audio ([&] {
        std::vector<float> l (1024), r (1024);
        int n = 0;
        while (running.load())
        {
            const int frames = 64 + (n++ * 97) % 960;
            float* out[] = { l.data(), r.data() };
            p->processAudioBlock (out, frames);
            for (int i = 0; i < frames; ++i)
                if (! std::isfinite (l[static_cast<size_t> (i)]))
                    bad.store (true);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    for (int round = 0; round < 60; ++round)
    {
        switch (round % 6)
        {
        case 0: p->setPosition (round * 0.03); break;
        case 1:
        {
            auto input = openSongFile ((round % 12 == 1 ? b : a).getFullPathName());
            p->loadInput (std::move (input), nullptr, juce::Uuid(), juce::Uuid(), true);
            break;
        }
        case 2: p->setTempo (0.5 + (round % 7) * 0.25); p->setTempoChangeEnabled (round % 2 == 0); break;
        case 3: p->setRepeatMode (round % 3); p->setLoopEnabled (round % 2 == 0); break;
        case 4: p->pause(); break;
        default: p->startRecordingAndPlay(); break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    p->stop();
    running.store (false);
    audio.join();
    EXPECT_FALSE (bad.load());
    EXPECT_EQ (0, p->getPlayState());
}

// A marker with a Sieve switch becomes current while the song plays: the effect changer carries
// the switch out before the music has moved a block past the marker.
TEST (CPKAudioPlayerManager, AMarkerSwitchesWithinABlock)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("tone.wav");
    const auto x = tone (440.0, 2.0);
    writeFloatWav (file, x, x);
    auto p = makePlayer();
    ASSERT_TRUE (loadAndWait (*p, file));
    std::atomic<double> appliedAt { -1.0 };
    std::atomic<int> sieveValue { 0 };
    p->getEffectChanger().setApplier ([&] (const CPKEffectChanger::Switch& s) {
        sieveValue.store (s.sieveOnOff);
        appliedAt.store (p->getPosition());
    });
    const double markerTime = 0.3;
    ASSERT_GE (p->insertMarker (markerTime, juce::Uuid::null(), juce::Uuid::null(), 2, 0, false), 0);
    p->startRecordingAndPlay();
    const double block = 512 / 44100.0;
    // A device never faster than the threads: once a block has passed the marker, the next one
    // waits until the switch has been carried out. The block that passes the marker wakes the
    // player's thread at once, so the position seen by the switch is that block's end.
    while (p->getPosition() < markerTime + 10 * block)
    {
        play (*p, 512);
        if (p->getPosition() >= markerTime)
        {
            ASSERT_TRUE (waitFor ([&] { return appliedAt.load() >= 0.0; }));
        }
    }
    ASSERT_EQ (2, sieveValue.load());
    EXPECT_GE (appliedAt.load(), markerTime);
    EXPECT_LE (appliedAt.load(), markerTime + block + 1e-9);
    EXPECT_EQ (1, p->getCurrentMarkerIndex());
}

// At a device rate other than 44.1 kHz the music is converted: a tone keeps its pitch and level and
// the clock keeps the song's time, at each usual rate and block size.
TEST (CPKAudioPlayerManager, MusicKeepsItsPitchAndTimeAtOtherDeviceRates)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("tone.wav");
    const auto music = tone (1000.0, 3.0, 0.5);
    writeFloatWav (file, music, music);
    const struct
    {
        double rate;
        int block;
    } cases[] = { { 48000.0, 480 }, { 96000.0, 1024 }, { 88200.0, 64 }, { 192000.0, 2048 }, { 32000.0, 256 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, block " << c.block);
        auto p = makePlayer();
        p->setDeviceSampleRate (c.rate);
        ASSERT_TRUE (loadAndWait (*p, file));
        p->startRecordingAndPlay();
        const int frames = static_cast<int> (c.rate); // one second at the device rate
        const auto heard = play (*p, frames, c.block);
        ASSERT_EQ (static_cast<size_t> (frames), heard.size());
        // Past the converter's start-up, half a second of steady tone.
        const size_t from = static_cast<size_t> (c.rate * 0.25), to = static_cast<size_t> (c.rate * 0.75);
        int crossings = 0;
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            crossings += (heard[i - 1] < 0.0f) != (heard[i] < 0.0f);
            sum += heard[i] * heard[i];
        }
        EXPECT_NEAR (1000.0, crossings, 4.0) << "1000 crossings are 1 kHz over half a second";
        EXPECT_NEAR (0.5 / std::sqrt (2.0), std::sqrt (sum / static_cast<double> (to - from)), 0.01);
        EXPECT_NEAR (1.0, p->getPosition(), 0.02) << "the song's clock";
        EXPECT_DOUBLE_EQ (c.rate, p->getDeviceSampleRate());
    }
    // Back at 44.1 kHz nothing is converted: the file comes out frame for frame.
    auto p = makePlayer();
    p->setDeviceSampleRate (48000.0);
    p->setDeviceSampleRate (44100.0);
    ASSERT_TRUE (loadAndWait (*p, file));
    p->startRecordingAndPlay();
    const auto heard = play (*p, 4410);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ (music[i], heard[i]) << i;
}

// The loop markers' times come in one call under the player lock; without a sequence the caller's
// values stand. Adding a marker can switch marker playback on first, even when nothing is added.
TEST (CPKAudioPlayerManager, LoopMarkerTimesAndAddingAMarker)
{
    auto p = makePlayer();
    double start = 1.5, end = 2.5;
    EXPECT_FALSE (p->getLoopMarkerTimes (start, end));
    EXPECT_EQ (start, 1.5);
    EXPECT_EQ (end, 2.5);
    p->setMarkerPlayback (false);
    EXPECT_EQ (p->addMarker (0.5, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false, true), -1);
    EXPECT_TRUE (p->isAutoChangeOn());

    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("tone.wav");
    const auto x = tone (440.0, 2.0);
    writeFloatWav (file, x, x);
    ASSERT_TRUE (loadAndWait (*p, file));
    p->setMarkerPlayback (false);
    EXPECT_GE (p->addMarker (0.7, juce::Uuid::null(), juce::Uuid::null(), 0, 0, false, false), 0);
    EXPECT_FALSE (p->isAutoChangeOn());
    // The loop setters move (or make) the loop markers; the times read back are theirs.
    p->setLoopStart (0.25);
    p->setLoopEnd (1.75);
    start = end = -1.0;
    ASSERT_TRUE (p->getLoopMarkerTimes (start, end));
    EXPECT_DOUBLE_EQ (start, 0.25);
    EXPECT_DOUBLE_EQ (end, 1.75);
}

// The marker table answers by place and by marker ID with copies taken under the player lock, and
// with empty answers past either end or without a song; marker playback tells its listeners only
// when it changes.
TEST (CPKAudioPlayerManager, MarkerTableByPlaceAndByIdAndMarkerPlayback)
{
    auto p = makePlayer();
    EXPECT_EQ (p->getSeqPlayer(), nullptr);
    EXPECT_EQ (p->getNumMarkers (false), 0);
    EXPECT_FALSE (p->getMarkerBefore (1));
    EXPECT_FALSE (p->getMarkerAfterId (juce::Uuid()));
    EXPECT_EQ (p->getMarkerSieveOnOff (0), 0);

    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("tone.wav");
    const auto x = tone (440.0, 4.0);
    writeFloatWav (file, x, x);
    ASSERT_TRUE (loadAndWait (*p, file));
    ASSERT_NE (p->getSeqPlayer(), nullptr);
    const int loopMarkers = p->getNumMarkers (false);
    EXPECT_EQ (p->getNumMarkers (true), 0) << "a new song holds only its loop markers";
    const juce::Uuid effect;
    const int a = p->addMarker (1.0, effect, juce::Uuid::null(), 1, 0, false, false);
    const int b = p->addMarker (2.0, juce::Uuid::null(), juce::Uuid::null(), 2, 0, false, false);
    ASSERT_GE (a, 0);
    ASSERT_EQ (b, a + 1);
    EXPECT_EQ (p->getNumMarkers (false), loopMarkers + 2);
    EXPECT_EQ (p->getNumMarkers (true), 2);
    EXPECT_EQ (p->getSeqPlayer()->getMarkerCount (false), p->getNumMarkers (false));

    const auto first = p->getMarkerAt (a), second = p->getMarkerAt (b);
    ASSERT_TRUE (first && second);
    EXPECT_EQ (p->getMarkerSieveOnOff (a), 1);
    EXPECT_EQ (p->getMarkerSieveOnOff (b), 2);
    EXPECT_EQ (p->getMarkerSieveOnOff (p->getNumMarkers (false)), 0);
    EXPECT_EQ (p->getMarkerSieveOnOff (-1), 0);
    ASSERT_TRUE (p->getMarkerAfter (a));
    EXPECT_EQ (p->getMarkerAfter (a)->id, second->id);
    ASSERT_TRUE (p->getMarkerBefore (b));
    EXPECT_EQ (p->getMarkerBefore (b)->id, first->id);
    ASSERT_TRUE (p->getMarkerAfterId (first->id));
    EXPECT_EQ (p->getMarkerAfterId (first->id)->id, second->id);
    ASSERT_TRUE (p->getMarkerBeforeId (second->id));
    EXPECT_EQ (p->getMarkerBeforeId (second->id)->id, first->id);
    EXPECT_FALSE (p->getMarkerBefore (0));
    EXPECT_FALSE (p->getMarkerAfter (p->getNumMarkers (false) - 1));
    EXPECT_FALSE (p->getMarkerBeforeId (p->getMarkerAt (0)->id));
    EXPECT_FALSE (p->getMarkerAfterId (p->getMarkerAt (p->getNumMarkers (false) - 1)->id));
    EXPECT_FALSE (p->getMarkerAfterId (juce::Uuid())) << "an unknown ID";

    struct Playback : CPKAudioPlayerManagerListener
    {
        std::vector<bool> heard;
        void markerPlaybackChanged (CPKAudioPlayerManager*, bool on) override { heard.push_back (on); }
    } listener;
    p->setMarkerPlayback (false);
    p->addListener (&listener);
    p->setMarkerPlayback (true);
    p->setMarkerPlayback (false);
    p->setMarkerPlayback (false);
    p->setMarkerPlayback (true);
    p->removeListener (&listener);
    EXPECT_EQ (listener.heard, (std::vector<bool> { true, false, true })) << "only changes are told";
    EXPECT_TRUE (p->isAutoChangeOn());
}
