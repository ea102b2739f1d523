#include "DaemonClient.h"
#include "tests/device/virtual/JackTestServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace plektra;

namespace
{
// The environment a daemon starts in: a home of its own with an asoundrc, and the JACK server it
// takes for the default one.
struct SoundEnvironment
{
    std::string home, jack;
    std::string oldHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";

    SoundEnvironment (const std::string& asoundrc, const std::string& jackServer)
    {
        const auto dir = test::freshDir ("sound-home");
        std::ofstream (dir / ".asoundrc") << asoundrc;
        home = dir.string();
        setenv ("HOME", home.c_str(), 1);
        setenv ("JACK_DEFAULT_SERVER", jackServer.c_str(), 1);
    }
    ~SoundEnvironment()
    {
        setenv ("HOME", oldHome.c_str(), 1);
        unsetenv ("JACK_DEFAULT_SERVER");
    }
};

// The daemon's log from start until it serves, ended with SIGTERM.
std::string logOfDaemon (const std::vector<std::string>& options, int* exitCode = nullptr)
{
    const auto socket = (test::freshDir ("sound-choice") / "plekdrv.sock").string();
    std::vector<std::string> argv = { PLEKTRA_PLEKDRVD, socket, "--virtual", "--cpu", "none" };
    argv.insert (argv.end(), options.begin(), options.end());
    test::ChildProcess daemon (argv);
    test::waitUntil ([&] { return daemon.finished() || daemon.err().find ("serving on") != std::string::npos; });
    if (! daemon.finished())
    {
        ::kill (daemon.pid, SIGTERM);
        daemon.waitForEnd();
    }
    if (exitCode != nullptr)
        *exitCode = daemon.exitCode();
    return daemon.err();
}

constexpr const char* alsaNull = "pcm.!default { type null }\n";
constexpr const char* alsaNone = "pcm.!default { type hw card 99 }\n";
} // namespace

TEST (DaemonSoundChoice, AutoTakesJackThenAlsaThenTheNullPortAndOverridesWin)
{
    const std::string server = "plektra-choice-" + std::to_string (::getpid());
    test::JackTestServer jack (server, 48000, 256);
    ASSERT_TRUE (jack.waitUntilUp());
    struct Case
    {
        const char* what;
        const char* asoundrc;
        bool jackUp;
        std::vector<std::string> options;
        std::vector<std::string> lines;   // in this order in the log
    };
    const std::vector<Case> cases = {
        { "JACK up", alsaNull, true, { "--sound", "auto" },
          { "sound: choosing automatically: JACK, then ALSA's \"default\", then the null port",
            "sound: connected to the JACK server's system ports (capture 1 is the guitar, capture 2 the microphone)",
            "sound: playing through the JACK server \"" + server + "\"", "sound: latency at 44100 Hz: input", "serving on" } },
        { "ALSA only", alsaNull, false, { "--sound=auto" },
          { "sound: JACK not used: no JACK server answers", "sound: playing through the ALSA device \"default\" at 48000 Hz",
            "serving on" } },
        { "neither", alsaNone, false, { "--sound", "auto" },
          { "sound: JACK not used: no JACK server answers", "sound: ALSA not used: cannot open ALSA device \"default\" for playback",
            "sound: no sound system could be opened: the null port, silence paced by the monotonic clock", "serving on" } },
        { "null asked while JACK is up", alsaNull, true, { "--sound=null" },
          { "sound: the null port, as asked: silence paced by the monotonic clock", "serving on" } },
        { "ALSA asked while JACK is up", alsaNull, true, { "--sound=alsa" },
          { "sound: playing through the ALSA device \"default\"", "serving on" } },
        { "a JACK server that is not there", alsaNull, true, { "--sound=jack:plektra-nobody" },
          { "sound: JACK not used: no JACK server answers as \"plektra-nobody\"",
            "sound: no sound system could be opened: the null port", "serving on" } },
        { "JACK unconnected", alsaNull, true, { "--sound=jack", "--no-connect" },
          { "sound: the JACK ports are left unconnected, as asked", "sound: playing through the JACK server", "serving on" } },
    };
    for (const auto& c : cases)
    {
        SoundEnvironment environment (c.asoundrc, c.jackUp ? server : "plektra-nobody");
        const auto log = logOfDaemon (c.options);
        std::size_t at = 0;
        for (const auto& line : c.lines)
        {
            const auto found = log.find (line, at);
            EXPECT_NE (found, std::string::npos) << c.what << ": no \"" << line << "\" after the earlier lines in\n" << log;
            if (found != std::string::npos)
                at = found + line.size();
        }
        if (std::string (c.what) == "JACK up")
        {
            EXPECT_EQ (log.find ("ALSA not used"), std::string::npos) << log;
            EXPECT_EQ (log.find ("through the ALSA"), std::string::npos) << log;
        }
    }
    int code = 0;
    const auto refused = logOfDaemon ({ "--sound=pulse" }, &code);
    EXPECT_EQ (code, 2);
    EXPECT_NE (refused.find ("--sound takes auto, jack[:server], alsa[:device] or null, not \"pulse\""), std::string::npos) << refused;
}

