/*
 * Plays inputs through the PCM player and checks the rendered frames, the reported position and
 * state, and the notifications. Most tests use a ramp input whose sample values can be turned back
 * into frame numbers, so they see exactly which part of the input was heard. The usual order is to
 * set an input, locate if needed, wait until the player is primed, play, and then render blocks as
 * an audio device would. Waiting matters because the buffer is filled apart from render, which
 * gives silence while nothing is ready.
 */
#include "PlayerTestUtil.h"

#include "externals/Kelpie/library/CMarker.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"
#include "externals/Kelpie/library/transport/CDynamicControl.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

using kelpie::test::RampInput;
using kelpie::test::renderFrames;
using kelpie::test::waitPrimed;

namespace
{
// Counts end notifications. The count is atomic because tests poll it while the player may be
// notifying from another thread.
class PcmCountingListener : public CAudioFileTransportListener
{
public:
    void transportFinished (CAudioFileTransport*) override { ++count; }
    std::atomic<int> count { 0 };
};

// Joins a player to a ramp input and a listener. The player holds the addresses of both, so the
// destructor closes it before any member is destroyed. The input is also declared ahead of the
// player and therefore outlives it.
struct PlayerFixture
{
    explicit PlayerFixture (int64_t frames, uint16_t inputChannels = 2, uint32_t rate = 44100)
        : input (rate, inputChannels, frames)
    {
        player.addListener (&listener);
        EXPECT_TRUE (player.setInput (&input));
    }
    ~PlayerFixture() { player.close(); }
    RampInput input;
    CAudioFilePlayerPcmOutput player { 2 };
    PcmCountingListener listener;
};
} // namespace

// A 48 kHz file made by sox, played in 512-frame blocks, equals the converter's output of the whole
// file, sample for sample.
TEST (CAudioFilePlayerPcmOutput, SoxFileRendersAsTheConverterConvertsIt)
{
    const auto dir = plektra::test::freshDir ("soxrender");
    const auto path = dir / "in.wav";
    ASSERT_EQ (plektra::test::runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", path.string(), "synth",
                                            "3", "sine", "997", "whitenoise", "vol", "0.5" }),
               0)
        << "sox is required";

    // The expected samples come from converting the whole file in one call. The player gets a
    // reader of its own further down, so the two reads share no state.
    CWavFileRead reference;
    ASSERT_EQ (reference.open (path.wstring().c_str()), 0);
    const auto frames = static_cast<uint32_t> (reference.getLengthFrames());
    std::vector<float> l (frames), r (frames);
    float* ch[2] = { l.data(), r.data() };
    ASSERT_EQ (reference.readFloat (ch, frames, 0), frames);
    CRealTimeFsConverterPcmOutput conv (2);
    conv.setSampleRates (48000, 44100);
    // Going from 48000 to 44100 gives fewer frames than went in, about 132300 from 144000, so
    // buffers of the input length are large enough.
    std::vector<float> el (frames), er (frames);
    float* out[2] = { el.data(), er.data() };
    const unsigned expected = conv.process (ch, out, frames);
    ASSERT_GT (expected, 130000u);

    CWavFileRead file;
    ASSERT_EQ (file.open (path.wstring().c_str()), 0);
    CAudioFilePlayerPcmOutput player (2);
    // With loop on, the player stays in the playing state at the end of the input and does not
    // stop and rewind while the last blocks are compared.
    player.setLoop (true);
    ASSERT_TRUE (player.setInput (&file));
    ASSERT_TRUE (waitPrimed (player));
    player.play();
    const auto got = renderFrames (player, expected, 512);
    player.close();
    ASSERT_EQ (got.left.size(), expected);
    for (unsigned i = 0; i < expected; ++i)
    {
        ASSERT_EQ (got.left[i], el[i]) << "frame " << i;
        ASSERT_EQ (got.right[i], er[i]) << "frame " << i;
    }
}

