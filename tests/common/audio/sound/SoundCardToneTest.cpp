#include "tests/common/audio/sound/SoundCardTone.h"

using namespace plektra;

namespace
{
struct Rates : ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (Rates, ATonePlayedIntoInputOneComesBackAtTheProgramsLevelAfterTheReportedRoundTrip)
{
    const int rate = GetParam();
    const auto dir = test::freshDir ("sound-card");
    test::JackTestServer server ("plektra-tone-" + std::to_string (::getpid()) + "-" + std::to_string (rate), rate, 128);
    ASSERT_TRUE (server.waitUntilUp());
    const auto socket = (dir / "plekdrv.sock").string();
    test::DaemonChild daemon ({ PLEKTRA_PLEKDRVD, socket, "--virtual", "--cpu", "none", "--sound=jack:" + server.name }, dir / "plekdrvd.log");
    ASSERT_TRUE (test::waitUntil ([&] { return daemon.text().find ("serving on") != std::string::npos; })) << daemon.text();
    {
        test::ProgramThroughDaemon program (socket);
        ASSERT_TRUE (program.start()) << daemon.text();
        test::ToneClient tone (server.name, static_cast<std::size_t> (rate) * 4);
        ASSERT_TRUE (tone.connect());
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        tone.startTone();
        ASSERT_TRUE (test::waitUntil ([&] { return tone.full(); }, 30));
        auto* device = program.manager->getDevice();
        const int frames = device->getCurrentBufferSizeSamples();
        const int reported = device->getInputLatencyInSamples() + device->getOutputLatencyInSamples();
        const auto values = test::analyse (tone.sent, tone.heard, rate, dir);
        ASSERT_EQ (values.count ("delay"), 1u) << "numpy could not read the recording";
        std::printf ("rate=%d period=128 buffer=%d reportedRoundTrip=%d measuredDelay=%.1f level=%.4f pitch=%.2f spread=%.2fdB\n", rate,
                     frames, reported, values.at ("delay"), values.at ("level"), values.at ("pitch"), values.at ("spread"));
        // The same tone, unchanged in pitch whatever the server's rate, at a steady level.
        EXPECT_NEAR (values.at ("pitch"), 441.0, 0.5);
        EXPECT_LT (values.at ("spread"), 1.0);
        EXPECT_GT (values.at ("level"), 0.05);
        // Delayed by the reported round trip, within one period of the server.
        const double reportedAtServer = reported * static_cast<double> (rate) / device->getCurrentSampleRate();
        EXPECT_NEAR (values.at ("delay"), reportedAtServer, 128.0);
    }
    daemon.stop();
    EXPECT_NE (daemon.text().find ("captureXruns="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P (SoundCard, Rates, ::testing::Values (44100, 48000));
