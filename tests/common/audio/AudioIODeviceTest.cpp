#include "tests/common/audio/AudioTestUtil.h"
#include "tests/device/api/ApiFixture.h"

#include "common/audio/CPKAudioIODevice.h"
#include "common/audio/CPKDeviceInterfaceEventSource.h"
#include "common/audio/PKAudioQSRLayer.h"
#include "device/api/AudioQSR.h"
#include "device/common/DeviceIo.h"

#include <bit>
#include <limits>

namespace
{
struct Captured
{
    std::vector<float> in0, in1;
    float out0[8] {}, out1[8] {};
    int calls = 0;
};
Captured captured;

void captureAndAnswer (const float* const* in, float* const* out, int frames, void*)
{
    ++captured.calls;
    captured.in0.assign (in[0], in[0] + frames);
    captured.in1.assign (in[1], in[1] + frames);
    for (int i = 0; i < frames; ++i)
        out[0][i] = captured.out0[i], out[1][i] = captured.out1[i];
}

uint32_t bits (float f) { return std::bit_cast<uint32_t> (f); }
} // namespace

TEST (PKAudioQSRLayer, APeriodConvertsBothWaysBitExactlyAndClipsOnlyTheOutput)
{
    EXPECT_EQ (bits (PKAudioQSRInputScale()), 0x30000001u);
    EXPECT_EQ (bits (PKAudioQSROutputScale()), 0x4EFFFFFEu);

    PKAudioQSRContext context;
    context.bufferSamples = 8;
    for (auto* set : { context.inputs, context.outputs })
        for (int c = 0; c < 2; ++c)
            set[c].assign (16, 0.0f);
    PKAudioQSRSetAudioCallback (context, captureAndAnswer, nullptr);
    context.streaming = true;

    int32_t left[8] = { 2147483647, std::numeric_limits<int32_t>::min(), 1073741824, 0, 256, -256, 0x7FFFFF00, 1 };
    int32_t right[8] = { 0, 0, 0, 0, 0, 0, 0, 0 };
    const float outs[8] = { 1.5f, -7.0f, 0.5f, 1.0f, -1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), -0.5f };
    std::copy (outs, outs + 8, captured.out0);
    int32_t* buffers[2] = { left, right };
    const int32_t original[8] = { 2147483647, std::numeric_limits<int32_t>::min(), 1073741824, 0, 256, -256, 0x7FFFFF00, 1 };

    for (int half : { 0, 1 })
    {
        SCOPED_TRACE (half);
        std::copy (original, original + 8, left);
        audioBlockFromDevice (&context, buffers, half);
        ASSERT_EQ (captured.in0.size(), 8u);
        // No clipping on the way in: full scale comes out a hair above 1.
        EXPECT_EQ (bits (captured.in0[0]), 0x3F800001u);   // 1.0000001192
        EXPECT_EQ (bits (captured.in0[1]), 0xBF800001u);   // -1.0000001192
        EXPECT_EQ (bits (captured.in0[2]), 0x3F000001u);   // 0.50000006
        EXPECT_EQ (captured.in0[3], 0.0f);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (bits (captured.in0[static_cast<size_t> (i)]),
                       bits (static_cast<float> (original[i]) * std::bit_cast<float> (0x30000001u)));
        const int32_t want[8] = { 2147483392, -2147483392, 1073741696, 2147483392, -2147483392, 0, 0, -1073741696 };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (left[i], want[i]) << i;
        // The half picks which part of the float arrays the period uses.
        EXPECT_EQ (context.outputs[0][static_cast<size_t> (8 * half)], 1.5f);
    }

    // Not streaming, or a start or stop under way: the period goes out silent and the callback is
    // not called.
    const int before = captured.calls;
    std::copy (original, original + 8, left);
    context.streaming = false;
    audioBlockFromDevice (&context, buffers, 0);
    context.streaming = true;
    std::copy (original, original + 8, right);
    {
        std::lock_guard busy (context.blockLock);
        audioBlockFromDevice (&context, buffers, 1);
    }
    EXPECT_EQ (captured.calls, before);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (left[i] | right[i], 0) << i;
}

