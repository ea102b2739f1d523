#include "PlayerTestUtil.h"

#include "externals/Kelpie/library/transport/CDynamicControl.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <sys/resource.h>
#include <thread>

using kelpie::test::RampInput;
using kelpie::test::waitPrimed;

namespace
{
// An input whose seek takes a long time, as a file on a slow disk would.
class SlowSeekInput : public RampInput
{
public:
    using RampInput::RampInput;
    int64_t setPositionFrames (int64_t f) override
    {
        if (slow)
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
        return RampInput::setPositionFrames (f);
    }
    std::atomic<bool> slow { false };
};

// Exposes the output lock so a test can hold it the way a locate does.
class ProbePlayer : public CAudioFilePlayerPcmOutput
{
public:
    ProbePlayer() : CAudioFilePlayerPcmOutput (2) {}
    CCriticalSection& lockOfOutput() { return outputLock; }
};

double seconds (std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}
} // namespace

TEST (CAudioFilePlayerPcmOutput, RenderGivesSilenceInsteadOfWaitingForTheOutputLock)
{
    RampInput input (44100, 2, 441000);
    ProbePlayer p;
    ASSERT_TRUE (p.setInput (&input));
    ASSERT_TRUE (waitPrimed (p));
    p.play();
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&] {
        p.lockOfOutput().enter();
        held = true;
        while (! release)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        p.lockOfOutput().leave();
    });
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return held.load(); }));
    std::vector<float> l (512, 1.0f), r (512, 1.0f);
    float* out[2] = { l.data(), r.data() };
    EXPECT_EQ (p.render (nullptr, out, 512), 0);
    EXPECT_EQ (l[0], 0.0f);
    EXPECT_EQ (r[511], 0.0f);
    release = true;
    holder.join();
    EXPECT_EQ (p.render (nullptr, out, 512), 512);
    p.close();
}

TEST (CAudioFilePlayerPcmOutput, ASlowSeekNeverHoldsUpRender)
{
    SlowSeekInput input (44100, 2, 441000);
    CAudioFilePlayerPcmOutput p (2);
    ASSERT_TRUE (p.setInput (&input));
    ASSERT_TRUE (waitPrimed (p));
    p.play();
    input.slow = true;
    std::atomic<bool> done { false };
    std::thread seeker ([&] {
        p.setPositionSeconds (5.0);
        done = true;
    });
    std::vector<float> l (512), r (512);
    double longest = 0.0;
    while (! done)
    {
        float* out[2] = { l.data(), r.data() };
        const auto t0 = std::chrono::steady_clock::now();
        p.render (nullptr, out, 512);
        longest = std::max (longest, seconds (std::chrono::steady_clock::now() - t0));
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    seeker.join();
    EXPECT_LT (longest, 0.1) << "render waited for the seek";
    input.slow = false;
    p.close();
}

namespace
{
// One thread renders at the pace of a 44.1 kHz device in 512-frame blocks while another seeks,
// swaps inputs, changes the output rate, winds, previews and closes. Under ThreadSanitizer this
// shows the hand-over between the three threads; everywhere it shows render never waits.
void renderWhileControlling (double runSeconds)
{
    RampInput a (44100, 2, 44100 * 20), b (48000, 1, 48000 * 3), c (96000, 2, 96000 * 4);
    CAudioFilePlayerPcmOutput p (2);
    p.setLoop (true);
    ASSERT_TRUE (p.setInput (&a));
    p.play();
    std::atomic<bool> stopControl { false };
    std::atomic<int> operations { 0 };
    std::thread control ([&] {
        std::mt19937 gen (7);
        RampInput* inputs[3] = { &a, &b, &c };
        while (! stopControl)
        {
            switch (gen() % 10)
            {
                case 0: p.setPositionSeconds (static_cast<double> (gen() % 3000) / 1000.0); break;
                case 1: p.setInput (inputs[gen() % 3]); break;
                case 2: p.setOutputSampleRate (gen() % 2 ? 48000.0f : 44100.0f); break;
                case 3: p.close(); break;
                case 4: p.fastForward(); break;
                case 5: p.previewAhead(); break;
                case 6: p.getDynamicControl()->setFade (1, 0.2f, 1, 0.2f); break;
                case 7: p.getDynamicControl()->setPan (gen() % 2 ? 0.5f : 0.0f); break;
                default: p.play(); break;
            }
            ++operations;
            float levels[2];
            p.getLevels (levels);
            p.getPositionSeconds();
            // Long enough between commands for playback to get primed and run in between.
            std::this_thread::sleep_for (std::chrono::milliseconds (30 + gen() % 200));
        }
    });

    std::vector<float> l (512), r (512);
    double longest = 0.0;
    int measured = 0, preempted = 0, withData = 0;
    const auto period = std::chrono::microseconds (11610);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (seconds (std::chrono::steady_clock::now() - start) < runSeconds)
    {
        float* out[2] = { l.data(), r.data() };
        const long before = kelpie::test::kernelInterruptions();
        const auto t0 = std::chrono::steady_clock::now();
        withData += p.render (nullptr, out, 512) > 0 ? 1 : 0;
        const double took = seconds (std::chrono::steady_clock::now() - t0);
        // A call the kernel interrupted (preemption, or a first touch of sanitizer shadow memory) says
        // nothing about render itself.
        if (kelpie::test::kernelInterruptions() == before)
        {
            longest = std::max (longest, took);
            ++measured;
        }
        else
            ++preempted;
        next += period;
        std::this_thread::sleep_until (next);
    }
    stopControl = true;
    control.join();
    p.close();
    std::printf ("[render] %d calls measured (%d interrupted by the kernel), %d with data, longest %.3f ms, %d control operations\n",
                 measured, preempted, withData, longest * 1000.0, operations.load());
    EXPECT_GT (measured, 0);
    EXPECT_GT (withData, 0);
    // render's budget is well under a millisecond (printed above, and measured in the transport
    // benchmark); on a loaded test machine a call can still be descheduled without the kernel counting
    // it, so the check here only catches a render that waited on a lock or the file.
    EXPECT_LT (longest, 0.02);
}
} // namespace

TEST (CAudioFilePlayerPcmOutput, RendersAtDevicePaceWhileControlledShort)
{
    renderWhileControlling (2.0);
}

TEST (CAudioFilePlayerPcmOutput, RendersAtDevicePaceWhileControlledTenSeconds)
{
    renderWhileControlling (10.0);
}
