#include "platform/SingleInstance.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// Starts the real program with its own home, as a user would, and ends it with SIGTERM.
class RunningProgram
{
public:
    explicit RunningProgram (const std::filesystem::path& home)
    {
        setenv ("PLEKTRA_HOME", home.c_str(), 1);
        // The device daemon the program starts serves this run alone.
        setenv ("PLEKTRA_DEVICE_SOCKET", (home / "plekdrv.sock").c_str(), 1);
        socket = plektra::platform::defaultInstanceSocketPath ("Plektra");
        pid = spawn();
    }

    static pid_t spawn()
    {
        char* argv[] = { const_cast<char*> (PLEKTRA_APP_PATH), const_cast<char*> ("--ignored"), nullptr };
        pid_t p = 0;
        return posix_spawn (&p, PLEKTRA_APP_PATH, nullptr, nullptr, argv, environ) == 0 ? p : -1;
    }

    bool waitUntilListening()
    {
        return plektra::test::waitUntil ([this] { return std::filesystem::exists (socket); });
    }

    static int waitForExit (pid_t p)
    {
        int status = 0;
        if (plektra::test::waitUntil ([&] { return waitpid (p, &status, WNOHANG) == p; }))
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        kill (p, SIGKILL);
        waitpid (p, &status, 0);
        return -1;
    }

    pid_t pid = -1;
    std::string socket;
};
} // namespace

TEST (PlektraProgram, SecondStartHandsOverAndBothEndWithZero)
{
    if (getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test.sh runs the tests under Xvfb)";
    RunningProgram first (plektra::test::freshDir ("program"));
    ASSERT_GT (first.pid, 0);
    ASSERT_TRUE (first.waitUntilListening());

    const pid_t second = RunningProgram::spawn();
    EXPECT_EQ (RunningProgram::waitForExit (second), 0);
    EXPECT_EQ (waitpid (first.pid, nullptr, WNOHANG), 0) << "the running program must stay up";

    kill (first.pid, SIGTERM);
    EXPECT_EQ (RunningProgram::waitForExit (first.pid), 0);
    EXPECT_FALSE (std::filesystem::exists (first.socket));
}

// --help answers on standard output and ends, with no display and nothing of a start left behind:
// no log, no settings, no daemon, no single-instance socket. The timeout ends a program that
// started instead.
TEST (PlektraProgram, HelpPrintsTheOptionsAndEndsWithoutStarting)
{
    const auto home = plektra::test::freshDir ("help");
    for (const char* flag : { "--help", "-h" })
    {
        SCOPED_TRACE (flag);
        std::string out;
        const int rc = plektra::test::runProgram ({ "env", "-u", "DISPLAY", "PLEKTRA_HOME=" + home.string(), "timeout", "-s", "KILL", "60",
                                                    PLEKTRA_APP_PATH, "song.mp3", flag },
                                                  &out);
        EXPECT_EQ (rc, 0) << out;
        EXPECT_NE (out.find ("usage: Plektra"), std::string::npos) << out;
        EXPECT_NE (out.find ("--sound=CHOICE"), std::string::npos) << out;
        EXPECT_NE (out.find ("PLEKTRA_HOME"), std::string::npos) << out;
        // Where a take in progress lies: the folder this start would record into.
        EXPECT_NE (out.find ("  a take in progress: " + (home / "tmp").string() + "/\n"), std::string::npos) << out;
        EXPECT_EQ (out.find (".cache/Plektra/Recordings"), std::string::npos) << out;
    }
    EXPECT_TRUE (std::filesystem::is_empty (home)) << "the help started the program";
}

// A DISPLAY with no X server behind it: the program says so and ends with a failure status, before
// it makes any window.
TEST (PlektraProgram, ADisplayWithoutAServerEndsTheStartWithAMessage)
{
    int number = 4700;
    while (std::filesystem::exists ("/tmp/.X11-unix/X" + std::to_string (number)))
        ++number;
    const auto home = plektra::test::freshDir ("no_display");
    std::string out;
    const int status = plektra::test::runProgram (
        { "/bin/sh", "-c",
          "DISPLAY=:" + std::to_string (number) + " PLEKTRA_HOME='" + home.string() + "' PLEKTRA_DEVICE_SOCKET='" + (home / "plekdrv.sock").string()
              + "' '" PLEKTRA_APP_PATH "' --sound=null 2>&1; echo \"status $?\"" },
        &out);
    EXPECT_EQ (status, 0);
    EXPECT_NE (out.find ("cannot open the display \":" + std::to_string (number) + "\""), std::string::npos) << out;
    EXPECT_NE (out.find ("status 4"), std::string::npos) << out;
}
