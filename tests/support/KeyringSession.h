#pragma once

#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Tests that need a real Secret Service run themselves again inside a private D-Bus session with a
// fresh home, where they start an unlocked gnome-keyring of their own.
namespace plektra::test
{
// Starts a program with its input from `input`, its output and errors dropped, and waits for it (a
// daemon that forks keeps no pipe of the caller's open). Its exit status, or -1.
inline int runQuietly (const std::vector<std::string>& args, const std::string& input)
{
    const auto in = (freshDir ("quiet-input") / "in").string();
    std::ofstream (in) << input;
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int fdIn = ::open (in.c_str(), O_RDONLY);
        const int fdNull = ::open ("/dev/null", O_WRONLY);
        ::dup2 (fdIn, 0);
        ::dup2 (fdNull, 1);
        ::dup2 (fdNull, 2);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    ::waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// Whether this process is the copy that runs inside the private session.
inline bool isKeyringChild (const char* flag) { return std::getenv (flag) != nullptr; }

struct KeyringRun
{
    int exitCode = -1;
    std::string output;
};

// Runs this program again under dbus-run-session with `flag` set, a fresh HOME and XDG folders,
// and only the tests `gtestFilter` selects; the caller's environment is put back afterwards.
inline KeyringRun runSelfInKeyringSession (const char* flag, const std::string& gtestFilter)
{
    char self[4096] = {};
    KeyringRun run;
    if (::readlink ("/proc/self/exe", self, sizeof self - 1) <= 0)
        return run;
    const auto home = freshDir ("keyring-home");
    const auto keep = [] (const char* name) { const char* v = std::getenv (name); return std::string (v != nullptr ? v : ""); };
    const auto oldHome = keep ("HOME"), oldData = keep ("XDG_DATA_HOME"), oldRuntime = keep ("XDG_RUNTIME_DIR"),
               oldTsan = keep ("TSAN_OPTIONS");
    setenv (flag, "1", 1);
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_DATA_HOME", (home / "share").c_str(), 1);
    setenv ("XDG_RUNTIME_DIR", home.c_str(), 1);
    unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    // GLib's D-Bus thread and libsecret's libgcrypt are not built with ThreadSanitizer, whose reports from inside them are
    // false; they are silenced for the child only (no effect on other builds).
    const auto suppressions = home / "glib.tsan.supp";
    std::ofstream (suppressions) << "race:libglib-2.0.so\nrace:libgio-2.0.so\nrace:libgobject-2.0.so\n"
                                    "race:libsecret-1.so\nrace:libgcrypt.so\ncalled_from_lib:libglib-2.0.so\ncalled_from_lib:libgio-2.0.so\n";
    setenv ("TSAN_OPTIONS", (oldTsan + ":suppressions=" + suppressions.string()).c_str(), 1);
    // The bus's socket goes into XDG_RUNTIME_DIR (the fresh home), not the shared temporary folder.
    const auto busConfig = sourceDir() / "tests" / "support" / "session-bus.conf";
    run.exitCode = runProgram ({ "dbus-run-session", "--config-file=" + busConfig.string(), "--", self, "--gtest_filter=" + gtestFilter },
                               &run.output);
    unsetenv (flag);
    setenv ("HOME", oldHome.c_str(), 1);
    setenv ("XDG_DATA_HOME", oldData.c_str(), 1);
    setenv ("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    setenv ("TSAN_OPTIONS", oldTsan.c_str(), 1);
    return run;
}

// In the child: a keyring daemon with its secrets unlocked by the password "pw"; 0 when it started.
inline int startUnlockedKeyring() { return runQuietly ({ "gnome-keyring-daemon", "--unlock", "--components=secrets" }, "pw"); }
} // namespace plektra::test