// The JACK server quits under a running daemon: the interface stays, silent and on the monotonic
// clock, and the log says why.
TEST (DaemonSoundChoice, WhenTheJackServerQuitsTheInterfaceGoesOnWithTheNullPort)
{
    test::JackTestServer jack ("plektra-quit-" + std::to_string (::getpid()), 48000, 128);
    ASSERT_TRUE (jack.waitUntilUp());
    const auto socket = (test::freshDir ("sound-quit") / "plekdrv.sock").string();
    test::ChildProcess daemon ({ PLEKTRA_PLEKDRVD, socket, "--virtual", "--cpu", "none", "--sound=jack:" + jack.name });
    ASSERT_TRUE (test::waitUntil ([&] { return daemon.err().find ("serving on") != std::string::npos; })) << daemon.err();
    jack.stop();
    EXPECT_TRUE (test::waitUntil ([&] {
        return daemon.err().find ("sound: the JACK server quit: the interface goes on with the null port") != std::string::npos;
    })) << daemon.err();
    EXPECT_FALSE (daemon.finished());
    EXPECT_TRUE (test::RawClient (socket).listInterfaces());
    ::kill (daemon.pid, SIGTERM);
    EXPECT_TRUE (daemon.waitForEnd());
    EXPECT_EQ (daemon.exitCode(), 0);
}

// A stop signal is main's to take: every thread of a daemon playing through JACK blocks it, those
// JACK's client started as well, or a signal that one of them took while main was between two
// waits ended the daemon at once, without its closing lines.
TEST (DaemonSoundChoice, EveryThreadLeavesTheStopSignalsToMainAndTheDaemonEndsWithItsCounters)
{
    test::JackTestServer jack ("plektra-signals-" + std::to_string (::getpid()), 48000, 256);
    ASSERT_TRUE (jack.waitUntilUp());
    const auto socket = (test::freshDir ("sound-signals") / "plekdrv.sock").string();
    test::ChildProcess daemon ({ PLEKTRA_PLEKDRVD, socket, "--virtual", "--sound=jack:" + jack.name });
    ASSERT_TRUE (test::waitUntil ([&] { return daemon.finished() || daemon.err().find ("serving on") != std::string::npos; }))
        << daemon.err();
    ASSERT_FALSE (daemon.finished()) << daemon.err();
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/" + std::to_string (daemon.pid) + "/task"))
    {
        std::ifstream status (task.path() / "status");
        std::string line, name;
        unsigned long long blocked = 0;
        while (std::getline (status, line))
        {
            if (line.rfind ("Name:", 0) == 0)
                name = line.substr (5);
            if (line.rfind ("SigBlk:", 0) == 0)
                blocked = std::stoull (line.substr (7), nullptr, 16);
        }
        ++threads;
        // (Main's own mask shows them open while it waits for them.)
        if (task.path().filename() == std::to_string (daemon.pid))
            continue;
        EXPECT_TRUE ((blocked >> (SIGTERM - 1)) & 1) << "thread " << task.path().filename() << name << " takes SIGTERM";
        EXPECT_TRUE ((blocked >> (SIGINT - 1)) & 1) << "thread " << task.path().filename() << name << " takes SIGINT";
    }
    EXPECT_GT (threads, 3);
    ::kill (daemon.pid, SIGTERM);
    daemon.waitForEnd();
    EXPECT_EQ (daemon.exitCode(), 0);
    EXPECT_NE (daemon.err().find ("plekdrvd: sound: periods="), std::string::npos) << daemon.err();
}
