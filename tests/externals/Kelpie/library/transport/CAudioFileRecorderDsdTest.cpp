#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "tests/support/TestSupport.h"
#include "externals/Kelpie/library/transport/CAudioFileRecorderDsd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Collects the DSD bytes of channel 0; can take only part of each block, as a full disk does.
class DsdMemoryWriter : public CAudioRecorderOutput
{
public:
    explicit DsdMemoryWriter (uint32_t takeAtMostBits = 0xFFFFFFFFu) : takeAtMost (takeAtMostBits) {}
    void discard() override {}
    uint32_t getSampleRate() const override { return 2822400; }
    uint16_t getNumChannels() const override { return 2; }
    uint16_t getBitsPerSample() const override { return 1; }
    uint32_t writeDsd (uint8_t* const* ch, uint32_t bits) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        const uint32_t n = std::min (bits, takeAtMost) / 8;
        left.insert (left.end(), ch[0], ch[0] + n);
        right.insert (right.end(), ch[1], ch[1] + n);
        return n * 8;
    }
    size_t written()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return left.size();
    }
    std::vector<uint8_t> left, right;

private:
    std::mutex mutex;
    uint32_t takeAtMost;
};

// Renders `bytes` bytes of value `value` (right channel absent when noRight) and checks the pass-through.
int recordBytes (CAudioFileRecorderDsd& rec, size_t bytes, uint8_t value, bool noRight = false)
{
    std::vector<uint8_t> l (bytes, value), r (bytes, value), ol (bytes), orr (bytes);
    const float* in[2] = { reinterpret_cast<const float*> (l.data()), noRight ? nullptr : reinterpret_cast<const float*> (r.data()) };
    float* out[2] = { reinterpret_cast<float*> (ol.data()), reinterpret_cast<float*> (orr.data()) };
    const int n = rec.render (in, out, static_cast<int> (bytes * 8));
    EXPECT_EQ (ol, l);
    EXPECT_EQ (orr, noRight ? std::vector<uint8_t> (bytes, 0x96) : r);
    return n;
}

bool waitFor (const std::function<bool()>& done)
{
    return plektra::test::waitUntil (done);
}
} // namespace

// Ready passes through and meters but queues nothing; recording queues, and a block is written once
// more than 4096 bytes wait; closing writes the rest and restarts the count.
TEST (CAudioFileRecorderDsd, StatesQueueingAndClose)
{
    CAudioFileRecorderDsd rec (2);
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateReady);
    DsdMemoryWriter w;
    ASSERT_TRUE (rec.open (&w));
    EXPECT_EQ (recordBytes (rec, 1000, 0xAA), 0) << "ready: nothing recorded";
    rec.play();
    ASSERT_EQ (rec.getState(), CAudioFileTransport::stateRecording);
    EXPECT_EQ (recordBytes (rec, 4000, 0x5A), 32000);
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    EXPECT_EQ (w.written(), 0u) << "4000 bytes are less than a block";
    EXPECT_EQ (recordBytes (rec, 1000, 0x5A), 8000);
    EXPECT_TRUE (waitFor ([&] { return w.written() == 4096; }));
    EXPECT_NEAR (rec.getPositionSeconds(), 40000 / 2822400.0, 1e-12);
    rec.stop();
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateReady);
    EXPECT_EQ (recordBytes (rec, 500, 0x11), 0) << "paused";
    rec.stopAndRewind();
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateStopped);
    EXPECT_FALSE (rec.isThreadRunning());
    EXPECT_EQ (w.written(), 5000u) << "the 904 bytes left in the queue reach the file, the paused block does not";
    EXPECT_EQ (w.left, std::vector<uint8_t> (5000, 0x5A));
    EXPECT_EQ (rec.getPositionSeconds(), 0.0);
    rec.play();
    EXPECT_EQ (rec.getState(), CAudioFileTransport::stateStopped) << "closed: play does nothing";
}

// A missing input channel passes as idle bytes and queues as idle bytes, never read through null.
TEST (CAudioFileRecorderDsd, MissingChannelIsIdleAndWriterShortfallIsReported)
{
    CAudioFileRecorderDsd rec (2);
    DsdMemoryWriter w (4096 * 8 - 800);
    ASSERT_TRUE (rec.open (&w));
    rec.play();
    EXPECT_EQ (recordBytes (rec, 8192, 0xF0, true), 8192 * 8);
    rec.stopAndRewind();
    EXPECT_TRUE (rec.hasWriteError());
    EXPECT_EQ (rec.getWriteErrors(), 2u * 800u);
    ASSERT_FALSE (w.right.empty());
    EXPECT_EQ (w.right, std::vector<uint8_t> (w.right.size(), 0x96));
}

// The meters read the decimated stream relative to half modulation and reset to -200 on reading.
TEST (CAudioFileRecorderDsd, MetersWithoutRecording)
{
    CAudioFileRecorderDsd rec (2);
    DsdMemoryWriter w;
    ASSERT_TRUE (rec.open (&w));
    recordBytes (rec, 20000, 0xFF);
    float db[2] = {};
    rec.getLevels (db);
    EXPECT_NEAR (db[0], 7.0206f, 1e-4f) << "the step response overshoots by 6 %";
    recordBytes (rec, 20000, 0xFF);
    rec.getLevels (db);
    EXPECT_GE (db[0], 6.0f);
    EXPECT_LE (db[0], 6.6f);
    EXPECT_EQ (db[0], db[1]);
    rec.getLevels (db);
    EXPECT_EQ (db[0], -200.0f);
    recordBytes (rec, 20000, 0x96);
    rec.getLevels (db); // the filter's tail of the full-scale block
    recordBytes (rec, 20000, 0x96);
    rec.getLevels (db);
    EXPECT_NEAR (db[0], -60.0f + 6.0206f, 1e-4f);
    EXPECT_EQ (w.written(), 0u);
    rec.stopAndRewind();
}
