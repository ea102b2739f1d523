#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// A sleeping process whose argv[0] is `name`; `ignoreTerm` makes it deaf to SIGTERM.
pid_t startNamed (const std::string& name, bool ignoreTerm)
{
    const std::string script = std::string (ignoreTerm ? "trap '' TERM; " : "") + "exec -a '" + name + "' sleep 30";
    const char* argv[] = { "bash", "-c", script.c_str(), nullptr };
    pid_t pid = -1;
    posix_spawnp (&pid, "bash", nullptr, nullptr, const_cast<char**> (argv), environ);
    return pid;
}

bool argvNameIs (pid_t pid, const std::string& name)
{
    std::string cmdline;
    FILE* f = std::fopen (("/proc/" + std::to_string (pid) + "/cmdline").c_str(), "r");
    if (f == nullptr)
        return false;
    for (int c; (c = std::fgetc (f)) != EOF && c != '\0';)
        cmdline += static_cast<char> (c);
    std::fclose (f);
    return cmdline == name;
}

bool endedOnItsOwn (pid_t pid)
{
    int status = 0;
    return ::waitpid (pid, &status, WNOHANG) == pid;
}

TEST (PKQuitExec, EndsOnlyLaunchersOfThatExactName)
{
    struct Proc
    {
        std::string name;
        bool ignoreTerm;
        bool shouldEnd;
        pid_t pid = -1;
    };
    std::vector<Proc> procs { { "PKExec", false, true }, { "PKExec", true, true }, { "pkexec", false, false }, { "PKExecX", false, false } };
    for (auto& p : procs)
    {
        p.pid = startNamed (p.name, p.ignoreTerm);
        ASSERT_GT (p.pid, 0);
    }
    for (auto& p : procs)
        ASSERT_TRUE (plektra::test::waitUntil ([&] { return argvNameIs (p.pid, p.name); }, 10)) << p.name;

    EXPECT_EQ (plektra::test::runProgram ({ PLEKTRA_PKQUITEXEC }), 0);
    for (auto& p : procs)
    {
        if (p.shouldEnd)
            EXPECT_TRUE (plektra::test::waitUntil ([&] { return endedOnItsOwn (p.pid); }, 5)) << p.name << (p.ignoreTerm ? " (deaf)" : "");
        else
        {
            EXPECT_FALSE (endedOnItsOwn (p.pid)) << p.name;
            ::kill (p.pid, SIGKILL);
            ::waitpid (p.pid, nullptr, 0);
        }
    }
    // Nothing left: still 0.
    EXPECT_EQ (plektra::test::runProgram ({ PLEKTRA_PKQUITEXEC }), 0);
}
} // namespace
