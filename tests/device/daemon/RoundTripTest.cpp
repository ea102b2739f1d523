#include "device/api/AudioQSR.h"
#include "device/api/StatusFunctions.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/ReportedFigure.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace plektra;

namespace
{
// Frame n of the input carries n + 1 (24 bits, left-aligned), so every output frame tells which
// input frame it is.
std::int32_t counting (std::uint64_t frame, int)
{
    return static_cast<std::int32_t> (((frame % 0x7FFFFF) + 1) << 8);
}

void passThrough (void*, void*, int) {}

struct Size
{
    Status_Latency index;
    int frames;
};
} // namespace

struct HandBackRoundTrip : ::testing::TestWithParam<Size>
{
};

// The daemon as plekdrvd runs it (the bus on the monotonic clock, the programs' hand-backs taken
// before each batch of frames) with the null port, and a program playing its input straight back
// through the daemon's socket. The frames the port plays tell the round trip exactly; it must come
// back to what the driver reports, never be shorter than the design allows, and stay short: the
// captured period, the playback half, the requests in flight and at most one period of waiting for
// the mix (the spare period that the queue's trim takes out again).
TEST_P (HandBackRoundTrip, TheMeasuredRoundTripIsTheReportedOneAndStaysShort)
{
    const int B = GetParam().frames;
    auto port = std::make_shared<device::BufferSoundPort>();
    port->setGenerator (counting);
    // Room for the whole stream (three seconds to settle, five spans of two, the stop) at up to
    // 48 kHz. An output kept by doubling its store copied it all on the streaming thread near 3, 6 and
    // 12 seconds: the stream lost a period there in every run, two in a row under ThreadSanitizer,
    // and the queue then held a period more than the design allows.
    port->keepOutput (true, 20 * 48000);
    usb::SimulatedBus bus;
    driver::PnpManager pnp (bus);
    bus.attach (std::make_shared<device::VirtualInterface> (port));
    const auto path = (test::freshDir ("roundtrip") / "plekdrv.sock").string();
    daemon::DeviceDaemon server (path);
    server.setDrainedByClock (true);
    bus.setBatchHook ([&server] { server.drainPosted(); });
    ASSERT_TRUE (server.start());
    bus.startRealtime();
    device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (path));
    int reported = 0, requestFrames = 0;
    {
        ASSERT_EQ (SetLatencySamples (GetParam().index), 0);
        AudioQSR qsr;
        ASSERT_EQ (qsr.openDevice (nullptr), 0);
        ASSERT_EQ (qsr.getFixedBufferSamples(), B);
        qsr.setUserCallback (&passThrough);
        ASSERT_EQ (qsr.start(), 0);
        std::this_thread::sleep_for (std::chrono::seconds (3));
        auto* engine = pnp.devices().at (0)->deviceState()->engine.get();
        requestFrames = 2 * engine->playbackFramesPerRequest();
        reported = pnp.handBackRoundTrip().frames;
        // Five spans of two seconds, with the figure the driver reports read around each. A machine loaded
        // twice over can hold the streaming threads up through a whole span; the stream must come
        // back to its round trip in one of them, and never run ahead of it in any.
        // The driver trims a spare period out of the queue once the program has kept ahead of it
        // for a while, so the figure it reports is read at both ends of every span.
        struct Span
        {
            std::int64_t from, to;
            test::ReportedAroundSpan reported;
        };
        std::vector<Span> spans;
        for (int k = 0; k < 5; ++k)
        {
            const auto from = static_cast<std::int64_t> (port->framesPlayed());
            test::ReportedAroundSpan reported ([&pnp] { return pnp.handBackRoundTrip().frames; });
            std::this_thread::sleep_for (std::chrono::seconds (2));
            reported.look();
            spans.push_back ({ from, static_cast<std::int64_t> (port->framesPlayed()), std::move (reported) });
        }
        qsr.stop();
        // A stream that ended is not the next one's round trip.
        EXPECT_EQ (pnp.handBackRoundTrip().frames, 0);
        qsr.closeDevice();
        const auto out = port->output (0);
        ASSERT_GE (static_cast<std::int64_t> (out.size()), spans.back().to);
        bool settled = false;
        std::string seenAll;
        for (const auto& span : spans)
        {
            const auto before = span.from, after = span.to;
            std::map<std::int64_t, int> delays;   // delay -> frames
            int silent = 0;
            for (auto i = before; i < after; ++i)
            {
                if (out[static_cast<size_t> (i)] == 0)
                {
                    ++silent;
                    continue;
                }
                ++delays[i - ((out[static_cast<size_t> (i)] >> 8) - 1)];
            }
            std::string seen;
            for (auto& [d, n] : delays)
                seen += std::to_string (d) + " frames x" + std::to_string (n) + "; ";
            std::printf ("period=%d reported=%s measured: %s silent=%d dropped=%llu underruns=%llu\n", B, span.reported.said().c_str(),
                         seen.c_str(), silent,
                         static_cast<unsigned long long> (pnp.handBackCounts().dropped),
                         static_cast<unsigned long long> (pnp.handBackCounts().underruns));
            seenAll += seen + "\n";
            // A loaded machine may hold the program up for a while: those periods come out late, or
            // not at all, and the stream then goes back to its round trip instead of keeping the delay.
            ASSERT_FALSE (delays.empty());
            // Under load the queue's spare period comes and goes within a span, so the stream may
            // run at either figure; no frame ever comes back sooner than the design lets it (the
            // captured period, the playback half and the requests in flight).
            EXPECT_GE (delays.begin()->first, 2 * B + requestFrames) << seen;
            for (const int r : span.reported.figures())
                if (const auto it = delays.find (r); it != delays.end() && it->second >= static_cast<int> (after - before) / 2)
                    settled = true;
            // Every figure the driver gave is one the design allows.
            EXPECT_FALSE (span.reported.outside (2 * B + requestFrames, 3 * B + requestFrames).has_value())
                << "reported " << span.reported.said() << "; " << seen;
        }
        EXPECT_TRUE (settled) << "in no span did half the frames come back at the reported round trip:\n" << seenAll;
    }
    // The captured period, the playback half, the requests in flight, and one period in which the
    // hand-back waits for the playback half that takes it.
    EXPECT_GE (reported, 2 * B + requestFrames);
    EXPECT_LE (reported, 3 * B + requestFrames);
    device::DeviceIo::setCurrent (nullptr);
    bus.stopRealtime();
    server.stop();
}

INSTANTIATE_TEST_SUITE_P (Periods, HandBackRoundTrip, ::testing::Values (Size { Status_Latency_128, 128 }, Size { static_cast<Status_Latency> (10), 256 }),
                          [] (const ::testing::TestParamInfo<Size>& info) { return std::to_string (info.param.frames) + "Frames"; });
