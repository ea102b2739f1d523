#pragma once

#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>

namespace plektra::daemon
{
// A connection to the daemon at `socketPath` (SOCK_SEQPACKET, close-on-exec), or -1 when no daemon
// answers there or the one that answers is another user's (root's aside; said on stderr).
int connectToDaemon (const std::string& socketPath);

// How long a program waits for the daemon to take one request or to answer it. The daemon answers
// at once (a HID read waits a second at most): one that stays silent this long has hung, and the
// program lets go of it instead of hanging with it.
constexpr int daemonAnswerSeconds = 15;
// [any] Puts that limit on both directions of `fd`.
void limitWaitsForDaemon (int fd);

// One request and its reply, each whole: a signal that interrupts the wait is no failure. After any
// failure the connection must be dropped: the reply may still come, and would then be read as the
// answer to the next request, and every one after it.
bool sendRequest (int fd, const msghdr& message);
ssize_t receiveReply (int fd, msghdr& message);

// The handles a program's connection was given, told apart from those of its earlier connections.
// A daemon that ended took the handles of its programs with it; a program that connects to the
// next one must not pass an old handle on, where it could name what another part of the program
// has just opened.
class ConnectionHandles
{
public:
    void nextConnection() { ++generation; }
    std::uint64_t tag (std::uint64_t daemonHandle) const
    {
        return daemonHandle == 0 || daemonHandle > 0xFFFF'FFFFull ? 0 : (static_cast<std::uint64_t> (generation) << 32) | daemonHandle;
    }
    // False for none, and for a handle of an earlier connection.
    bool untag (std::uint64_t handle, std::uint64_t& daemonHandle) const
    {
        daemonHandle = handle & 0xFFFF'FFFFull;
        return handle != 0 && (handle >> 32) == generation;
    }

private:
    std::uint32_t generation = 1;
};
} // namespace plektra::daemon
