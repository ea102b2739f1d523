/*
 * Feeds a recorder with ramps and checks what reaches a writer held in memory. render passes the
 * input through and queues frames only while recording; the queue is written later, outside
 * render, so the tests poll written() under its mutex. stopAndRewind flushes what is left and
 * closes. Each writer is a local declared after its recorder and is destroyed before it, so a test
 * has to call stopAndRewind before its scope ends.
 */
#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/transport/CAudioFileRecorderPcm.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
// Collects what the recorder writes; can be told to take only part of each block, as a full disk does.
class MemoryWriter : public CAudioRecorderOutput
{
public:
    explicit MemoryWriter (uint32_t rate = 44100, uint32_t takeAtMost = 0xFFFFFFFFu) : rate (rate), takeAtMost (takeAtMost) {}
    void discard() override {}
    uint32_t getSampleRate() const override { return rate; }
    uint16_t getNumChannels() const override { return 2; }
    uint16_t getBitsPerSample() const override { return 32; }
    uint32_t writeFloat (float* const* ch, uint32_t frames) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        const uint32_t n = std::min (frames, takeAtMost);
        // Only channel 0 is read, so the same writer also serves a recorder built with one
        // channel.
        left.insert (left.end(), ch[0], ch[0] + n);
        return n;
    }
    size_t written()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return left.size();
    }
    std::vector<float> left;

private:
    std::mutex mutex;
    uint32_t rate, takeAtMost;
};

// Sample i is start + i, so the written data shows which frame it came from. The return value is
// the number of frames queued, 0 when not recording.
int renderBlock (CAudioFileRecorderPcm& rec, int frames, float start)
{
    std::vector<float> l (static_cast<size_t> (frames)), r (static_cast<size_t> (frames)), ol (l.size()), orr (l.size());
    for (int i = 0; i < frames; ++i)
        l[static_cast<size_t> (i)] = r[static_cast<size_t> (i)] = start + static_cast<float> (i);
    const float* in[2] = { l.data(), r.data() };
    float* out[2] = { ol.data(), orr.data() };
    const int n = rec.render (in, out, frames);
    EXPECT_EQ (ol, l);
    return n;
}
} // namespace

TEST (CAudioFileRecorderPcm, StatesBeforeAndAfterOpen)
{
    CAudioFileRecorderPcm rec (2);
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateReady);
    rec.play();
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateRecording);
    EXPECT_EQ (renderBlock (rec, 100, 0.0f), 100);
    MemoryWriter w;
    ASSERT_TRUE (rec.open (&w));
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateReady);
    // Ready: passes through and meters, records nothing.
    EXPECT_EQ (renderBlock (rec, 100, 0.5f), 0);
    float levels[2];
    rec.getLevels (levels);
    // The block peaks at 0.5 + 99 = 99.5, about 40 dB over full scale, yet the meter is expected
    // to give 3.5, so don't compare it with the plain logarithm.
    EXPECT_EQ (levels[0], 3.5f);
    rec.getLevels (levels);
    EXPECT_EQ (levels[0], -200.0f);
    rec.stopAndRewind();
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateStopped);
    rec.play();
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateStopped);
    EXPECT_EQ (w.written(), 0u);
}

TEST (CAudioFileRecorderPcm, BlocksWaitForTheQueueToPass1024AndCloseWritesTheRest)
{
    CAudioFileRecorderPcm rec (2);
    MemoryWriter w;
    ASSERT_TRUE (rec.open (&w));
    rec.play();
    EXPECT_EQ (renderBlock (rec, 1000, 0.0f), 1000);
    CThread::sleep (30);
    EXPECT_EQ (w.written(), 0u);
    // Now 1500 frames wait, which passes 1024: one block of 1024 goes out and 476 stay queued
    // until the close.
    EXPECT_EQ (renderBlock (rec, 500, 1000.0f), 500);
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return w.written() == 1024; }));
    rec.stop();
    EXPECT_EQ (renderBlock (rec, 300, -1.0f), 0);
    rec.stopAndRewind();
    // The second block started at 1000.0, so sample i must equal i across the seam. A paused block
    // that slipped in would show as -1 at index 1500 and raise the count to 1800.
    ASSERT_EQ (w.written(), 1500u);
    for (size_t i = 0; i < 1500; ++i)
        ASSERT_EQ (w.left[i], static_cast<float> (i)) << i;
    EXPECT_FALSE (rec.hasWriteError());
}

TEST (CAudioFileRecorderPcm, WriterErrorsAreReported)
{
    CAudioFileRecorderPcm rec (2);
    MemoryWriter w (44100, 10);
    ASSERT_TRUE (rec.open (&w));
    rec.play();
    renderBlock (rec, 2000, 0.0f);
    rec.stopAndRewind();
    EXPECT_TRUE (rec.hasWriteError());
    // Holds only if each frame the writer refuses is counted once.
    EXPECT_EQ (rec.getWriteErrors(), 2000u - w.written());
}

TEST (CAudioFileRecorderPcm, PositionPercentIsTheShareOfTheMinute)
{
    struct Case
    {
        int seconds;
        double percent;
    };
    // Whole minutes drop out: 61 s is 1 s into its minute, 1/60 or 1.67 %, and 150 s is 30 s into
    // the third, 50 %.
    for (const auto& c : { Case { 61, 100.0 / 60.0 }, Case { 150, 50.0 }, Case { 30, 50.0 } })
    {
        CAudioFileRecorderPcm rec (1);
        // At 1000 Hz a block of 1000 frames is exactly one second.
        MemoryWriter w (1000);
        ASSERT_TRUE (rec.open (&w));
        rec.play();
        for (int s = 0; s < c.seconds; ++s)
            renderBlock (rec, 1000, 0.0f);
        EXPECT_NEAR (rec.getPositionSeconds(), c.seconds, 1e-9);
        EXPECT_NEAR (rec.getPositionPercent(), c.percent, 1e-9) << c.seconds;
        rec.stopAndRewind();
    }
}
