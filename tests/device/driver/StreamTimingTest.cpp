/*
 * Drives the simulated bus one millisecond per frame and checks how many audio frames pass, where
 * request boundaries fall and how the count of ready periods behaves. The engine streams only
 * while the bus advances, so results depend on the frames stepped and not on wall time. The first
 * test relies on the fixture's 44100 Hz start rate, while the second sets 48000 before it reads
 * any request size.
 */
#include "DriverFixture.h"

#include "device/driver/StreamEngine.h"

using namespace plektra::device;

TEST_F (DriverFixture, At44100TenVirtualSecondsCarry441000Frames)
{
    engine().startChannel (plektra::driver::clientStreaming, 0, 0);
    engine().startChannel (plektra::driver::clientStreaming, 1, 0);
    EXPECT_EQ (engine().playbackPacketsPerRequest(), 2);
    EXPECT_EQ (engine().playbackFramesPerRequest(), 88);
    const auto played0 = device->framesPlayed();
    const auto captured0 = device->framesCaptured();
    bus.advance (10000);
    // Packets in flight at the two ends shift the count by at most one request.
    EXPECT_NEAR (static_cast<double> (device->framesCaptured() - captured0), 441000.0, 0.0);
    // A request holds two packets, about 88.2 frames at this rate, so one request more or less
    // moves the played count by up to 89. Capture gets no such margin and has to match exactly.
    EXPECT_NEAR (static_cast<double> (device->framesPlayed() - played0), 441000.0, 89.0);
}

TEST_F (DriverFixture, At48000TheLookAheadCarriesThirtyTwoFrames)
{
    auto r = CommandBlock::make (2, 2);
    r.setU32 (32, 48000);
    ASSERT_EQ (send (r), 0u);
    auto& e = engine();
    static std::int32_t half0[1024], half1[1024];
    for (int i = 0; i < 1024; ++i)
    {
        // Both ramps start above zero and climb by 1 << 8 per frame, so the first non-zero output
        // sample marks the start of a client half.
        half0[i] = (1000 + i) << 8;
        half1[i] = (5000 + i) << 8;
    }
    e.setClientBuffer (plektra::driver::clientStreaming, 0, 0, 0, { half0, 1, 0 });
    e.setClientBuffer (plektra::driver::clientStreaming, 0, 0, 1, { half1, 1, 0 });
    port->keepOutput (true);
    e.startChannel (plektra::driver::clientStreaming, 0, 0);
    EXPECT_EQ (e.playbackFramesPerRequest(), 96);
    bus.advance (40);
    auto out = port->output (0);
    ASSERT_GE (out.size(), 96u * 8);
    // Find the first half that a client filled: its first sample follows exactly 128 frames of an
    // earlier half, and the request boundaries fall 96 frames apart with 32 carried frames.
    auto first = std::find_if (out.begin(), out.end(), [] (std::int32_t s) { return s != 0; });
    ASSERT_NE (first, out.end());
    const auto start = static_cast<std::size_t> (first - out.begin());
    EXPECT_EQ (start % 32, 0u);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (out[start + static_cast<std::size_t> (i)], out[start] + (i << 8)) << i;
}

TEST_F (DriverFixture, SlotRingRestartsTwoAheadWhenTheClientFallsBehind)
{
    auto ev = DeviceIo::createEvent (true, false);
    auto b = CommandBlock::make (5, 4);
    b.setU64 (32, ev);
    b.setU32 (48, 1);
    ASSERT_EQ (send (b), 0u);
    auto& st = status();
    std::vector<std::uint32_t> ready;
    for (int period = 0; period < 11; ++period)
    {
        // One period of 128 frames at 44.1 kHz, frame by frame.
        while (true)
        {
            // One bus frame brings 44 or 45 samples, fewer than a period of 128, so a single step
            // cannot complete two periods and hide a value of the counter.
            const auto before = loadStatus (st.periodsReady);
            bus.advance (1);
            if (loadStatus (st.periodsReady) != before)
                break;
        }
        ready.push_back (loadStatus (st.periodsReady));
    }
    EXPECT_EQ (ready, (std::vector<std::uint32_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 4 }));
    auto ring = CommandBlock::make (5, 10);
    ASSERT_EQ (send (ring), 0u);
    EXPECT_EQ (ring.u32 (52), 4u << 16);
    DeviceIo::closeEvent (ev);
}
