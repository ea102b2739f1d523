#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

// Whether a socket listens on `path`: the activator binds the path, which makes the file, before it
// listens, and a connection in between is refused.
bool listensOn (const std::string& path)
{
    std::ifstream table ("/proc/net/unix");
    std::string line;
    std::getline (table, line);
    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        std::string slot, references, protocol, flags, type, state, inode, name;
        // __SO_ACCEPTCON, the kernel's mark of a listening socket.
        if (fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> name && name == path && flags == "00010000")
            return true;
    }
    return false;
}

// The user unit's way of starting the daemon: systemd listens on the path and hands the socket to
// the daemon on the first connection. systemd-socket-activate does the same without a manager.
TEST (DaemonSocketActivation, TheDaemonServesOnTheSocketItIsHanded)
{
    const auto dir = plektra::test::freshDir ("activation");
    const auto socket = (dir / "plekdrv.sock").string();
    // The activator starts the daemon with only the variables it is told to pass, as a user's
    // manager passes its own: without the run's (TMPDIR, PLEKTRA_HOME, the guard) the daemon would
    // make its folder in the shared temporary folder.
    std::vector<std::string> args = { "systemd-socket-activate", "--seqpacket", "-l", socket };
    for (char** e = environ; *e != nullptr; ++e)
        if (const char* equals = std::strchr (*e, '='); equals != nullptr && equals != *e)
            args.insert (args.end(), { "-E", std::string (*e, static_cast<std::size_t> (equals - *e)) });
    args.insert (args.end(), { PLEKTRA_PLEKDRVD, socket, "--ramp", "--exit-when-idle" });
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    pid_t activator = -1;
    ASSERT_EQ (posix_spawnp (&activator, "systemd-socket-activate", nullptr, nullptr, argv.data(), environ), 0)
        << "systemd-socket-activate is needed";
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return listensOn (socket); }, 10));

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