namespace
{
// Keeps what the device reports and, as its callback, plays the input back and counts blocks.
struct Observer : juce::AudioIODeviceCallback, CPKAudioIODeviceListener
{
    std::mutex lock;
    std::vector<std::string> events;
    std::atomic<int> blocks { 0 };
    // Each period may finish only after the test has let the virtual frame that announced it
    // complete, so the hand-back falls at the same point of the virtual clock every time.
    std::atomic<int> entered { 0 }, released { 1 << 30 };

    void note (std::string e)
    {
        std::lock_guard g (lock);
        events.push_back (std::move (e));
    }
    std::vector<std::string> seen()
    {
        std::lock_guard g (lock);
        return events;
    }
    bool has (const std::string& e)
    {
        auto v = seen();
        return std::find (v.begin(), v.end(), e) != v.end();
    }
    void audioDeviceIOCallbackWithContext (const float* const* in, int, float* const* out, int, int frames,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        const int me = entered++;
        while (released.load() <= me)
            std::this_thread::yield();
        for (int c = 0; c < 2; ++c)
            std::copy (in[c], in[c] + frames, out[c]);
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override { note ("aboutToStart"); }
    void audioDeviceStopped() override { note ("stopped"); }
    void deviceArrived (CPKAudioIODevice*) override { note ("arrived"); }
    void deviceRemoved (CPKAudioIODevice*) override { note ("removed"); }
};

juce::BigInteger both()
{
    juce::BigInteger b;
    b.setRange (0, 2, true);
    return b;
}

struct DeviceStack : ApiFixture
{
    Observer observer;
    CMBXCriticalSection stateLock;
    std::unique_ptr<CPKAudioIODevice> audio;