TEST (CAudioFilePlayerPcmOutput, PrimingGateAfterLocateAndShortSongs)
{
    PlayerFixture f (441000);
    ASSERT_TRUE (waitPrimed (f.player));
    f.player.play();
    f.player.setPositionSeconds (2.0);
    std::vector<float> l (512), r (512);
    float* out[2] = { l.data(), r.data() };
    // Silence until the new place is primed; a test thread that lost its core for a while may find
    // it primed already, and then the block starts at the new place. Never the old place's audio.
    const int first = f.player.render (nullptr, out, 512);
    if (first == 0)
        EXPECT_EQ (l[0], 0.0f);
    else
        EXPECT_EQ (RampInput::frameOf (l[0]), 88200);
    ASSERT_TRUE (waitPrimed (f.player));
    const auto got = renderFrames (f.player, 1000);
    ASSERT_GE (got.left.size(), 1000u);
    // If the first block was silent, playback starts at 2.0 * 44100 = 88200. If it already held
    // 512 frames, this one continues at 88712, so no frame is lost or repeated either way.
    EXPECT_EQ (RampInput::frameOf (got.left[0]), 88200 + first);
    EXPECT_EQ (RampInput::frameOf (got.left[999]), 89199 + first);

    // Under 65536 frames: the gate opens once the input is read to its end.
    PlayerFixture shortSong (30000);
    shortSong.player.setLoop (true);
    ASSERT_TRUE (waitPrimed (shortSong.player));
    shortSong.player.play();
    EXPECT_EQ (renderFrames (shortSong.player, 30000).left.size(), 30000u);
}

TEST (CAudioFilePlayerPcmOutput, EndOfInputWithAndWithoutLoop)
{
    {
        PlayerFixture f (20000);
        f.player.setLoop (true);
        ASSERT_TRUE (waitPrimed (f.player));
        f.player.play();
        const auto got = renderFrames (f.player, 20000, 512);
        EXPECT_EQ (got.left.size(), 20000u);
        // 20000 = 39 * 512 + 32: one short block, then only silence; the state stays playing.
        std::vector<float> l (512), r (512);
        float* out[2] = { l.data(), r.data() };
        EXPECT_EQ (f.player.render (nullptr, out, 512), 0);
        EXPECT_EQ (f.player.getState(), CAudioFileTransport::statePlaying);
        // The flag is polled because it may be set a little later than the block that ran out of
        // data.
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return f.player.isLoopEndReached(); }));
        EXPECT_EQ (f.listener.count, 0);
    }
    {
        PlayerFixture f (20000);
        ASSERT_TRUE (waitPrimed (f.player));
        f.player.play();
        renderFrames (f.player, 20000, 512);
        // State and position are read only after the notification has arrived, since the stop may
        // complete some time after the last frame was rendered.
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return f.listener.count == 1; }));
        EXPECT_EQ (f.player.getState(), CAudioFileTransport::stateStopped);
        EXPECT_EQ (f.player.getPositionSeconds(), 0.0);
    }
}

TEST (CAudioFilePlayerPcmOutput, MonoInputLeavesTheSecondChannelSilent)
{
    PlayerFixture f (100000, 1);
    ASSERT_TRUE (waitPrimed (f.player));
    f.player.play();
    const auto got = renderFrames (f.player, 4096);
    ASSERT_EQ (got.left.size(), 4096u);
    EXPECT_EQ (RampInput::frameOf (got.left[100]), 100);
    // The missing channel must be written as zeros and must not be a copy of the first one.
    for (float v : got.right)
        ASSERT_EQ (v, 0.0f);
}

TEST (CAudioFilePlayerPcmOutput, MoreInputChannelsThanOursAreDroppedSafely)
{
    PlayerFixture f (100000, 6);
    ASSERT_TRUE (waitPrimed (f.player));
    f.player.play();
    const auto got = renderFrames (f.player, 2048);
    ASSERT_EQ (got.left.size(), 2048u);
    // Of six input channels the first two are kept, so the right output carries input channel 1.
    EXPECT_EQ (got.right[7], RampInput::valueAt (7, 1));
}

