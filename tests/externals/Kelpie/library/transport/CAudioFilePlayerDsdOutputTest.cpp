#include "PlayerTestUtil.h"

#include "externals/Kelpie/library/CDsfFileRead.h"
#include "externals/Kelpie/library/CDsfFileWrite.h"
#include "externals/Kelpie/library/transport/CAudioFilePlayerDsdOutput.h"
#include "externals/Kelpie/library/transport/CAudioFileRecorderDsd.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
using kelpie::test::DsdPatternInput;

struct Bytes
{
    std::vector<uint8_t> left, right;
    int silentCalls = 0;
};

// Renders blocks of `samples` 1-bit samples until `want` bytes per channel came from the file.
Bytes renderBytes (CAudioFilePlayerDsdOutput& p, size_t want, int samples = 4096, double seconds = 20.0)
{
    Bytes r;
    std::vector<uint8_t> l (static_cast<size_t> (samples) / 8), rr (l.size());
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (r.left.size() < want && std::chrono::steady_clock::now() < until)
    {
        float* out[2] = { reinterpret_cast<float*> (l.data()), reinterpret_cast<float*> (rr.data()) };
        const int n = p.render (nullptr, out, samples);
        if (n <= 0)
        {
            for (size_t i = 0; i < l.size(); ++i)
                EXPECT_TRUE (l[i] == 0x96 && rr[i] == 0x96) << "silence is the idle byte";
            ++r.silentCalls;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
            continue;
        }
        r.left.insert (r.left.end(), l.begin(), l.begin() + n / 8);
        r.right.insert (r.right.end(), rr.begin(), rr.begin() + n / 8);
    }
    return r;
}

class CountingListener : public CAudioFileTransportListener
{
public:
    void transportFinished (CAudioFileTransport*) override { ++count; }
    std::atomic<int> count { 0 };
};
} // namespace

// Stereo and mono inputs come out byte for byte after the priming gate; a channel the input lacks
// is idle, and the gate holds until more than 131071 bytes are buffered.
TEST (CAudioFilePlayerDsdOutput, PlaysTheInputBytesAfterThePrimingGate)
{
    for (const uint16_t inputChannels : { uint16_t { 2 }, uint16_t { 1 }, uint16_t { 3 } })
    {
        SCOPED_TRACE (inputChannels);
        DsdPatternInput in (inputChannels, 400000);
        CAudioFilePlayerDsdOutput p (2);
        EXPECT_EQ (p.getOutputSampleRate(), 2822400.0f);
        ASSERT_TRUE (p.setInput (&in));
        p.play();
        ASSERT_TRUE (kelpie::test::waitPrimed (p));
        EXPECT_GT (p.getBufferFillPercent(), 131071.0 / 524288.0 * 100.0 - 1e-9);
        const auto r = renderBytes (p, 300000);
        ASSERT_GE (r.left.size(), 300000u);
        for (size_t k = 0; k < r.left.size(); ++k)
        {
            ASSERT_EQ (r.left[k], DsdPatternInput::patternByte (static_cast<int64_t> (k), 0)) << k;
            ASSERT_EQ (r.right[k], inputChannels >= 2 ? DsdPatternInput::patternByte (static_cast<int64_t> (k), 1) : 0x96) << k;
        }
        EXPECT_NEAR (p.getPositionSeconds(), r.left.size() * 8 / 2822400.0, 1e-9);
        p.close();
    }
}

// A file shorter than the gate still plays: the gate opens when the input is read to its end.
TEST (CAudioFilePlayerDsdOutput, ShortFilePlaysAndLocateRestartsTheGate)
{
    DsdPatternInput in (2, 20000);
    CAudioFilePlayerDsdOutput p (2);
    ASSERT_TRUE (p.setInput (&in));
    p.setLoop (true);
    p.play();
    auto r = renderBytes (p, 20000);
    ASSERT_EQ (r.left.size(), 20000u);
    EXPECT_EQ (r.left[19999], DsdPatternInput::patternByte (19999, 0));

    const double t = p.setPositionSeconds (10000 * 8 / 2822400.0);
    EXPECT_NEAR (t, 10000 * 8 / 2822400.0, 1e-9);
    std::vector<uint8_t> l (512), rr (512);
    float* out[2] = { reinterpret_cast<float*> (l.data()), reinterpret_cast<float*> (rr.data()) };
    EXPECT_EQ (p.render (nullptr, out, 4096), 0) << "silent right after a locate";
    r = renderBytes (p, 10000);
    ASSERT_EQ (r.left.size(), 10000u);
    EXPECT_EQ (r.left[0], DsdPatternInput::patternByte (10000, 0));
    EXPECT_TRUE (p.isLoopEndReached() || p.getState() == CAudioFileTransport::statePlaying);
}

