#include "DaemonClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sstream>
#include <sys/stat.h>

using namespace plektra;

namespace
{
std::string socketIn (const char* stem)
{
    return (test::freshDir (stem) / "plekdrv.sock").string();
}

bool exists (const std::string& path)
{
    struct stat st {};
    return ::lstat (path.c_str(), &st) == 0;
}
} // namespace

TEST (DaemonPrograms, HelpPrintsTheUsageAndSucceeds)
{
    for (const char* program : { PLEKTRA_PLEKDRVD, PLEKTRA_PROBE })
    {
        test::ChildProcess run ({ program, "--help" });
        ASSERT_TRUE (run.waitForEnd());
        EXPECT_EQ (run.exitCode(), 0) << program << ": " << run.err();
        EXPECT_NE (run.out().find ("usage:"), std::string::npos) << program;
        EXPECT_NE (run.out().find ("--frames-per-wake"), std::string::npos) << program;
    }
}

// A mistyped number is refused with the option's name, never cut to fit or read as 0, and
// nothing is started.
TEST (DaemonPrograms, ABadNumberInAnyOptionIsRefusedWithAClearMessage)
{
    const auto socket = socketIn ("badnumbers");
    const std::string daemon = PLEKTRA_PLEKDRVD, probe = PLEKTRA_PROBE;
    struct Run
    {
        std::vector<std::string> argv;
        const char* option;   // named in the message
    };
    const std::vector<Run> runs = {
        { { daemon, socket, "--frames-per-wake", "0" }, "--frames-per-wake" },
        { { daemon, socket, "--frames-per-wake", "17" }, "--frames-per-wake" },
        { { daemon, socket, "--frames-per-wake", "4x" }, "--frames-per-wake" },
        { { daemon, socket, "--frames-per-wake", "" }, "--frames-per-wake" },
        { { daemon, socket, "--frames-per-wake" }, "--frames-per-wake" },
        { { daemon, socket, "--cpu", "-1" }, "--cpu" },
        { { daemon, socket, "--cpu", "99999999999999999999" }, "--cpu" },
        { { daemon, socket, "--cpu", "two" }, "--cpu" },
        { { probe, socket, "--seconds", "abc" }, "--seconds" },
        { { probe, socket, "--seconds", "-3" }, "--seconds" },
        { { probe, socket, "--seconds", "nan" }, "--seconds" },
        { { probe, socket, "--periods", "0" }, "--periods" },
        { { probe, socket, "--periods", "12.5" }, "--periods" },
        { { probe, socket, "--latency", "100" }, "--latency" },
        { { probe, socket, "--latency", "128k" }, "--latency" },
        { { probe, socket, "--rate", "44101" }, "--rate" },
        { { probe, socket, "--daemon", daemon, "--frames-per-wake", "99" }, "--frames-per-wake" },
        { { probe, socket, "--daemon", daemon, "--seconds", "1", "--latency", "-128" }, "--latency" },
        { { probe, "--baseline", "--seconds", "0" }, "--seconds" },
        { { probe, "--baseline", "--latency", "7" }, "--latency" },
        { { probe, "--baseline", "--rate", "fast" }, "--rate" },
    };
    for (const auto& r : runs)
    {
        std::string line;
        for (std::size_t i = 1; i < r.argv.size(); ++i)
            line += " " + r.argv[i];
        test::ChildProcess run (r.argv);
        ASSERT_TRUE (run.waitForEnd (10)) << line;
        EXPECT_EQ (run.exitCode(), 2) << line << "\n" << run.err();
        EXPECT_NE (run.err().find (r.option), std::string::npos) << line << "\n" << run.err();
        EXPECT_FALSE (exists (socket)) << line;
    }
}

// The probe ends the daemon it started however it ends itself: stopped by a signal, or killed
// where no handler runs.
TEST (DaemonPrograms, TheProbeEndsTheDaemonItStartedOnEveryWayOut)
{
    for (int signal : { SIGTERM, SIGINT, SIGKILL })
    {
        const auto socket = socketIn ("probe");
        test::ChildProcess run ({ PLEKTRA_PROBE, socket, "--seconds", "60", "--daemon", PLEKTRA_PLEKDRVD });
        pid_t daemon = 0;
        ASSERT_TRUE (test::waitUntil ([&] {
            const auto out = run.out();
            if (const auto at = out.find ("daemonPid="); at != std::string::npos && out.find ('\n', at) != std::string::npos)
                daemon = std::atoi (out.c_str() + at + 10);
            return daemon > 0 || run.finished();
        })) << run.err();
        ASSERT_GT (daemon, 0) << run.out() << run.err();
        ASSERT_TRUE (exists (socket));
        ::kill (run.pid, signal);
        ASSERT_TRUE (run.waitForEnd());
        EXPECT_TRUE (WIFSIGNALED (run.status)) << "signal " << signal;
        EXPECT_TRUE (test::waitUntil ([&] { return test::hasEnded (daemon); }, 10)) << "signal " << signal;
        // It stopped as a daemon stops, taking its socket along.
        EXPECT_TRUE (test::waitUntil ([&] { return ! exists (socket); }, 10)) << "signal " << signal;
    }
}

