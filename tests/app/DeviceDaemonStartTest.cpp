#include "app/CPKDeviceDaemonStart.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace plektra;

extern char** environ;

TEST (DeviceDaemonStart, TheSoundChoiceComesFromTheCommandLineThenThePreferenceAndNonsenseFallsToAuto)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string preference, expected;
        bool warned;
    };
    const Case cases[] = {
        { {}, "", "auto", false },
        { {}, "alsa:hw:1", "alsa:hw:1", false },
        { { "--sound=jack" }, "alsa", "jack", false },
        { { "--other", "--sound=jack:studio" }, "auto", "jack:studio", false },
        { { "--sound=null" }, "", "null", false },
        { { "--sound=pulse" }, "alsa", "auto", true },
        { { "--sound=jack:" }, "", "auto", true },
        { {}, "--exit-when-idle", "auto", true },
    };
    for (const auto& c : cases)
    {
        std::string warning;
        EXPECT_EQ (app::chooseSoundArgument (c.arguments, c.preference, warning), c.expected) << c.preference;
        EXPECT_EQ (! warning.empty(), c.warned) << warning;
    }
}

TEST (DeviceDaemonStart, TheDaemonIsLookedForBesideTheProgramThenOnAbsolutePathFolders)
{
    const auto dir = test::freshDir ("daemon-find");
    for (const char* folder : { "beside", "onpath", "relative" })
    {
        std::filesystem::create_directories (dir / folder);
        std::ofstream (dir / folder / "plekdrvd") << "#!/bin/sh\n";
        std::filesystem::permissions (dir / folder / "plekdrvd", std::filesystem::perms::owner_all);
    }
    const auto beside = (dir / "beside").string(), onPath = (dir / "onpath").string();
    EXPECT_EQ (app::findDaemonProgram (beside, onPath), beside + "/plekdrvd");
    EXPECT_EQ (app::findDaemonProgram ((dir / "none").string(), "/nowhere::" + onPath), onPath + "/plekdrvd");
    std::filesystem::current_path (dir);
    EXPECT_EQ (app::findDaemonProgram ((dir / "none").string(), "relative:."), "");
    EXPECT_EQ (app::findDaemonProgram ("", ""), "");
}

// The program's start: a daemon is started when none answers, it answers within the wait, a second
// start uses it as it is, and it ends by itself once its last program has gone, while a daemon
// somebody else started goes on.
TEST (DeviceDaemonStart, ADaemonTheProgramStartsEndsAfterItsLastProgramAndNoOtherDoes)
{
    const auto dir = test::freshDir ("daemon-start");
    std::filesystem::create_directories (dir / "bin");
    std::filesystem::create_symlink (PLEKTRA_PLEKDRVD, dir / "bin" / "plekdrvd");
    const auto socket = (dir / "plekdrv.sock").string();
    const auto log = (dir / "plekdrvd.log").string();

    // Somebody else's daemon, on a socket of its own.
    const auto otherSocket = (dir / "other.sock").string();
    pid_t other = 0;
    {
        std::string a0 = PLEKTRA_PLEKDRVD, a1 = otherSocket, a2 = "--cpu", a3 = "none";
        char* argv[] = { a0.data(), a1.data(), a2.data(), a3.data(), nullptr };
        ASSERT_EQ (posix_spawn (&other, a0.c_str(), nullptr, nullptr, argv, environ), 0);
    }
    ASSERT_TRUE (test::waitUntil ([&] { return app::daemonAnswers (otherSocket); }));

    const auto first = app::startDeviceDaemon (socket, (dir / "bin").string(), "null", log);
    ASSERT_EQ (first.outcome, app::DaemonStart::Outcome::started) << first.message;
    EXPECT_TRUE (app::daemonAnswers (socket));
    const auto second = app::startDeviceDaemon (socket, (dir / "bin").string(), "null", log);
    EXPECT_EQ (second.outcome, app::DaemonStart::Outcome::alreadyServing);
    {
        // A program comes and goes.
        daemon::DaemonDeviceIo program (socket);
        ASSERT_TRUE (program.isConnected());
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        EXPECT_TRUE (app::daemonAnswers (socket));
    }
    EXPECT_TRUE (test::waitUntil ([&] { return ! app::daemonAnswers (socket) && ::kill (first.pid, 0) != 0; }, 15));
    std::ifstream in (log);
    const std::string text ((std::istreambuf_iterator<char> (in)), {});
    EXPECT_NE (text.find ("sound: the null port, as asked"), std::string::npos) << text;
    EXPECT_NE (text.find ("the last program left: ending"), std::string::npos) << text;
    // The other daemon was never asked to end.
    EXPECT_TRUE (app::daemonAnswers (otherSocket));
    ::kill (other, SIGTERM);
    ::waitpid (other, nullptr, 0);

    const auto missing = app::startDeviceDaemon ((dir / "none.sock").string(), (dir / "empty").string(), "auto", log);
    if (missing.outcome == app::DaemonStart::Outcome::failed)
    {
        EXPECT_NE (missing.message.find ("found neither"), std::string::npos) << missing.message;
    }
}
