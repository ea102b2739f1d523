#include "tests/common/audio/sound/SoundCardTone.h"

#include <cstdlib>
#include <regex>

using namespace plektra;

namespace
{
double processCpuSeconds (pid_t pid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (in)), {});
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields (text.substr (close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
    {
        if (i == 14)
            utime = std::stoull (f);
        if (i == 15)
            stime = std::stoull (f);
    }
    return static_cast<double> (utime + stime) / static_cast<double> (sysconf (_SC_CLK_TCK));
}
} // namespace

// Ten minutes at 128 frames on the dummy server, the processor streaming through the daemon: the
// one clock holds, no xrun, no short frame, and the rings' fill wanders less than one period.
TEST (SoundCardSoak, TenMinutesAt128FramesWithoutAnXrunOrDrift)
{
    const double seconds = std::getenv ("PLEKTRA_SOAK_SECONDS") != nullptr ? std::atof (std::getenv ("PLEKTRA_SOAK_SECONDS")) : 600.0;
    const auto dir = test::freshDir ("sound-soak");
    const auto jackLog = dir / "jackd.log";
    test::JackTestServer server ("plektra-soak-" + std::to_string (::getpid()), 44100, 128, true, jackLog.string());
    ASSERT_TRUE (server.waitUntilUp());
    const auto socket = (dir / "plekdrv.sock").string();
    test::DaemonChild daemon ({ PLEKTRA_PLEKDRVD, socket, "--virtual", "--sound=jack:" + server.name }, dir / "plekdrvd.log");
    ASSERT_TRUE (test::waitUntil ([&] { return daemon.text().find ("serving on") != std::string::npos; })) << daemon.text();
    const pid_t daemonPid = daemon.pid;
    double cpu = 0;
    {
        test::ProgramThroughDaemon program (socket);
        ASSERT_TRUE (program.start()) << daemon.text();
        // Settle, then measure the daemon's processor time over the run.
        std::this_thread::sleep_for (std::chrono::seconds (2));
        const double before = processCpuSeconds (daemonPid);
        const auto began = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
        cpu = 100.0 * (processCpuSeconds (daemonPid) - before) / elapsed;
    }
    daemon.stop();
    server.stop();
    const auto log = daemon.text();
    std::printf ("daemonCpuPercent=%.2f over %.0f s at 128 frames\n", cpu, seconds);
    // JACK counts an xrun for the whole graph, whoever was late; its own log says who. A client
    // still "Triggered" at the deadline was never scheduled (the machine's doing: its server's timer
    // wakes late as well); one still "Running" took too long in its process callback. Ours only
    // exchanges rings and posts a semaphore, and must never be the one.
    std::ifstream jack (jackLog);
    std::map<std::string, int> late;
    for (std::string line; std::getline (jack, line);)
        if (const auto at = line.find ("client = "); at != std::string::npos && line.find ("not finished") != std::string::npos)
            ++late[line.substr (at + 9)];
        else if (line.find ("TimedDriver::Process XRun") != std::string::npos)
            ++late["the server's own timer woke late"];
    for (const auto& [who, n] : late)
        std::printf ("jackd: %d x %s\n", n, who.c_str());
    EXPECT_EQ (late["plekdrvd was not finished, state = Running"], 0);
    if (const auto trip = log.find ("sound: round trip"); trip != std::string::npos)
        std::printf ("%s\n", log.substr (trip, log.find ('\n', trip) - trip).c_str());
    if (const auto queue = log.find ("hand-back queue:"); queue != std::string::npos)
        std::printf ("%s\n", log.substr (queue, log.find ('\n', queue) - queue).c_str());
    std::smatch m;
    ASSERT_TRUE (std::regex_search (log, m,
                                    std::regex ("captureXruns=(\\d+) playXruns=(\\d+) captureShortFrames=(\\d+) playShortFrames=(\\d+) "
                                                "captureFill=(-?\\d+)\\.\\.(-?\\d+) playFill=(-?\\d+)\\.\\.(-?\\d+) period=(\\d+)")))
        << log;
    // JACK's own xrun at the client's activation comes before any stream and is not the run's.
    EXPECT_LE (std::stoi (m[1]), 1) << log;
    EXPECT_LE (std::stoi (m[2]), 1) << log;
    EXPECT_EQ (std::stoi (m[3]), 0) << log;
    EXPECT_EQ (std::stoi (m[4]), 0) << log;
    const int period = std::stoi (m[9]);
    EXPECT_LT (std::stoi (m[6]) - std::stoi (m[5]), period) << log;
    EXPECT_LT (std::stoi (m[8]) - std::stoi (m[7]), period) << log;
    EXPECT_GE (std::stoi (m[6]), 0) << "the fill was never seen while streaming\n" << log;
}
