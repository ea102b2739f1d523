#include "device/daemon/DaemonConnection.h"

#include "platform/PrivateSockets.h"

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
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
} // namespace plektra::daemon