TEST (CAudioFilePlayerPcmOutput, FadeInFollowsWhatIsHeard)
{
    PlayerFixture f (441000);
    // The checks below describe a fade-in of one second: gain 0 at frame 0, 22050 / 44100 = 0.5
    // halfway, and untouched samples once 44100 frames have passed.
    f.player.getDynamicControl()->setFade (1, 1.0f, 0, 0.0f);
    f.player.setPositionSeconds (0.0);
    ASSERT_TRUE (waitPrimed (f.player));
    f.player.play();
    const auto got = renderFrames (f.player, 44100 + 10);
    ASSERT_GE (got.left.size(), 44110u);
    EXPECT_EQ (got.left[0], 0.0f);
    EXPECT_NEAR (got.left[22050], RampInput::valueAt (22050) * 0.5f, 1e-9f);
    EXPECT_EQ (got.left[44105], RampInput::valueAt (44105));
}

TEST (CAudioFilePlayerPcmOutput, WindingJumpsAndDisplay)
{
    PlayerFixture f (44100 * 60);
    ASSERT_TRUE (waitPrimed (f.player));
    f.player.setPositionSeconds (10.0);
    // The first jump of 2 s happens within the call itself, so the position reads 12.0 before
    // anything is rendered.
    f.player.fastForward();
    EXPECT_NEAR (f.player.getPositionSeconds(), 12.0, 1e-9);
    ASSERT_TRUE (waitPrimed (f.player));
    // After a little more than 0.5 s of output the display has moved 0.5 s plus a 3 s jump.
    const auto got = renderFrames (f.player, 22050 + 512, 512);
    ASSERT_GE (got.left.size(), 22050u);
    // Rendering 22562 frames takes about 0.512 s, so the display stands near 15.512; the tolerance
    // covers what goes beyond the half second.
    EXPECT_NEAR (f.player.getPositionSeconds(), 12.0 + 3.5, 0.03);
    EXPECT_EQ (RampInput::frameOf (got.left[0]), 12 * 44100);

    f.player.setLoop (true);
    f.player.stop();
    f.player.setPositionSeconds (1.5);
    // From 1.5 s the backward jump would pass the start, so the position is held at 0. With loop
    // on this also sets the loop start flag, and play still works afterwards.
    f.player.rewind();
    EXPECT_EQ (f.player.getPositionSeconds(), 0.0);
    EXPECT_TRUE (f.player.isLoopStartReached());
    f.player.play();
    EXPECT_EQ (f.player.getState(), CAudioFileTransport::statePlaying);
}

TEST (CAudioFilePlayerPcmOutput, PreviewsPlayThenReturnAndNotify)
{
    struct Case
    {
        const char* name;
        bool ahead;
        double start, plays, endsAt;
    };
    // The input lasts 441000 / 44100 = 10 s and a preview plays at most 2 s. Ahead from 8.8 only
    // 1.2 s are left, and behind at 1.0 only the one second before it exists. In each case the
    // position returns to where the preview was started.
    const Case cases[] = {
        { "ahead 1.2 s before the end", true, 8.8, 1.2, 8.8 },
        { "ahead in the middle", true, 3.0, 2.0, 3.0 },
        { "behind at 1.0 s", false, 1.0, 1.0, 1.0 },
        { "behind at 5.0 s", false, 5.0, 2.0, 5.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayerFixture f (441000);
        f.player.setLoop (true);
        f.player.setPositionSeconds (c.start);
        ASSERT_TRUE (waitPrimed (f.player));
        c.ahead ? f.player.previewAhead() : f.player.previewBehind();
        EXPECT_EQ (f.player.getState(), c.ahead ? CAudioFileTransport::statePreviewAhead : CAudioFileTransport::statePreviewBehind);
        // A second wait is needed because a preview can begin at another place than the one primed
        // before: behind at 5.0 s starts at 3.0 s.
        ASSERT_TRUE (waitPrimed (f.player));
        const auto want = static_cast<size_t> (44100 * c.plays);
        // Once the preview has ended only silence follows, so the wait for one more frame runs out.
        const auto got = renderFrames (f.player, want + 1, 512, 1.0);
        EXPECT_NEAR (static_cast<double> (got.left.size()), static_cast<double> (want), 1.0);
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return f.listener.count == 1; }));
        // Loop is on here, yet a finished preview still stops and notifies once, unlike the end of
        // normal playback.
        EXPECT_EQ (f.player.getState(), CAudioFileTransport::stateStopped);
        EXPECT_NEAR (f.player.getPositionSeconds(), c.endsAt, 1.0 / 44100);
    }
}

