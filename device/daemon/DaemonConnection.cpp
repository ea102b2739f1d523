#include "device/daemon/DaemonConnection.h"

#include "platform/PrivateSockets.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace plektra::daemon
{
int connectToDaemon (const std::string& socketPath)
{
    sockaddr_un addr {};
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path)
        return -1;
    const int fd = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    addr.sun_family = AF_UNIX;
    std::strncpy (addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0)
    {
        ::close (fd);
        return -1;
    }
    // Another user's daemon would hear our program and feed it what it likes.
    if (long uid = -1; ! platform::peerIsOurUser (fd, &uid))
    {
        std::fprintf (stderr, "device: the daemon at %s runs as user %ld, not as this user (%ld): not used\n", socketPath.c_str(), uid,
                      static_cast<long> (::geteuid()));
        ::close (fd);
        return -1;
    }
    return fd;
}

void limitWaitsForDaemon (int fd)
{
    const timeval limit { daemonAnswerSeconds, 0 };
    ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

bool sendRequest (int fd, const msghdr& message)
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < message.msg_iovlen; ++i)
        bytes += message.msg_iov[i].iov_len;
    ssize_t n;
    do
        n = ::sendmsg (fd, &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t> (bytes);
}

ssize_t receiveReply (int fd, msghdr& message)
{
    // The control buffer's room is set again for each try: a try that fails may have changed it.
    const auto room = message.msg_controllen;
    ssize_t n;
    do
    {
        message.msg_controllen = room;
        n = ::recvmsg (fd, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    return n;
}
} // namespace plektra::daemon
