#include "DriverFixture.h"

#include "device/driver/DeviceState.h"
#include "device/driver/FunctionDevice.h"
#include "device/driver/StreamEngine.h"

#include <cstring>

using namespace plektra;
using namespace plektra::device;

namespace
{
constexpr std::uint32_t rates[] = { 44100, 48000, 96000 };
// The sizes a program can ask for through the status functions.
constexpr std::uint32_t latencies[] = { 45, 48, 64, 88, 96, 128, 144, 160, 192, 224, 256, 288, 320, 384, 448, 512 };

std::uint32_t packetSamples (std::uint32_t rate) { return rate == 44100 ? 45 : rate / 1000; }

// The input carries its own frame index, so that every period the driver hands to a client shows
// where it came from: a period lost or handed twice breaks the run of indexes.
constexpr std::int32_t frameMask = 0x7FFF;
std::int32_t indexSample (std::uint64_t frame) { return static_cast<std::int32_t> (frame & frameMask) << 16; }

struct PeriodWatch
{
    std::int32_t buffer[1024] {};
    int samples = 0;
    std::int32_t next = 0;
    int periods = 0;
    int broken = 0;

    void arm (int b, std::uint64_t firstFrame)
    {
        samples = b;
        next = static_cast<std::int32_t> (firstFrame & frameMask);
        periods = broken = 0;
    }
    static void onPeriod (std::uint32_t, std::uint32_t, void* context)
    {
        auto& w = *static_cast<PeriodWatch*> (context);
        for (int i = 0; i < w.samples; ++i)
            if (((w.buffer[i] >> 16) & frameMask) != ((w.next + i) & frameMask))
            {
                ++w.broken;
                break;
            }
        w.next = (w.next + w.samples) & frameMask;
        ++w.periods;
    }
};
} // namespace

// The streaming client's capture channel 0, both halves landing in one buffer that the capture
// period notification checks.
struct PeriodSweep : DriverFixture
{
    PeriodWatch watch;

    void SetUp() override
    {
        DriverFixture::SetUp();
        port->setGenerator ([] (std::uint64_t frame, int channel) { return channel == 0 ? indexSample (frame) : 0; });
        auto& n = pnp->devices().at (0)->deviceState()->notifications[(1 * 16 + 0) * 16 + 2];
        n.routine = &PeriodWatch::onPeriod;
        n.context = &watch;
        n.enabled = true;
        for (int h = 0; h < 2; ++h)
            engine().setClientBuffer (driver::clientStreaming, 1, 0, h, { watch.buffer, 1, 0 });
    }

    std::uint32_t setRate (std::uint32_t rate)
    {
        auto r = CommandBlock::make (2, 2);
        r.setU32 (32, rate);
        return send (r);
    }
    // As the status functions ask: refused while a channel runs.
    std::uint32_t setLatency (std::uint32_t samples)
    {
        auto s = CommandBlock::make (3, 4);
        s.setU32 (40, samples);
        s.setU32 (44, 1);
        return send (s);
    }
    void arm() { watch.arm (static_cast<int> (loadStatus (status().bufferSize)), device->framesCaptured()); }
    // Streams `frames` bus frames and checks that every period the device filled reached the client, whole and in order.
    void expectEveryPeriod (int frames)
    {
        const auto first = device->framesCaptured();
        bus.advance (frames);
        const auto captured = device->framesCaptured() - first;
        ASSERT_GT (captured, 0u);
        EXPECT_EQ (watch.broken, 0);
        EXPECT_EQ (static_cast<std::uint64_t> (watch.periods), captured / static_cast<std::uint64_t> (watch.samples));
        EXPECT_EQ (engine().takeCompletedPeriods(), static_cast<std::uint32_t> (watch.periods));
    }
};

TEST_F (PeriodSweep, EveryAcceptedRateAndBufferSizeStreamsTwoSecondsWithoutLosingAPeriod)
{
    int accepted = 0;
    for (auto rate : rates)
        for (auto samples : latencies)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << samples << " samples");
            ASSERT_EQ (setRate (rate), 0u);
            const bool fits = samples >= packetSamples (rate);
            ASSERT_EQ (setLatency (samples) == 0, fits);
            if (! fits)
                continue;
            ++accepted;
            arm();
            engine().startChannel (driver::clientStreaming, 1, 0);
            expectEveryPeriod (2000);
            engine().stopChannel (driver::clientStreaming, 1, 0);
        }
    EXPECT_EQ (accepted, 16 + 15 + 12);
}

// A size that fitted the old rate may lie below one packet of the new one: the size grows to the
// packet, so that every request still carries whole packets and no period goes missing.
TEST_F (PeriodSweep, ARateChangeKeepsTheBufferSizeAtLeastOnePacket)
{
    for (auto from : rates)
        for (auto samples : latencies)
            for (auto to : rates)
            {
                if (to == from)
                    continue;
                SCOPED_TRACE (testing::Message() << samples << " samples at " << from << " Hz, then " << to << " Hz");
                ASSERT_EQ (setRate (from), 0u);
                if (setLatency (samples) != 0)
                    continue;
                ASSERT_EQ (setRate (to), 0u);
                ASSERT_EQ (loadStatus (status().sampleRate), to);
                const auto size = loadStatus (status().bufferSize);
                EXPECT_EQ (size, std::max (samples, packetSamples (to)));
                auto get = CommandBlock::make (3, 5);
                ASSERT_EQ (send (get), 0u);
                EXPECT_EQ (get.u32 (40), size);
                arm();
                engine().startChannel (driver::clientStreaming, 1, 0);
                expectEveryPeriod (500);
                engine().stopChannel (driver::clientStreaming, 1, 0);
            }
}

TEST_F (PeriodSweep, ARateChangeWhileStreamingKeepsTheBufferSizeAtLeastOnePacket)
{
    struct Case
    {
        std::uint32_t from, samples, to, expected;
    };
    const Case cases[] = { { 44100, 45, 48000, 48 }, { 48000, 64, 96000, 96 }, { 44100, 45, 96000, 96 }, { 96000, 96, 44100, 96 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.samples << " samples at " << c.from << " Hz, then " << c.to << " Hz");
        ASSERT_EQ (setRate (c.from), 0u);
        ASSERT_EQ (setLatency (c.samples), 0u);
        engine().startChannel (driver::clientStreaming, 1, 0);
        bus.advance (50);
        ASSERT_EQ (setRate (c.to), 0u);
        EXPECT_EQ (loadStatus (status().bufferSize), c.expected);
        engine().takeCompletedPeriods();
        arm();
        expectEveryPeriod (2000);
        engine().stopChannel (driver::clientStreaming, 1, 0);
    }
}

// An interface whose clock runs fast sends up to the packet's room (48 frames at 44.1 kHz) in one
// millisecond; with 45-sample periods some packets then fill two periods, and both are handed on.
TEST_F (PeriodSweep, APacketThatFillsTwoPeriodsSignalsBoth)
{
    ASSERT_EQ (setRate (44100), 0u);
    ASSERT_EQ (setLatency (45), 0u);
    arm();
    engine().startChannel (driver::clientStreaming, 1, 0);
    std::uint8_t fast[3] = { 0x80, 0xBB, 0x00 };   // 48000
    ASSERT_EQ (device->control (usb::SetupPacket { 0x22, 1, 0x0100, 0x82, 3 }, fast), 0);
    expectEveryPeriod (2000);
    engine().stopChannel (driver::clientStreaming, 1, 0);
}