TEST (CAudioFilePlayerPcmOutput, MarkersFollowTheTable)
{
    PlayerFixture f (44100 * 30);
    // The markers are added after the input was handed to the player, which must still find them.
    f.input.getMarker().add (10.0);
    f.input.getMarker().add (20.0);
    struct Case
    {
        const char* name;
        double at;
        bool playing;
        double expected;
    };
    // While playing, a marker passed only 0.5 s ago is skipped in favour of the one before it, but
    // one passed 1.5 s ago is taken. When stopped exactly on a marker, the earlier one is chosen,
    // and with none earlier the start is used.
    const Case cases[] = {
        { "playing at 20.5 goes to 10", 20.5, true, 10.0 },
        { "playing at 21.5 goes to 20", 21.5, true, 20.0 },
        { "stopped at 20 goes to 10", 20.0, false, 10.0 },
        { "playing at 5 goes to the start", 5.0, true, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Stopping first keeps the playing state of the previous row from leaking into the stopped
        // case.
        f.player.stop();
        f.player.setPositionSeconds (c.at);
        if (c.playing)
            f.player.play();
        EXPECT_TRUE (f.player.gotoPreviousMarker());
        EXPECT_NEAR (f.player.getPositionSeconds(), c.expected, 1e-9);
    }
    f.player.stop();
    // Index -1 stands for the start of the input. The two markers have indexes 0 and 1, so 2 is
    // refused and the position stays at 3.0.
    EXPECT_TRUE (f.player.gotoMarker (-1));
    EXPECT_EQ (f.player.getPositionSeconds(), 0.0);
    f.player.setPositionSeconds (3.0);
    EXPECT_FALSE (f.player.gotoMarker (2));
    EXPECT_NEAR (f.player.getPositionSeconds(), 3.0, 1e-9);
    EXPECT_TRUE (f.player.gotoNextMarker());
    EXPECT_NEAR (f.player.getPositionSeconds(), 10.0, 1e-9);
    EXPECT_EQ (f.player.getMarkerIndex(), 0);
}

TEST (CAudioFilePlayerPcmOutput, RatesInputsAndLevels)
{
    PlayerFixture f (441000);
    EXPECT_EQ (f.player.setPositionPercent (150.0), 100.0);
    float levels[2];
    f.player.getLevels (levels);
    // Reading the levels resets them, so a second read with nothing rendered in between gives
    // -200.
    f.player.getLevels (levels);
    EXPECT_EQ (levels[0], -200.0f);
    EXPECT_EQ (levels[1], -200.0f);
    // Same rate: nothing restarts; a rate of 0 is refused.
    ASSERT_TRUE (waitPrimed (f.player));
    f.player.setPositionSeconds (0.0);
    ASSERT_TRUE (waitPrimed (f.player));
    EXPECT_EQ (f.player.setOutputSampleRate (44100.0f), 44100.0f);
    // Data still being there right after the call shows that setting an unchanged rate did not
    // flush the buffer.
    EXPECT_FALSE (f.player.isNoData());
    EXPECT_EQ (f.player.setOutputSampleRate (0.0f), 44100.0f);
    EXPECT_EQ (f.player.setOutputSampleRate (48000.0f), 48000.0f);
    // The delay is counted at the input rate of 44100 and not at the new output rate, which gives
    // about 0.27 ms.
    EXPECT_NEAR (f.player.getLatencySeconds(), 24.0 / 44100.0 * 0.5, 1e-12);

    // An input with a rate of 0 is refused and leaves the thread stopped. A null input is
    // accepted, but play then has nothing to start and the state stays stopped.
    RampInput broken (0, 2, 1000);
    EXPECT_FALSE (f.player.setInput (&broken));
    EXPECT_FALSE (f.player.isThreadRunning());
    EXPECT_TRUE (f.player.setInput (nullptr));
    f.player.play();
    EXPECT_EQ (f.player.getState(), CAudioFileTransport::stateStopped);
    // The buffers start at 1.0, so a zero in the last frame proves that render clears the whole
    // block even without an input.
    std::vector<float> l (64, 1.0f), r (64, 1.0f);
    float* out[2] = { l.data(), r.data() };
    EXPECT_EQ (f.player.render (nullptr, out, 64), 0);
    EXPECT_EQ (l[63], 0.0f);
}
