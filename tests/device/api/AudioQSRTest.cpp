#include "ApiFixture.h"

#include "device/api/AudioQSR.h"
#include "device/api/StatusFunctions.h"
#include "device/api/nivoStr.h"

#include "device/driver/StreamEngine.h"

#include <atomic>
#include <cstring>

namespace
{
struct Periods
{
    std::atomic<int> calls { 0 };
    // The test lets each period's callback finish only after the frame that announced it has
    // run, so the hand-back falls at the same point of the virtual clock every time.
    std::atomic<int> entered { 0 }, released { 0 };
    std::vector<int> toggles;
    void* buffers[64] {};
    std::atomic<int> footSwitch { -1 }, pedal { -1 };
};

void passThrough (void* user, void* buffers, int toggle)
{
    auto* p = static_cast<Periods*> (user);
    const int me = p->entered++;
    while (p->released.load() <= me)
        std::this_thread::yield();
    p->toggles.push_back (toggle);
    std::memcpy (p->buffers, buffers, sizeof p->buffers);
    ++p->calls;   // the blocks hold the input; leaving them as they are plays it back
}

void onSwitch (void* user, int v) { static_cast<Periods*> (user)->footSwitch = v; }
void onPedal (void* user, int v) { static_cast<Periods*> (user)->pedal = v; }

// Input ramps, one sample step per frame; channel 1 runs downwards. The low byte is zero because
// the interface carries 24 bits.
std::int32_t ramp (std::uint64_t frame, int channel)
{
    const auto v = static_cast<std::int32_t> ((frame + 1) % 0x7FFFFF) << 8;
    return channel == 0 ? v : -v;
}
} // namespace

struct AudioQSRStream : ApiFixture, ::testing::WithParamInterface<int>
{
};

TEST_P (AudioQSRStream, TheProgramsOutputIsItsInputDelayedByTheDevicesRoundTrip)
{
    port->setGenerator (ramp);
    port->keepOutput (true);
    Periods periods;
    auto* qsr = new AudioQSR;
    // The main program's calling order.
    qsr->setUserCallbackFootSwitch (onSwitch);
    qsr->setUserDataFootSwitch (&periods);
    qsr->setUserCallbackPadalExpression (onPedal);
    qsr->setUserDataPadalExpression (&periods);
    ASSERT_EQ (qsr->openDevice (reinterpret_cast<void*> (1)), 0);
    Status_Latency latency;
    Status_Internal_IrpNumber irps;
    Status_Samplerate rate;
    EXPECT_EQ (GetLatencySamples (&latency), 0);
    EXPECT_EQ (latency, Status_Latency_128);
    EXPECT_EQ (GetInternalIrpNumber (&irps), 0);
    EXPECT_EQ (irps, Status_Internal_IrpNumber_2);
    EXPECT_EQ (GetSamplerate (&rate), 0);
    EXPECT_EQ (rate, Status_Samplerate_44100);
    EXPECT_EQ (qsr->canSampleRate (44100), 1);
    EXPECT_EQ (qsr->setSampleRate (44100), 0);
    EXPECT_EQ (SetSamplerate (Status_Samplerate_44100), 0);
    EXPECT_EQ (SetLatencySamples (Status_Latency_128), 0);
    EXPECT_EQ (SetInternalIrpNumber (static_cast<Status_Internal_IrpNumber> (GetParam())), 0);
    EXPECT_EQ (qsr->openPort (reinterpret_cast<void*> (1)), 0);
    EXPECT_EQ (qsr->preparePort(), 0);
    EXPECT_EQ (qsr->getBufferSamples(), 512);
    qsr->setBufferSamples (128);
    qsr->setNumBuffers (2);
    EXPECT_EQ (qsr->getLatency(), 128);
    EXPECT_EQ (qsr->getFixedBufferSamples(), 128);
    EXPECT_EQ (qsr->getNumInChannels(), 2);
    qsr->setUserData (&periods);
    qsr->setUserCallback (passThrough);
    ASSERT_EQ (qsr->start(), 0);

    const int framesPerRequest = pnp->devices().at (0)->deviceState()->engine->playbackFramesPerRequest();
    EXPECT_EQ (framesPerRequest, 88);
    constexpr int count = 40;
    for (int k = 0; k < count; ++k)
    {
        advancePeriod();
        periods.released = k + 1;
        ASSERT_TRUE (drained()) << "period " << k;
    }
    EXPECT_EQ (periods.calls.load(), count);
    const int roundTrip = pnp->devices().at (0)->deviceState()->engine->handBackRoundTrip();
    // Two channels: two exchange blocks of the slot, 4096 bytes apart, and nothing else.
    EXPECT_NE (periods.buffers[0], nullptr);
    EXPECT_EQ (static_cast<char*> (periods.buffers[1]) - static_cast<char*> (periods.buffers[0]), 4096);
    for (int i = 2; i < 64; ++i)
        EXPECT_EQ (periods.buffers[i], nullptr);
    for (std::size_t i = 0; i < periods.toggles.size(); ++i)
        EXPECT_EQ (periods.toggles[i], static_cast<int> (i % 2));

    EXPECT_EQ (qsr->stop(), 0);
    EXPECT_EQ (qsr->closePort(), 0);
    EXPECT_EQ (qsr->closeDevice(), 0);
    delete qsr;

    // Past the first period, which goes out half a period early into an empty output queue, every
    // output frame is the input of a fixed number of frames before: one captured period, one
    // playback half, and the frames of the playback requests kept in flight.
    const auto delay = static_cast<std::uint64_t> (2 * 128 + (GetParam() + 2) * framesPerRequest);
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        const auto out = port->output (c);
        ASSERT_GE (out.size(), delay + 24 * 128);
        for (auto i = delay + 2 * 128; i < delay + 24 * 128; ++i)
            ASSERT_EQ (out[i], ramp (i - delay, c)) << i;
    }
    // The driver's own reckoning of that round trip, which the daemon reports, is the same.
    EXPECT_EQ (roundTrip, static_cast<int> (delay));
}

INSTANTIATE_TEST_SUITE_P (RequestsInFlight, AudioQSRStream, ::testing::Values (0, 1, 3));
