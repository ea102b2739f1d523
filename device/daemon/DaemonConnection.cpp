#include "device/daemon/DaemonConnection.h"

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
    return fd;
}
} // namespace plektra::daemon
