#include "tests/common/audio/sound/SoundCardTone.h"
#include "tests/support/ReportedFigure.h"

#include <cmath>
#include <map>
#include <string>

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
        test::ToneClient tone (server.name, static_cast<std::size_t> (rate) * 9 / 2);
        ASSERT_TRUE (tone.connect());
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        auto* device = program.manager->getDevice();
        const auto reportedNow = [device] { return device->getInputLatencyInSamples() + device->getOutputLatencyInSamples(); };
        // Until the driver has measured the interface's share, the figure is the sound system's
        // alone; the daemon tells the whole in its log when it tells the device.
        const auto toldRoundTrip = [&daemon] {
            const auto log = daemon.text();
            const auto at = log.rfind ("sound: round trip ");
            return at == std::string::npos ? -1 : std::atoi (log.c_str() + at + 18);
        };
        ASSERT_TRUE (test::waitUntil ([&] { return toldRoundTrip() > 0 && reportedNow() == toldRoundTrip(); }, 30)) << daemon.text();
        // The round trip the device reports, read all through the recording: the daemon trims the
        // output queue's spare period while the stream runs, and on a loaded machine an underrun
        // brings it back, so the figure moves within the span the tone was measured in.
        test::ReportedAroundSpan reported (reportedNow);
        // A loaded machine starves the JACK server into an xrun at nearly every period (over 300 a
        // second seen): each spoils the eighth of the sweep it falls in, and after a run of them the
        // delay is for a while no one figure (eighths of one sweep seen from 1741 to 3144 frames). A
        // take counts once three quarters of the sweep's eighths came back within one period of their
        // median, as the reported figure itself moves by the output queue's spare period; the tone and
        // sweep are played again until one does.
        const int frames = device->getCurrentBufferSizeSamples();
        const double period = frames * static_cast<double> (rate) / device->getCurrentSampleRate();
        std::map<std::string, double> values;
        int takes = 0;
        std::string unsteady;
        for (;;)
        {
            tone.recordAgain();
            ++takes;
            ASSERT_TRUE (test::waitUntil ([&] {
                reported.look();
                return tone.full();
            }, 30));
            reported.look();
            values = test::analyse (tone.sent, tone.heard, rate, dir);
            ASSERT_EQ (values.count ("delay"), 1u) << "numpy could not read the recording";
            const int eighths = static_cast<int> (values.at ("eighths"));
            ASSERT_GE (eighths, 8);
            std::string said = "take " + std::to_string (takes) + ": the sweep's eighths came back after";
            int near = 0;
            for (int k = 0; k < eighths; ++k)
            {
                const double lag = values.at ("eighth" + std::to_string (k));
                said += " " + std::to_string (static_cast<int> (lag));
                near += std::abs (lag - values.at ("delay")) <= period ? 1 : 0;
            }
            said += " frames\n";
            std::printf ("%s", said.c_str());
            if (4 * near >= 3 * eighths)
                break;
            unsteady += said;
            ASSERT_LT (takes, 20) << "the delay moved within every sweep:\n" << unsteady << daemon.text();
        }
        std::printf ("rate=%d period=128 buffer=%d reportedRoundTrip=%s measuredDelay=%.1f level=%.4f pitch=%.2f spread=%.2fdB takes=%d\n", rate,
                     frames, reported.said().c_str(), values.at ("delay"), values.at ("level"), values.at ("pitch"), values.at ("spread"), takes);
        // The same tone, unchanged in pitch whatever the server's rate, at the program's level.
        // A wrong converter ratio would move it by 9 %; the frames a loaded machine's xruns cost
        // move it by far less than the 1 % allowed.
        EXPECT_NEAR (values.at ("pitch"), 441.0, 4.41);
        EXPECT_GT (values.at ("level"), 0.05);
        // The round trip the device reports (the sound system's, the daemon's pre-fill and
        // converter, and the interface's own buffers as the driver measured them). The daemon tells
        // each figure with its parts: the interface's share is one of two figures a period apart
        // (the output queue with its spare period or without), which the driver trims and brings
        // back within a span on a loaded machine. Every figure the device reported while the tone
        // was recorded is one of those, and the tone came back after one of them. The sound system's
        // share counts one whole server period that the rings' fill wanders inside, so the tone may
        // come back up to that much sooner, and a loaded machine's xruns take up to one more out of
        // the rings; nothing makes it later than the figure but the fill's wander.
        int lowest = 0, highest = 0;
        std::istringstream told (daemon.text());
        for (std::string line; std::getline (told, line);)
        {
            int whole = 0, share = 0, shortest = 0, longest = 0, system = 0;
            const auto at = line.find ("sound: round trip ");
            if (at == std::string::npos || std::sscanf (line.c_str() + at, "sound: round trip %d frames", &whole) != 1)
                continue;
            const auto parts = line.find ("the interface's ");
            ASSERT_NE (parts, std::string::npos) << line;
            ASSERT_EQ (std::sscanf (line.c_str() + parts, "the interface's %d (%d to %d), the sound system's %d", &share, &shortest, &longest, &system), 4)
                << line;
            EXPECT_GE (share, shortest) << line;
            EXPECT_LE (share, longest) << line;
            EXPECT_EQ (share + system, whole) << line;
            lowest = lowest == 0 ? system + shortest : std::min (lowest, system + shortest);
            highest = std::max (highest, system + longest);
        }
        ASSERT_GT (lowest, 0) << daemon.text();
        const auto off = reported.outside (lowest, highest);
        EXPECT_FALSE (off.has_value()) << "reported " << reported.said() << ", the design's " << lowest << " to " << highest;
        const double toServer = static_cast<double> (rate) / device->getCurrentSampleRate();
        EXPECT_GE (values.at ("delay"), lowest * toServer - 2 * 128.0) << "the design's " << lowest << " to " << highest << " at the device's rate";
        EXPECT_LE (values.at ("delay"), highest * toServer + 128.0) << "the design's " << lowest << " to " << highest << " at the device's rate";
    }
    daemon.stop();
    const auto log = daemon.text();
    const auto counts = log.find ("sound: periods=");
    ASSERT_NE (counts, std::string::npos) << log;
    std::printf ("%s", log.substr (counts).c_str());
    std::istringstream lines (log);
    for (std::string line; std::getline (lines, line);)
        if (line.find ("sound: round trip") != std::string::npos || line.find ("xruns") != std::string::npos)
            std::printf ("%s\n", line.c_str());
}

INSTANTIATE_TEST_SUITE_P (SoundCard, Rates, ::testing::Values (44100, 48000));