    void makeDevice()
    {
        // As the device manager does: the listener is in place before the device's thread can
        // report anything.
        CMBXScopedLock hold (stateLock);
        audio = std::make_unique<CPKAudioIODevice> (
            "Plektra", &stateLock, std::make_unique<CPKDeviceInterfaceEventSource> (plektra::device::interfaceClassGuid));
        audio->setListener (&observer);
    }
    void TearDown() override
    {
        if (audio != nullptr)
        {
            audio->stop();
            audio->close();
            audio.reset();
        }
        ApiFixture::TearDown();
    }
    void runPeriods (int n)
    {
        for (int k = 0; k < n; ++k)
        {
            observer.released = observer.entered.load();
            advancePeriod();
            observer.released = observer.entered.load() + 1;
            ASSERT_TRUE (drained()) << "period " << k;
        }
        observer.released = 1 << 30;
    }
};
} // namespace

TEST_F (DeviceStack, OpenAnswersAsTheDeviceDoes)
{
    makeDevice();
    ASSERT_TRUE (audiotest::waitUntil ([this] { return observer.has ("arrived"); }));
    EXPECT_TRUE (audio->isConnected());
    EXPECT_EQ (audio->open (both(), both(), 44100.0, 100), "Device could not be opened.");
    EXPECT_FALSE (audio->isOpen());
    for (int size : { 45, 88, 256 })
    {
        SCOPED_TRACE (size);
        EXPECT_EQ (audio->open (both(), both(), 44100.0, size), "");
        EXPECT_TRUE (audio->isOpen());
        EXPECT_EQ (audio->getCurrentBufferSizeSamples(), size);
        EXPECT_EQ (audio->getCurrentSampleRate(), 44100.0);
        juce::BigInteger one;
        one.setBit (0);
        EXPECT_EQ (audio->open (one, one, 44100.0, 128), "Already opened!");
        EXPECT_EQ (audio->getActiveInputChannels(), both());
        audio->close();
    }
    // A rate the interface does not run at is a failed open, not a device that runs at another.
    EXPECT_EQ (audio->open (both(), both(), 22050.0, 256), "The device refused the sample rate of 22050 Hz.");
    EXPECT_FALSE (audio->isOpen());
    EXPECT_EQ (audio->getLastError(), "The device refused the sample rate of 22050 Hz.");
    EXPECT_EQ (audio->getCurrentSampleRate(), 44100.0);
    for (double rate : { 48000.0, 96000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        EXPECT_EQ (audio->open (both(), both(), rate, 256), "");
        EXPECT_EQ (audio->getCurrentSampleRate(), rate);
        audio->close();
    }
    EXPECT_EQ (audio->getAvailableBufferSizes(),
               juce::Array<int> ({ 48, 64, 96, 128, 160, 192, 224, 256, 288, 320, 384, 448, 512 }));
    EXPECT_EQ (audio->getAvailableSampleRates(), juce::Array<double> ({ 44100.0, 48000.0, 96000.0 }));
    EXPECT_EQ (audio->getInputChannelNames(), juce::StringArray ({ "Guitar", "Mic" }));
}

// Without an interface the object refuses to start: the layer says so and nothing streams, so
// the device above it never reports a running but silent stream.
TEST (PKAudioQSRLayer, ARefusedStartIsAFailureAndNothingStreams)
{
    plektra::device::DeviceIo::setCurrent (std::make_shared<plektra::device::NoDeviceIo>());
    PKAudioQSRContext context;
    auto* qsr = PKAudioQSRCreate (context);
    EXPECT_FALSE (PKAudioQSRStart (context, qsr));
    EXPECT_FALSE (context.streaming.load());
    EXPECT_FALSE (PKAudioQSRSetSampleRate (context, qsr, 48000));
    PKAudioQSRDestroy (context, qsr);
    plektra::device::DeviceIo::setCurrent (nullptr);
}

TEST_F (DeviceStack, AnInterfacePluggedInLaterIsReportedAndOpensThen)
{
    bus.detach (busPort);
    makeDevice();
    EXPECT_FALSE (audio->isConnected());
    EXPECT_EQ (audio->open (both(), both(), 44100.0, 256), "Device is not connected.");
    {
        // The in-process driver enables the interface a moment before it has finished starting; a
        // real arrival message comes after the start. Holding the device's lock over the plug-in
        // makes the arrival handling wait for the start to complete, as it would on a real system.
        CMBXScopedLock hold (stateLock);
        busPort = bus.attach (device);
    }
    ASSERT_TRUE (audiotest::waitUntil ([this] { return observer.has ("arrived"); }));
    EXPECT_EQ (observer.seen().size(), 1u);
    EXPECT_EQ (audio->open (both(), both(), 44100.0, 256), "");
}

TEST_F (DeviceStack, TheInputPlaysBackThroughTheCallbackConvertedBothWays)
{
    // A 24-bit ramp: the interface carries the top 24 bits of each sample.
    port->setGenerator ([] (std::uint64_t frame, int c) {
        const auto v = static_cast<std::int32_t> ((frame * 7919 + 1) % 0x7FFFFF) << 8;
        return c == 0 ? v : -v;
    });
    port->keepOutput (true);
    makeDevice();
    ASSERT_TRUE (audiotest::waitUntil ([this] { return observer.has ("arrived"); }));
    ASSERT_EQ (audio->open (both(), both(), 44100.0, 128), "");
    audio->start (&observer);
    runPeriods (30);
    EXPECT_EQ (observer.blocks.load(), 30);
    audio->stop();
    EXPECT_EQ (observer.seen(), (std::vector<std::string> { "arrived", "aboutToStart", "stopped" }));

    const float s = std::bit_cast<float> (0x30000001u);
    auto roundTrip = [s] (std::int32_t x) {
        float y = static_cast<float> (x) * s;
        y = y > 1.0f ? 1.0f : (y < -1.0f ? -1.0f : y);
        return static_cast<std::int32_t> (y * 2147483392.0f) & ~0xFF;   // the interface's 24 bits
    };
    const auto out = port->output (0);
    ASSERT_GT (out.size(), 20u * 128);
    // Past the start-up periods (the first goes out early into an empty queue), find the round-trip
    // delay from one output frame; every later frame must then match.
    size_t first = 0;
    while (first < out.size() && out[first] == 0)
        ++first;
    first += 4 * 128;
    ASSERT_LT (first + 15 * 128, out.size());
    std::uint64_t inputFrame = 0;
    while (inputFrame < 4096 && roundTrip (static_cast<std::int32_t> ((inputFrame * 7919 + 1) % 0x7FFFFF) << 8) != out[first])
        ++inputFrame;
    ASSERT_LT (inputFrame, 4096u);
    for (int c = 0; c < 2; ++c)
    {
        const auto o = port->output (c);
        for (size_t i = first; i < first + 15 * 128; ++i)
        {
            const auto v = static_cast<std::int32_t> (((inputFrame + (i - first)) * 7919 + 1) % 0x7FFFFF) << 8;
            ASSERT_EQ (o[i], roundTrip (c == 0 ? v : -v)) << "channel " << c << " frame " << i;
        }
    }
}
