#include "platform/SingleInstance.h"

#include "platform/FdIo.h"
#include "platform/PrivateSockets.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plektra::platform
{
namespace
{
bool fillAddress (const std::string& path, sockaddr_un& addr)
{
    std::memset (&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy (addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int connectTo (const std::string& path)
{
    sockaddr_un addr;
    if (! fillAddress (path, addr))
        return -1;
    int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0)
    {
        ::close (fd);
        return -1;
    }
    // Our command line (a song's path) goes to our own instance only.
    if (long uid = -1; ! peerIsOurUser (fd, &uid))
    {
        std::fprintf (stderr, "single instance: %s is served by user %ld, not by this user: not used\n", path.c_str(), uid);
        ::close (fd);
        return -1;
    }
    return fd;
}
} // namespace

SingleInstance::SingleInstance (std::string socketPath) : path (std::move (socketPath)) {}

SingleInstance::~SingleInstance()
{
    if (thread.joinable())
    {
        uint64_t one = 1;
        [[maybe_unused]] auto n = ::write (wakeFd, &one, sizeof one);
        thread.join();
    }
    if (listenFd >= 0)
    {
        ::close (listenFd);
        ::unlink (path.c_str());
    }
    if (wakeFd >= 0)
        ::close (wakeFd);
}

bool SingleInstance::handOverOrListen (const std::string& message, MessageHandler handler)
{
    // No private folder for the socket: this start runs on its own rather than meet another user.
    if (path.empty())
        return false;
    // The decision "is one running?" and the bind that makes us the running one happen under one
    // file lock, so two programs started at the same moment cannot both end up listening.
    const std::string lockPath = path + ".lock";
    int lockFd = ::open (lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd >= 0)
        while (::flock (lockFd, LOCK_EX) != 0 && errno == EINTR) {}

    bool handedOver = false;
    if (int fd = connectTo (path); fd >= 0)
    {
        handedOver = fdio::sendAll (fd, message.data(), message.size());
        ::close (fd);
    }

    if (! handedOver)
    {
        // Nobody answered: whatever socket file is there was left by an instance that crashed.
        ::unlink (path.c_str());
        sockaddr_un addr;
        int fd = fillAddress (path, addr) ? ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
        if (fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) == 0 && ::listen (fd, 8) == 0)
        {
            ::chmod (path.c_str(), 0600);
            listenFd = fd;
            wakeFd = ::eventfd (0, EFD_CLOEXEC);
            onMessage = std::move (handler);
            thread = std::thread ([this] { serve(); });
        }
        else if (fd >= 0)
        {
            ::close (fd);
        }
    }

    if (lockFd >= 0)
        ::close (lockFd); // releases the lock
    return handedOver;
}

void SingleInstance::serve()
{
    for (;;)
    {
        pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        int client = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (long uid = -1; ! peerIsOurUser (client, &uid))
        {
            std::fprintf (stderr, "single instance: refused a start of user %ld: this instance is user %ld's\n", uid,
                          static_cast<long> (::geteuid()));
            ::close (client);
            continue;
        }
        // A command line is short; cap what a peer can make us buffer.
        std::string message;
        char buf[4096];
        while (message.size() < 65536)
        {
            pollfd pfd { client, POLLIN, 0 };
            if (::poll (&pfd, 1, 2000) <= 0)
                break;
            auto n = ::recv (client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            message.append (buf, static_cast<size_t> (n));
        }
        ::close (client);
        if (onMessage)
            onMessage (message);
    }
}

std::string defaultInstanceSocketPath (const std::string& applicationName)
{
    std::string error;
    auto path = privateSocketPath (applicationName + ".sock", error);
    if (path.empty())
        std::fprintf (stderr, "single instance: %s; this start runs on its own\n", error.c_str());
    return path;
}
} // namespace plektra::platform
