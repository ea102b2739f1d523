#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

// The user unit's way of starting the daemon: systemd listens on the path and hands the socket to
// the daemon on the first connection. systemd-socket-activate does the same without a manager.
TEST (DaemonSocketActivation, TheDaemonServesOnTheSocketItIsHanded)
{
    const auto dir = plektra::test::freshDir ("activation");
    const auto socket = (dir / "plekdrv.sock").string();
    const char* argv[] = { "systemd-socket-activate", "--seqpacket", "-l", socket.c_str(), PLEKTRA_PLEKDRVD, socket.c_str(), "--ramp",
                           "--exit-when-idle", nullptr };
    pid_t activator = -1;
    ASSERT_EQ (posix_spawnp (&activator, "systemd-socket-activate", nullptr, nullptr, const_cast<char**> (argv), environ), 0)
        << "systemd-socket-activate is needed";
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return fs::exists (socket); }, 10));

    std::string out;
    const int status = plektra::test::runProgram ({ PLEKTRA_PLEKDRVPROBE, socket, "--seconds", "2" }, &out);
    EXPECT_EQ (status, 0) << out;
    // The path stays the listener's: the daemon neither replaced nor removed it.
    EXPECT_TRUE (fs::exists (socket));

    // Idle once the program left, the daemon ends on its own.
    int waitStatus = 0;
    const bool ended = plektra::test::waitUntil ([&] { return ::waitpid (activator, &waitStatus, WNOHANG) == activator; }, 30);
    if (! ended)
    {
        ::kill (activator, SIGKILL);
        ::waitpid (activator, nullptr, 0);
    }
    EXPECT_TRUE (ended);
}
} // namespace