// A probe asked to start a daemon where one already serves reports it, instead of measuring the
// other daemon as its own.
TEST (DaemonPrograms, TheProbeReportsADaemonThatCouldNotStart)
{
    const auto socket = socketIn ("taken");
    test::DaemonProcess first (socket);
    test::ChildProcess run ({ PLEKTRA_PROBE, socket, "--periods", "10", "--daemon", PLEKTRA_PLEKDRVD });
    ASSERT_TRUE (run.waitForEnd());
    EXPECT_EQ (run.exitCode(), 1);
    EXPECT_NE (run.out().find ("error=daemon"), std::string::npos) << run.out();
    EXPECT_TRUE (test::RawClient (socket).listInterfaces());
}

// At 96 kHz the interface captures 16 bits, so only the top of the daemon's ramp arrives: the
// probe checks that, and finds no gap where none was (each was once a frame-by-frame "gap"). And
// it sets the rate before the latency: the latency it asks for is the new rate's.
TEST (DaemonPrograms, TheProbeChecksTheRampAt96kHzAndGetsTheLatencyItAsksAfterARateChange)
{
    const auto socket = socketIn ("probe96");
    test::ChildProcess daemon ({ PLEKTRA_PLEKDRVD, socket, "--ramp", "--cpu", "none" });
    ASSERT_TRUE (test::waitUntil ([&] { return daemon.finished() || test::RawClient (socket).listInterfaces(); })) << daemon.err();
    std::size_t logRead = 0;
    const auto probe = [&] (std::vector<std::string> args) {
        args.insert (args.begin(), { PLEKTRA_PROBE, socket });
        test::ChildProcess run (args);
        EXPECT_TRUE (run.waitForEnd (60));
        EXPECT_EQ (run.exitCode(), 0) << run.out() << run.err();
        std::map<std::string, std::string> values;
        std::istringstream lines (run.out());
        for (std::string line; std::getline (lines, line);)
            if (const auto eq = line.find ('='); eq != std::string::npos && line.rfind ("gap=", 0) != 0)
                values[line.substr (0, eq)] = line.substr (eq + 1);
        // The periods the driver dropped while the probe streamed, as the daemon tells them when the
        // stream stops (before the probe ends): the slot ring's restarts, none when it tells nothing.
        const auto log = daemon.err();
        long long restarts = 0;
        for (auto at = log.find ("ringRestarts=", logRead); at != std::string::npos; at = log.find ("ringRestarts=", at + 1))
            restarts += std::atoll (log.c_str() + at + 13);
        logRead = log.size();
        values["ringRestarts"] = std::to_string (restarts);
        return values;
    };
    // A busy machine holds the probe's stream thread up, and the driver then restarts its slot ring:
    // seven whole periods lost each time, which the daemon counts. Those are real losses, and the
    // probe must see them; any other gap, or frames lost that the driver never dropped, is the
    // check's own fault (the 16-bit check once found 64 where none was).
    const auto judge = [] (const std::map<std::string, std::string>& values) {
        const long long period = std::atoll (values.at ("bufferSize").c_str());
        const long long restarts = std::atoll (values.at ("ringRestarts").c_str());
        const long long lost = std::atoll (values.at ("lostFrames").c_str());
        const auto said = "gaps=" + values.at ("gaps") + " lostFrames=" + values.at ("lostFrames") + " ringRestarts=" + std::to_string (restarts);
        EXPECT_EQ (lost % (7 * period), 0) << said;
        // A restart while the probe starts or stops its stream loses it nothing: at most, not exactly.
        EXPECT_LE (lost, 7 * period * restarts) << said;
        EXPECT_LE (std::atoll (values.at ("gaps").c_str()), restarts) << said;
        std::printf ("period=%lld periods=%s %s\n", period, values.at ("periods").c_str(), said.c_str());
    };
    {
        const auto values = probe ({ "--rate", "96000", "--latency", "96", "--seconds", "2" });
        ASSERT_EQ (values.count ("periods"), 1u);
        EXPECT_GT (std::atoll (values.at ("periods").c_str()), 500);
        EXPECT_EQ (values.at ("bufferSize"), "96");
        judge (values);
    }
    {
        const auto values = probe ({ "--rate", "44100", "--latency", "45", "--periods", "200" });
        EXPECT_EQ (values.count ("warning"), 0u) << values.at ("warning");
        ASSERT_EQ (values.count ("periods"), 1u);
        EXPECT_EQ (values.at ("bufferSize"), "45");
        judge (values);
    }
    ::kill (daemon.pid, SIGTERM);
    daemon.waitForEnd();
}