// Loop off: the end stops, rewinds and notifies; loop on: the state stays playing.
TEST (CAudioFilePlayerDsdOutput, EndOfInputWithAndWithoutLoop)
{
    for (const bool loop : { false, true })
    {
        SCOPED_TRACE (loop);
        DsdPatternInput in (2, 30000);
        CAudioFilePlayerDsdOutput p (2);
        CountingListener listener;
        p.addListener (&listener);
        ASSERT_TRUE (p.setInput (&in));
        p.setLoop (loop);
        p.play();
        renderBytes (p, 30000);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! loop && listener.count.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (loop)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            EXPECT_EQ (p.getState(), CAudioFileTransport::statePlaying);
            EXPECT_TRUE (p.isLoopEndReached());
            EXPECT_EQ (listener.count.load(), 0);
        }
        else
        {
            EXPECT_EQ (listener.count.load(), 1);
            EXPECT_EQ (p.getState(), CAudioFileTransport::stateStopped);
            EXPECT_EQ (p.getPositionSeconds(), 0.0);
        }
        p.removeListener (&listener);
    }
}

// The meters decimate to 44.1 kHz and read relative to half modulation: all ones is full scale
// (+6 dB), the idle pattern is silence (the floor of -60 dB plus 6); a second read gives -200.
// All ones and all zeros settle at the filter's DC gain, 0.99947 of full scale.
TEST (CAudioFilePlayerDsdOutput, LevelsAreRelativeToHalfModulation)
{
    struct Case
    {
        uint8_t byte;
        float low, high;
    };
    for (const Case& c : { Case { 0xFF, 6.0f, 6.6f }, Case { 0x96, -54.0f, -53.9f }, Case { 0x00, 6.0f, 6.6f } })
    {
        SCOPED_TRACE (static_cast<int> (c.byte));
        DsdPatternInput in (2, 300000, c.byte, true);
        CAudioFilePlayerDsdOutput p (2);
        ASSERT_TRUE (p.setInput (&in));
        p.play();
        renderBytes (p, 100000);
        float db[2] = {};
        p.getLevels (db); // the filter's step response overshoots by 6 % at the start
        renderBytes (p, 100000);
        p.getLevels (db);
        EXPECT_GE (db[0], c.low);
        EXPECT_LE (db[0], c.high);
        EXPECT_EQ (db[0], db[1]);
        p.getLevels (db);
        EXPECT_EQ (db[0], -200.0f);
        EXPECT_EQ (db[1], -200.0f);
    }
}

// A PCM input is not a 1-bit source: the thread is not started and render gives idle bytes.
TEST (CAudioFilePlayerDsdOutput, PcmInputIsRefused)
{
    kelpie::test::RampInput pcm (44100, 2, 44100);
    CAudioFilePlayerDsdOutput p (2);
    p.setInput (&pcm);
    EXPECT_FALSE (p.isThreadRunning());
    p.play();
    std::vector<uint8_t> l (512, 1), r (512, 1);
    float* out[2] = { reinterpret_cast<float*> (l.data()), reinterpret_cast<float*> (r.data()) };
    EXPECT_EQ (p.render (nullptr, out, 4096), 0);
    EXPECT_EQ (l, std::vector<uint8_t> (512, 0x96));
}

