#include "device/daemon/DeviceDaemon.h"

#include "device/common/CommandBlock.h"
#include "device/common/RealtimeThread.h"
#include "device/daemon/DaemonProtocol.h"
#include "device/daemon/RemoteProcess.h"
#include "device/driver/InProcessDeviceIo.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plektra::daemon
{
namespace
{
bool receiveRequest (int fd, Request& request, int& passedFd)
{
    passedFd = -1;
    iovec iov { &request, sizeof request };
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int))];
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const auto n = ::recvmsg (fd, &msg, MSG_CMSG_CLOEXEC);
    if (n <= 0)
        return false;
    for (auto* c = CMSG_FIRSTHDR (&msg); c != nullptr; c = CMSG_NXTHDR (&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
            std::memcpy (&passedFd, CMSG_DATA (c), sizeof (int));
    // A short or cut message is not a request.
    if (static_cast<std::size_t> (n) != sizeof request || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0)
    {
        if (passedFd >= 0)
            ::close (passedFd);
        passedFd = -1;
        request.op = static_cast<Op> (0);
    }
    return true;
}

bool sendReply (int fd, const Reply& reply, const std::vector<int>& fds)
{
    iovec iov { const_cast<Reply*> (&reply), sizeof reply };
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int) * maxMaps)];
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (! fds.empty())
    {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE (sizeof (int) * fds.size());
        auto* c = CMSG_FIRSTHDR (&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN (sizeof (int) * fds.size());
        std::memcpy (CMSG_DATA (c), fds.data(), sizeof (int) * fds.size());
    }
    return ::sendmsg (fd, &msg, MSG_NOSIGNAL) == static_cast<ssize_t> (sizeof reply);
}

// A connection carries the periods of its program's stream: it runs just below the bus clock.
constexpr int connectionPriorityBelowMaximum = 10;

bool isPostedHandBack (const Request& r)
{
    if (r.op != Op::control || (r.flags & requestPosted) == 0 || r.regionCount != 0)
        return false;
    device::CommandBlock b;
    std::memcpy (b.bytes, r.block, 128);
    return b.group() == 5 && b.sub() == 9;
}
} // namespace

DeviceDaemon::DeviceDaemon (std::string p) : socketPath (std::move (p)) {}

DeviceDaemon::~DeviceDaemon()
{
    stop();
}

std::string DeviceDaemon::defaultPath()
{
    if (const char* p = std::getenv ("PLEKTRA_DEVICE_SOCKET"); p != nullptr && *p != 0)
        return p;
    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");
    return std::string (runtime != nullptr && *runtime != 0 ? runtime : "/tmp") + "/plekdrv.sock";
}

bool DeviceDaemon::start()
{
    sockaddr_un addr {};
    if (socketPath.size() >= sizeof addr.sun_path)
        return false;
    listenFd = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    addr.sun_family = AF_UNIX;
    std::strncpy (addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    ::unlink (socketPath.c_str());
    // Only the user's own programs may talk to the driver.
    const auto old = ::umask (0077);
    const bool bound = ::bind (listenFd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) == 0;
    ::umask (old);
    if (! bound || ::listen (listenFd, 16) != 0)
    {
        ::close (listenFd);
        listenFd = -1;
        return false;
    }
    stopFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0)
    {
        ::close (listenFd);
        listenFd = -1;
        return false;
    }
    running = true;
    acceptor = std::thread ([this] { acceptLoop(); });
    return true;
}

void DeviceDaemon::stop()
{
    if (! running.exchange (false))
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto w = ::write (stopFd, &one, sizeof one);
    if (acceptor.joinable())
        acceptor.join();
    ::close (listenFd);
    listenFd = -1;
    ::close (stopFd);
    stopFd = -1;
    {
        std::lock_guard g (lock);
        for (int fd : connections)
            ::shutdown (fd, SHUT_RDWR);
    }
    for (auto& t : servers)
        if (t.joinable())
            t.join();
    servers.clear();
    ::unlink (socketPath.c_str());
}

void DeviceDaemon::acceptLoop()
{
    // Blocks until a program connects or stop() signals: an idle daemon does not wake up.
    while (running.load())
    {
        pollfd p[2] { { listenFd, POLLIN, 0 }, { stopFd, POLLIN, 0 } };
        if (::poll (p, 2, -1) <= 0 || (p[1].revents & POLLIN) != 0)
            continue;
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard g (lock);
        connections.push_back (fd);
        servers.emplace_back ([this, fd] { serve (fd); });
        device::raiseToRealtime (servers.back(), connectionPriorityBelowMaximum);
    }
}

void DeviceDaemon::serve (int fd)
{
    auto process = std::make_shared<RemoteProcess>();
    driver::InProcessDeviceIo io (process);
    std::vector<device::DeviceIo::Handle> opened;
    auto request = std::make_unique<Request>();
    auto reply = std::make_unique<Reply>();
    int passed = -1;
    while (receiveRequest (fd, *request, passed))
    {
        *reply = Reply {};
        std::vector<int> fds;
        if (passed >= 0)
            process->adoptEvent (request->eventHandle, passed);
        switch (request->op)
        {
            case Op::interfaces:
            {
                request->path[sizeof request->path - 1] = 0;
                std::string text;
                for (const auto& link : io.interfaces (request->path))
                    if (text.size() + link.size() + 1 < sizeof reply->text)
                        text += link + "\n";
                std::memcpy (reply->text, text.c_str(), text.size() + 1);
                break;
            }
            case Op::open:
                request->path[sizeof request->path - 1] = 0;
                reply->handle = io.open (request->path);
                if (reply->handle != 0)
                    opened.push_back (reply->handle);
                break;
            case Op::close:
                io.close (request->handle);
                break;
            case Op::control:
            {
                // The block is always the driver's 128 bytes here, whatever lengths were claimed.
                process->beginRequest (*request);
                std::memcpy (reply->block, request->block, 128);
                reply->status = io.control (request->handle, request->code, reply->block, std::min<std::uint32_t> (request->inputLength, 128),
                                            std::min<std::uint32_t> (request->outputLength, 128), &reply->information);
                process->endRequest (*reply, fds);
                break;
            }
            default: reply->status = 0xC000000D; break;
        }
        if (isPostedHandBack (*request))
            continue;
        if (! sendReply (fd, *reply, fds))
            break;
    }
    // A program that ends leaves its driver handles behind: close them.
    for (auto h : opened)
        io.close (h);
    std::lock_guard g (lock);
    std::erase (connections, fd);
    ::close (fd);
}
} // namespace plektra::daemon
