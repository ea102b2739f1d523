#include "app/CPKDeviceDaemonStart.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "tests/device/virtual/JackTestServer.h"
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

namespace
{
std::string textOf (const std::string& file)
{
    std::ifstream in (file);
    return std::string ((std::istreambuf_iterator<char> (in)), {});
}
} // namespace

// A start that asks for another sound system than the idle daemon of an earlier start was asked for
// ends that daemon and starts one on its own choice; the same choice uses the daemon as it is; a
// daemon someone else started, or one that serves another program, is used as it is and the start
// is told what it uses.
TEST (DeviceDaemonStart, AnotherSoundSystemRestartsTheIdleDaemonOfAnEarlierStartAndNoOther)
{
    const auto dir = test::freshDir ("daemon-restart");
    std::filesystem::create_directories (dir / "bin");
    std::filesystem::create_symlink (PLEKTRA_PLEKDRVD, dir / "bin" / "plekdrvd");
    const auto socket = (dir / "plekdrv.sock").string();
    const auto log = (dir / "plekdrvd.log").string();
    const auto bin = (dir / "bin").string();
    test::JackTestServer jack ("plektra-restart-" + std::to_string (::getpid()), 48000, 256);
    ASSERT_TRUE (jack.waitUntilUp());
    const auto onJack = "jack:" + jack.name;

    const auto first = app::startDeviceDaemon (socket, bin, "null", log);
    ASSERT_EQ (first.outcome, app::DaemonStart::Outcome::started) << first.message;
    EXPECT_EQ (app::daemonSoundStatus (socket)["asked"], "null");
    // The same choice: used as it is.
    const auto same = app::startDeviceDaemon (socket, bin, "null", log);
    EXPECT_EQ (same.outcome, app::DaemonStart::Outcome::alreadyServing) << same.message;
    EXPECT_EQ (::kill (first.pid, 0), 0);

    // Another: the idle one ends, one on JACK takes its place.
    const auto second = app::startDeviceDaemon (socket, bin, onJack, log);
    ASSERT_EQ (second.outcome, app::DaemonStart::Outcome::started) << second.message;
    EXPECT_TRUE (second.replacedIdle);
    EXPECT_NE (second.message.find ("the idle device daemon of an earlier start used the null port"), std::string::npos) << second.message;
    EXPECT_NE (second.pid, first.pid);
    EXPECT_TRUE (test::waitUntil ([&] { return ::kill (first.pid, 0) != 0; }));
    EXPECT_TRUE (test::waitUntil ([&] { return app::daemonSoundStatus (socket)["system"] == "jack"; })) << textOf (log);
    EXPECT_EQ (app::daemonSoundStatus (socket)["asked"], onJack);
    const auto said = textOf (log);
    EXPECT_NE (said.find ("a program asks for another sound system and no other program is served: ending"), std::string::npos) << said;

    {
        // While it serves a program, a start asking for another keeps it and is told what it uses.
        daemon::DaemonDeviceIo program (socket);
        ASSERT_TRUE (program.isConnected());
        const auto busy = app::startDeviceDaemon (socket, bin, "null", log);
        EXPECT_EQ (busy.outcome, app::DaemonStart::Outcome::keptOther) << busy.message;
        EXPECT_NE (busy.runningSound.find ("jack"), std::string::npos) << busy.runningSound;
        EXPECT_NE (busy.message.find ("start Plektra again"), std::string::npos) << busy.message;
        EXPECT_EQ (app::daemonSoundStatus (socket)["system"], "jack");
    }
    ::kill (second.pid, SIGTERM);
    EXPECT_TRUE (test::waitUntil ([&] { return ! app::daemonAnswers (socket); }, 15));

    // Somebody else's daemon keeps its own, idle or not.
    pid_t other = 0;
    {
        std::string a0 = PLEKTRA_PLEKDRVD, a1 = socket, a2 = "--sound=null", a3 = "--cpu", a4 = "none";
        char* argv[] = { a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr };
        ASSERT_EQ (posix_spawn (&other, a0.c_str(), nullptr, nullptr, argv, environ), 0);
    }
    ASSERT_TRUE (test::waitUntil ([&] { return app::daemonAnswers (socket) && ! app::daemonSoundStatus (socket).empty(); }));
    const auto kept = app::startDeviceDaemon (socket, bin, onJack, log);
    EXPECT_EQ (kept.outcome, app::DaemonStart::Outcome::keptOther) << kept.message;
    EXPECT_NE (kept.runningSound.find ("the null port"), std::string::npos) << kept.runningSound;
    EXPECT_NE (kept.message.find ("was started by someone else"), std::string::npos) << kept.message;
    EXPECT_TRUE (app::daemonAnswers (socket));
    EXPECT_EQ (::kill (other, 0), 0);
    ::kill (other, SIGTERM);
    ::waitpid (other, nullptr, 0);
}

// A start that finds a daemon answering reads what it was asked for beside its socket: were the
// socket to answer first, a start at that moment would take the new daemon for an idle one of
// another choice and end it. Looked at the moment the socket first answers, a few times over.
TEST (DeviceDaemonStart, ADaemonSaysWhatItWasAskedForBeforeItsSocketAnswers)
{
    const auto dir = test::freshDir ("daemon-told");
    for (int round = 0; round < 8; ++round)
    {
        const auto socket = (dir / ("plekdrv-" + std::to_string (round) + ".sock")).string();
        pid_t pid = 0;
        std::string a0 = PLEKTRA_PLEKDRVD, a1 = socket, a2 = "--sound=null", a3 = "--cpu", a4 = "none";
        char* argv[] = { a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr };
        ASSERT_EQ (posix_spawn (&pid, a0.c_str(), nullptr, nullptr, argv, environ), 0);
        // As close behind the socket as a connect can follow it.
        const bool answered = test::waitUntil ([&] { return app::daemonAnswers (socket); }, 30, [] { std::this_thread::yield(); });
        const auto status = app::daemonSoundStatus (socket);
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
        ASSERT_TRUE (answered);
        EXPECT_EQ (status.count ("asked") == 1 ? status.at ("asked") : "(no status yet)", "null") << "round " << round;
    }
}

TEST (DeviceDaemonStart, ASoundSystemIsAskedForOnTheCommandLineOrByAStoredPreference)
{
    EXPECT_FALSE (app::soundWasAsked ({}, ""));
    EXPECT_FALSE (app::soundWasAsked ({ "disc.cue" }, ""));
    EXPECT_TRUE (app::soundWasAsked ({ "--sound=null" }, ""));
    EXPECT_TRUE (app::soundWasAsked ({}, "alsa"));
}