// What the DSD recorder writes to a DSF file plays back through the DSD player byte for byte.
TEST (CAudioFilePlayerDsdOutput, RecordedDsfFilePlaysBack)
{
    const auto path = plektra::test::freshDir ("dsdplayer") / "take.dsf";
    constexpr size_t bytes = 200000;
    {
        CDsfFileWrite w;
        w.setSampleRate (2822400);
        ASSERT_EQ (w.setNumChannels (2), 2);
        ASSERT_EQ (w.create (path.wstring().c_str()), 0);
        CAudioFileRecorderDsd rec (2);
        ASSERT_TRUE (rec.open (&w));
        rec.play();
        std::vector<uint8_t> l (4096), r (4096), ol (4096), orr (4096);
        for (size_t done = 0; done < bytes; done += l.size())
        {
            const size_t n = std::min (l.size(), bytes - done);
            for (size_t i = 0; i < n; ++i)
            {
                l[i] = DsdPatternInput::patternByte (static_cast<int64_t> (done + i), 0);
                r[i] = DsdPatternInput::patternByte (static_cast<int64_t> (done + i), 1);
            }
            const float* in[2] = { reinterpret_cast<const float*> (l.data()), reinterpret_cast<const float*> (r.data()) };
            float* out[2] = { reinterpret_cast<float*> (ol.data()), reinterpret_cast<float*> (orr.data()) };
            ASSERT_EQ (rec.render (in, out, static_cast<int> (n * 8)), static_cast<int> (n * 8));
        }
        EXPECT_NEAR (rec.getPositionSeconds(), bytes * 8 / 2822400.0, 1e-9);
        rec.stopAndRewind();
        EXPECT_FALSE (rec.hasWriteError());
        EXPECT_EQ (w.close(), 0);
    }
    CDsfFileRead file;
    ASSERT_EQ (file.open (path.wstring().c_str()), 0);
    ASSERT_EQ (file.getLengthFrames(), static_cast<int64_t> (bytes * 8));
    CAudioFilePlayerDsdOutput p (2);
    ASSERT_TRUE (p.setInput (&file));
    p.play();
    const auto r = renderBytes (p, bytes);
    ASSERT_EQ (r.left.size(), bytes);
    for (size_t k = 0; k < bytes; ++k)
    {
        ASSERT_EQ (r.left[k], DsdPatternInput::patternByte (static_cast<int64_t> (k), 0)) << k;
        ASSERT_EQ (r.right[k], DsdPatternInput::patternByte (static_cast<int64_t> (k), 1)) << k;
    }
    p.close();
}

// One thread renders at device pace while another seeks, swaps inputs, winds, previews and closes:
// under ThreadSanitizer the hand-over between the three threads; everywhere, render never waits.
TEST (CAudioFilePlayerDsdOutput, RendersWhileControlled)
{
    DsdPatternInput a (2, 2822400 / 8 * 6), b (1, 2822400 / 8 * 2);
    CAudioFilePlayerDsdOutput p (2);
    p.setLoop (true);
    ASSERT_TRUE (p.setInput (&a));
    p.play();
    std::atomic<bool> stopControl { false };
    std::thread control ([&] {
        unsigned n = 0;
        while (! stopControl)
        {
            switch (n++ % 8)
            {
                case 0: p.setPositionSeconds (static_cast<double> (n % 5)); break;
                case 2: p.setInput (n % 3 ? &a : &b); break;
                case 4: p.fastForward(); break;
                case 6: p.stop(); p.previewAhead(); break;
                case 7: p.close(); p.setInput (&a); break;
                default: p.play(); break;
            }
            float levels[2];
            p.getLevels (levels);
            p.getPositionSeconds();
            // Long enough for the ring to be primed again in between.
            std::this_thread::sleep_for (std::chrono::milliseconds (120));
        }
    });
    std::vector<uint8_t> l (4096), r (4096);
    double longest = 0.0;
    int withData = 0;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds (2))
    {
        float* out[2] = { reinterpret_cast<float*> (l.data()), reinterpret_cast<float*> (r.data()) };
        const long before = kelpie::test::kernelInterruptions();
        const auto t0 = std::chrono::steady_clock::now();
        withData += p.render (nullptr, out, 32768) > 0 ? 1 : 0;
        const double took = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        // A call the kernel interrupted says nothing about render itself.
        if (kelpie::test::kernelInterruptions() == before)
            longest = std::max (longest, took);
        next += std::chrono::microseconds (11610);
        std::this_thread::sleep_until (next);
    }
    stopControl = true;
    control.join();
    p.close();
    EXPECT_GT (withData, 0);
    // Only catches a render that waited on a lock or the file; a loaded machine may deschedule a call.
    EXPECT_LT (longest, 0.02);
}
