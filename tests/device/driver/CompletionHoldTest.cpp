#include "DriverFixture.h"

#include "device/driver/StreamEngine.h"

using namespace plektra::device;

// The bus clock runs as many frames at once as the driver's hold allows. Played on the virtual
// clock the way the real-time clock plans its batches, a period must never fill inside a batch
// (it would reach the program late), and the clock should wake about once per period.
TEST_F (DriverFixture, CompletionsAreHeldUntilTheFrameThatCanFillAPeriod)
{
    struct Case
    {
        std::uint32_t rate, samples;
        double mostWakesPerPeriod;
    };
    // 1024 samples at 44.1 kHz take 23 frames, more than a batch may hold.
    const Case cases[] = { { 44100, 128, 1.25 }, { 48000, 128, 1.1 }, { 96000, 256, 1.1 }, { 44100, 512, 1.25 }, { 44100, 1024, 2.25 } };
    auto& e = engine();
    // Nothing streams: no hold, one frame at a time.
    EXPECT_EQ (bus.framesToBatch(), 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.samples << " samples");
        ASSERT_EQ (e.setSampleRate (c.rate), 0);
        ASSERT_EQ (e.setBufferSize (c.samples, false), 0);
        e.startChannel (plektra::driver::clientStreaming, 1, 0);
        bus.advance (30);
        e.takeCompletedPeriods();
        int wakes = 0, periods = 0;
        for (int frames = 0; frames < 3000;)
        {
            const int batch = bus.framesToBatch();
            ASSERT_GE (batch, 1);
            ASSERT_LE (batch, plektra::usb::SimulatedBus::maxBatchFrames);
            ++wakes;
            for (int i = 0; i < batch; ++i, ++frames)
            {
                bus.advance (1);
                const auto filled = e.takeCompletedPeriods();
                periods += static_cast<int> (filled);
                ASSERT_TRUE (filled == 0 || i == batch - 1) << "a period filled in frame " << i + 1 << " of a batch of " << batch;
            }
        }
        EXPECT_NEAR (periods, 3000.0 * c.rate / 1000 / c.samples, 1.0);
        EXPECT_LE (wakes, c.mostWakesPerPeriod * periods);
        e.stopChannel (plektra::driver::clientStreaming, 1, 0);
        // Streams stopped: the hold ends with them.
        EXPECT_EQ (bus.framesToBatch(), 1);
    }
}
