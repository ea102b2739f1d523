#include "device/daemon/DeviceDaemon.h"

#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/common/RealtimeThread.h"
#include "device/daemon/DaemonHidService.h"
#include "device/daemon/DaemonProtocol.h"
#include "device/daemon/RemoteProcess.h"
#include "device/driver/InProcessDeviceIo.h"
#include "platform/PrivateSockets.h"
#include "platform/wdm/DeviceInterfaces.h"
#include "platform/wdm/NtStatus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <system_error>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace plektra::daemon
{
namespace
{
// A request carries at most one descriptor (the event it names). Whatever else arrives, in any
// number of control messages, is closed here: a descriptor kept by mistake stays held for the
// daemon's life, and enough of them would leave it unable to take another program.
constexpr std::size_t mostDescriptorsTaken = 16;

bool receiveRequest (int fd, Request& request, int& passedFd)
{
    passedFd = -1;
    iovec iov { &request, sizeof request };
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int) * mostDescriptorsTaken)];
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do
    {
        msg.msg_controllen = sizeof control;
        n = ::recvmsg (fd, &msg, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    std::size_t received = 0;
    for (auto* c = CMSG_FIRSTHDR (&msg); c != nullptr; c = CMSG_NXTHDR (&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len >= CMSG_LEN (0))
        {
            const auto count = (c->cmsg_len - CMSG_LEN (0)) / sizeof (int);
            for (std::size_t i = 0; i < count; ++i)
            {
                int f;
                std::memcpy (&f, CMSG_DATA (c) + i * sizeof (int), sizeof f);
                if (++received == 1)
                    passedFd = f;
                else
                    ::close (f);
            }
        }
    // A short or cut message is not a request, nor is one with more descriptors than it may carry.
    if (static_cast<std::size_t> (n) != sizeof request || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || received > 1)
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
    ssize_t n;
    do
        n = ::sendmsg (fd, &msg, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t> (sizeof reply);
}

// A program reads each reply before it sends its next request, so a reply never waits for room:
// a connection whose replies pile up until they fill it belongs to a program that reads none of
// them (or that sends requests it reads no answer to). Its thread would wait for it for good, and
// the program, stuck in turn on a request that thread never reads, with it; the wait is limited
// and the connection dropped instead.
constexpr int replyRoomWaitSeconds = 5;

// How long the accept loop waits after it could not take a program (no descriptor, memory or
// thread left): long enough not to busy a CPU, short enough that the next program is not kept waiting.
constexpr int backOffMs = 50;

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

// A subscribed connection's notices, waiting to be sent. Filled by whatever thread the registry
// tells of a change on (a bus's arrival thread, the accept of a subscription), emptied by the
// connection's own thread: the teller only copies a notice into a ring made beforehand and rings
// the connection's eventfd, so a program that does not read never holds up the device.
struct DeviceDaemon::Subscriber
{
    explicit Subscriber (std::string cls) : interfaceClass (std::move (cls)), wake (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Subscriber()
    {
        if (wake >= 0)
            ::close (wake);
    }
    void push (NoticeKind kind, const std::string& link)
    {
        {
            std::lock_guard g (lock);
            if (count == maxQueuedNotices)
                overflowed = true;
            else
            {
                auto& n = ring[(first + count++) % maxQueuedNotices];
                n = Notice {};
                n.kind = kind;
                n.origin = originOf (link);
                std::strncpy (n.link, link.c_str(), sizeof n.link - 1);
            }
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write (wake, &one, sizeof one);
    }
    // false when nothing waits; `dropped` when the program fell too far behind.
    bool take (Notice& out, bool& dropped)
    {
        std::lock_guard g (lock);
        dropped = overflowed;
        if (count == 0 || overflowed)
            return false;
        out = ring[first];
        first = (first + 1) % maxQueuedNotices;
        --count;
        return true;
    }
    bool fellBehind()
    {
        std::lock_guard g (lock);
        return overflowed;
    }
    static InterfaceOrigin originOf (const std::string& link)
    {
        // A link names the physical device it sits on; the simulated bus names its devices by
        // their port there, and it carries only the virtual interface.
        return link.find ("#simbus-") != std::string::npos ? InterfaceOrigin::simulated : InterfaceOrigin::real;
    }

    const std::string interfaceClass;
    const int wake;
    std::mutex lock;
    Notice ring[maxQueuedNotices];
    int first = 0, count = 0;
    bool overflowed = false;
};

struct DeviceDaemon::NoticeHub
{
    std::mutex lock;
    std::vector<std::shared_ptr<Subscriber>> subscribers;

    void tell (const std::string& cls, const std::string& link, bool enabled)
    {
        std::lock_guard g (lock);
        for (auto& s : subscribers)
            if (s->interfaceClass == cls)
                s->push (enabled ? NoticeKind::arrived : NoticeKind::removed, link);
    }
    void remove (const std::shared_ptr<Subscriber>& s)
    {
        std::lock_guard g (lock);
        std::erase (subscribers, s);
    }
};

// One program: its view of the driver, and the hand-backs it posts.
struct DeviceDaemon::Connection
{
    explicit Connection (int f) : fd (f), io (process) {}
    ~Connection()
    {
        if (box != nullptr)
            ::munmap (box, sizeof (PostBox));
        if (doorbell >= 0)
            ::close (doorbell);
        ::close (fd);
    }
    int fd;
    std::uint64_t id = 0;   // its key among the daemon's threads
    pid_t pid = -1;
    std::shared_ptr<RemoteProcess> process = std::make_shared<RemoteProcess>();
    driver::InProcessDeviceIo io;
    std::vector<device::DeviceIo::Handle> opened;
    std::vector<device::HidAccess::Handle> hidOpened;
    std::atomic<int> openCount { 0 };
    // Held while one of the program's requests runs, by its own thread or the bus clock's.
    std::mutex busy;
    PostBox* box = nullptr;
    bool offeredCpu = false;
    int doorbell = -1;
    std::uint32_t taken = 0;   // our own count: the box's copy is the program's to scribble on
    Request posted;
    Reply postedReply;
    std::vector<int> postedFds;
};

// The block is always the driver's 128 bytes here, whatever lengths were claimed.
void DeviceDaemon::runControl (Connection& c, Request& request, Reply& reply, std::vector<int>& fds)
{
    c.process->beginRequest (request);
    std::memcpy (reply.block, request.block, 128);
    reply.status = c.io.control (request.handle, request.code, reply.block, std::min<std::uint32_t> (request.inputLength, 128),
                                 std::min<std::uint32_t> (request.outputLength, 128), &reply.information);
    c.process->endRequest (reply, fds);
}

namespace
{
// The listening socket systemd passes to a socket-activated service, or -1 when none was passed to
// this very process.
int listenerFromSystemd()
{
    const char* pid = std::getenv ("LISTEN_PID");
    const char* fds = std::getenv ("LISTEN_FDS");
    if (pid == nullptr || fds == nullptr || std::atol (pid) != static_cast<long> (::getpid()) || std::atoi (fds) < 1)
        return -1;
    // Children of the daemon must not take the socket for their own.
    ::unsetenv ("LISTEN_PID");
    ::unsetenv ("LISTEN_FDS");
    ::unsetenv ("LISTEN_FDNAMES");
    constexpr int first = 3;
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt (first, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET)
        return -1;
    ::fcntl (first, F_SETFD, FD_CLOEXEC);
    return first;
}
} // namespace

DeviceDaemon::DeviceDaemon (std::string p) : socketPath (std::move (p)), notices (std::make_shared<NoticeHub>()) {}

DeviceDaemon::~DeviceDaemon()
{
    stop();
}

void DeviceDaemon::setHid (std::shared_ptr<device::HidAccess> hid)
{
    hidService = hid != nullptr ? std::make_shared<DaemonHidService> (std::move (hid)) : nullptr;
}

std::size_t DeviceDaemon::connectionCount()
{
    std::lock_guard g (lock);
    return connections.size();
}

std::string DeviceDaemon::defaultPath()
{
    std::string error;
    return defaultPath (error);
}

std::string DeviceDaemon::defaultPath (std::string& error)
{
    error.clear();
    if (const char* p = std::getenv ("PLEKTRA_DEVICE_SOCKET"); p != nullptr && *p != 0)
        return p;
    return platform::privateSocketPath ("plekdrv.sock", error);
}

bool DeviceDaemon::start()
{
    lastError.clear();
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (socketPath.empty() && ! pathError.empty())
    {
        lastError = "no private folder for the socket: " + pathError;
        return false;
    }
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path)
    {
        lastError = "the socket path \"" + socketPath + "\" is empty or too long";
        return false;
    }
    std::strncpy (addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const auto* address = reinterpret_cast<const sockaddr*> (&addr);
    // Started by the user's socket unit: systemd listens on the path and hands the socket over as
    // descriptor 3. The path stays systemd's, so it is neither replaced nor removed here.
    if (const int handedOver = listenerFromSystemd(); handedOver >= 0)
    {
        listenFd = handedOver;
        socketInode = 0;
        if (onBound)
            onBound();
    }
    else
    {
        if (struct stat st {}; ::lstat (socketPath.c_str(), &st) == 0)
        {
            // Only a socket that nobody answers on is ours to replace: removing a live daemon's
            // socket would strand it and every program it serves.
            if (! S_ISSOCK (st.st_mode))
            {
                lastError = socketPath + " exists and is not a socket; it was left as it is";
                return false;
            }
            const int peer = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (peer < 0)
            {
                lastError = std::string ("cannot make a socket: ") + std::strerror (errno);
                return false;
            }
            // Non-blocking: a live daemon whose queue is full answers EAGAIN instead of holding us.
            const bool answered = ::connect (peer, address, sizeof addr) == 0 || errno == EAGAIN || errno == EINPROGRESS;
            const int why = errno;
            ::close (peer);
            if (answered)
            {
                lastError = "another daemon is already serving on " + socketPath;
                return false;
            }
            if (why != ECONNREFUSED && why != ENOENT)
            {
                lastError = "cannot tell whether another daemon serves on " + socketPath + ": " + std::strerror (why);
                return false;
            }
            ::unlink (socketPath.c_str());
        }
        listenFd = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (listenFd < 0)
        {
            lastError = std::string ("cannot make a socket: ") + std::strerror (errno);
            return false;
        }
        // Only the user's own programs may talk to the driver.
        const auto old = ::umask (0077);
        const bool bound = ::bind (listenFd, address, sizeof addr) == 0;
        ::umask (old);
        // Bound, the path is ours, but nobody can connect until it listens.
        if (bound && onBound)
            onBound();
        if (! bound || ::listen (listenFd, 16) != 0)
        {
            lastError = "cannot listen on " + socketPath + ": " + std::strerror (errno);
            ::close (listenFd);
            listenFd = -1;
            return false;
        }
        struct stat own {};
        socketInode = ::stat (socketPath.c_str(), &own) == 0 ? own.st_ino : 0;
    }
    stopFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    reapFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0 || reapFd < 0)
    {
        lastError = std::string ("cannot make an eventfd: ") + std::strerror (errno);
        for (int* f : { &listenFd, &stopFd, &reapFd })
            if (*f >= 0)
            {
                ::close (*f);
                *f = -1;
            }
        removeOwnSocket();
        return false;
    }
    running = true;
    noticeListener = wdm::DeviceInterfaces::system().addListener (
        [hub = notices] (const std::string& cls, const std::string& link, bool enabled) { hub->tell (cls, link, enabled); });
    try
    {
        acceptor = std::thread ([this] { acceptLoop(); });
    }
    catch (const std::system_error& e)
    {
        running = false;
        wdm::DeviceInterfaces::system().removeListener (noticeListener);
        noticeListener = 0;
        lastError = std::string ("cannot start the accepting thread: ") + e.what();
        for (int* f : { &listenFd, &stopFd, &reapFd })
        {
            ::close (*f);
            *f = -1;
        }
        removeOwnSocket();
        return false;
    }
    return true;
}

void DeviceDaemon::removeOwnSocket()
{
    // A daemon started after ours (once ours stopped answering) may own the path by now.
    struct stat st {};
    if (socketInode != 0 && ::lstat (socketPath.c_str(), &st) == 0 && st.st_ino == socketInode)
        ::unlink (socketPath.c_str());
    socketInode = 0;
}

void DeviceDaemon::stop()
{
    if (! running.exchange (false))
        return;
    wdm::DeviceInterfaces::system().removeListener (noticeListener);
    noticeListener = 0;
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
        for (auto& c : connections)
            ::shutdown (c->fd, SHUT_RDWR);
    }
    // The accept loop has ended: nobody else joins or adds threads now.
    std::map<std::uint64_t, std::thread> left;
    {
        std::lock_guard g (lock);
        left.swap (servers);
        finished.clear();
    }
    for (auto& [c, t] : left)
        if (t.joinable())
            t.join();
    ::close (reapFd);
    reapFd = -1;
    removeOwnSocket();
}

void DeviceDaemon::acceptLoop()
{
    // Blocks until a program connects, a connection ends or stop() signals: an idle daemon does
    // not wake up.
    while (running.load())
    {
        pollfd p[3] { { listenFd, POLLIN, 0 }, { stopFd, POLLIN, 0 }, { reapFd, POLLIN, 0 } };
        if (::poll (p, 3, -1) < 0)
        {
            if (errno != EINTR)
                backOff();
            continue;
        }
        if ((p[1].revents & POLLIN) != 0)
            continue;
        if ((p[2].revents & POLLIN) != 0)
        {
            std::uint64_t count;
            [[maybe_unused]] auto r = ::read (reapFd, &count, sizeof count);
        }
        joinFinished();
        if ((p[0].revents & POLLIN) == 0)
            continue;
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            // Out of descriptors or memory, the waiting program stays queued and the socket stays
            // readable: polling again at once would spin. A connection that ends frees one.
            if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN)
                backOff();
            continue;
        }
        serveNewConnection (fd);
    }
}

void DeviceDaemon::serveNewConnection (int fd)
{
    std::shared_ptr<Connection> c;
    try
    {
        c = std::make_shared<Connection> (fd);
    }
    catch (const std::exception&)
    {
        ::close (fd);
        backOff();
        return;
    }
    c->id = ++connectionsMade;
    const timeval replyWait { replyRoomWaitSeconds, 0 };
    ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &replyWait, sizeof replyWait);
    ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0)
        c->pid = peer.pid;
    // One user's daemon: another user's program would stream through it, read its interface and
    // move its pedal. Root may, as it may anyway.
    if (long uid = -1; ! platform::peerIsOurUser (fd, &uid))
    {
        // Said for the first few and then once a minute: another user's tries cannot fill the log.
        if (const auto line = refusedPeers.refused (uid, static_cast<long> (c->pid), static_cast<long> (::geteuid())); ! line.empty())
            std::fputs (line.c_str(), stderr);
        return;   // c closes the connection
    }
    std::unique_lock g (lock);
    try
    {
        connections.push_back (c);
        auto& thread = servers[c->id];
        thread = std::thread ([this, c] { serve (c); });
        if (const int clock = clockPriority.load(); clock > 0)
            device::setRealtimePriority (thread, std::max (1, clock - 2));
        else
            device::raiseToRealtime (thread, connectionPriorityBelowMaximum);
        return;
    }
    catch (const std::exception& e)
    {
        // No thread (the system's thread or memory limit): this program is turned away, the
        // others go on being served.
        servers.erase (c->id);
        std::erase (connections, c);
        g.unlock();
        std::fprintf (stderr, "plekdrvd: cannot serve a program: %s\n", e.what());
    }
    c.reset();   // closes the connection: the program sees it end
    backOff();
}

void DeviceDaemon::joinFinished()
{
    std::vector<std::thread> done;
    {
        std::lock_guard g (lock);
        for (const auto id : finished)
            if (auto it = servers.find (id); it != servers.end())
            {
                done.push_back (std::move (it->second));
                servers.erase (it);
            }
        finished.clear();
    }
    for (auto& t : done)
        if (t.joinable())
            t.join();
}

void DeviceDaemon::backOff()
{
    pollfd p { stopFd, POLLIN, 0 };
    ::poll (&p, 1, backOffMs);
}

void DeviceDaemon::serve (const std::shared_ptr<Connection>& connection)
{
    auto& c = *connection;
    const int fd = c.fd;
    auto& io = c.io;
    auto& process = c.process;
    auto request = std::make_unique<Request>();
    auto reply = std::make_unique<Reply>();
    int passed = -1;
    std::shared_ptr<Subscriber> subscription;
    for (;;)
    {
        pollfd p[2] { { fd, POLLIN, 0 }, { c.doorbell, POLLIN, 0 } };
        if (::poll (p, c.doorbell >= 0 ? 2 : 1, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (c.doorbell >= 0 && (p[1].revents & POLLIN) != 0)
        {
            std::uint64_t count;
            [[maybe_unused]] auto r = ::read (c.doorbell, &count, sizeof count);
            std::lock_guard b (c.busy);
            takePosted (c);
        }
        if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        if (! receiveRequest (fd, *request, passed))
            break;
        std::unique_lock b (c.busy);
        // What the program posted before this request comes first.
        takePosted (c);
        *reply = Reply {};
        std::vector<int> fds;
        // A descriptor that is not an event, or one past what a program may keep here, turns the
        // request away unrun: it would otherwise run without the event it names.
        const auto adopted = passed >= 0 ? process->adoptEvent (request->eventHandle, passed) : wdm::STATUS_SUCCESS;
        bool handlesChanged = false;
        if (! wdm::ntSuccess (adopted))
            reply->status = adopted;
        else
        {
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
                    // A name cut short by the message's size is not the name the program meant.
                    if (std::memchr (request->path, 0, sizeof request->path) == nullptr)
                    {
                        reply->status = wdm::STATUS_INVALID_PARAMETER;
                        break;
                    }
                    reply->status = io.openDevice (request->path, reply->handle);
                    if (reply->handle != 0)
                    {
                        c.opened.push_back (reply->handle);
                        handlesChanged = c.openCount.fetch_add (1) == 0;
                    }
                    break;
                case Op::close:
                {
                    const RemoteProcess::OwnRequest own (*process);
                    reply->status = io.closeDevice (request->handle);
                    if (std::erase (c.opened, request->handle) > 0)
                        handlesChanged = c.openCount.fetch_sub (1) == 1;
                    break;
                }
                case Op::control:
                    // Only the period hand-back may go unanswered; anything else posted is refused unrun.
                    if ((request->flags & requestPosted) != 0 && ! isPostedHandBack (*request))
                        reply->status = wdm::STATUS_INVALID_PARAMETER;
                    else
                        runControl (c, *request, *reply, fds);
                    break;
                case Op::postBox: openPostBox (c, *reply, fds); break;
                case Op::hid:
                    if (hidService != nullptr)
                        hidService->serve (*request, *reply, c.hidOpened);
                    else
                        reply->status = wdm::STATUS_INVALID_DEVICE_REQUEST;
                    break;
                case Op::virtualControl:
                    if (request->code < static_cast<std::uint32_t> (VirtualControl::pedal)
                        || request->code > static_cast<std::uint32_t> (VirtualControl::switch2)
                        || (request->code == static_cast<std::uint32_t> (VirtualControl::pedal) ? request->handle > virtualPedalTop
                                                                                                : request->handle != 1u))
                        reply->status = wdm::STATUS_INVALID_PARAMETER;
                    else if (virtualControl == nullptr || ! virtualControl (request->code, request->handle))
                        reply->status = wdm::STATUS_INVALID_DEVICE_REQUEST;
                    break;
                case Op::retire:
                {
                    // A program that only looked whether a daemon answers closes its connection at
                    // once: such connections are given a moment to go before the others are counted.
                    auto count = connectionCount();
                    for (int i = 0; i < 50 && count > 1; ++i)
                    {
                        std::this_thread::sleep_for (std::chrono::milliseconds (20));
                        count = connectionCount();
                    }
                    if (retire == nullptr || ! retire (count))
                        reply->status = wdm::STATUS_INVALID_DEVICE_REQUEST;
                    break;
                }
                case Op::subscribe:
                    subscription = subscribe (*request);
                    if (subscription == nullptr)
                        reply->status = wdm::STATUS_INSUFFICIENT_RESOURCES;
                    break;
                default: reply->status = wdm::STATUS_INVALID_PARAMETER; break;
            }
        }
        b.unlock();
        if (handlesChanged || request->op == Op::postBox)
        {
            std::lock_guard g (lock);
            updateDoorbells();
        }
        // A program waits for no reply to what it posted, whatever became of it: one sent would be
        // read as the answer to its next request.
        const bool posted = request->op == Op::control && (request->flags & requestPosted) != 0;
        const int sendError = posted || sendReply (fd, *reply, fds) ? 0 : errno;
        if (request->op == Op::postBox)
            for (int f : fds)
                if (f != c.doorbell)
                    ::close (f);
        if (sendError == EAGAIN || sendError == EWOULDBLOCK)
            std::fprintf (stderr, "plekdrvd: process %ld read none of its replies for %d s: its connection is closed\n",
                          static_cast<long> (c.pid), replyRoomWaitSeconds);
        if (sendError != 0)
            break;
        if (subscription != nullptr)
        {
            sendNotices (c, *subscription);
            notices->remove (subscription);
            break;
        }
    }
    // A program that ends leaves its driver handles behind: close them.
    {
        std::lock_guard b (c.busy);
        for (auto h : c.opened)
            io.close (h);
        c.opened.clear();
        c.openCount = 0;
        if (hidService != nullptr)
            hidService->closeAll (c.hidOpened);
    }
    std::lock_guard g (lock);
    std::erase (connections, connection);
    updateDoorbells();
    finished.push_back (c.id);
    const std::uint64_t one = 1;
    [[maybe_unused]] auto w = ::write (reapFd, &one, sizeof one);
}

std::shared_ptr<DeviceDaemon::Subscriber> DeviceDaemon::subscribe (const Request& request)
{
    if (std::memchr (request.path, 0, sizeof request.path) == nullptr)
        return nullptr;
    std::shared_ptr<Subscriber> s;
    try
    {
        s = std::make_shared<Subscriber> (request.path[0] != 0 ? std::string (request.path) : std::string (device::interfaceClassGuid));
        if (s->wake < 0)
            return nullptr;
        {
            std::lock_guard g (notices->lock);
            notices->subscribers.push_back (s);
        }
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    // Listed after joining: an interface that comes meanwhile is told at least once, and one that
    // goes is never left standing.
    for (const auto& link : wdm::DeviceInterfaces::system().enabledLinks (s->interfaceClass))
        s->push (NoticeKind::present, link);
    return s;
}

void DeviceDaemon::sendNotices (Connection& c, Subscriber& s)
{
    // From here the program is only written to, and never waited for: a full socket keeps the
    // notice for the next time it can take one.
    const int flags = ::fcntl (c.fd, F_GETFL);
    if (flags < 0 || ::fcntl (c.fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return;
    Notice pending;
    bool waiting = false;
    for (;;)
    {
        bool dropped = false;
        while (waiting || s.take (pending, dropped))
        {
            if (::send (c.fd, &pending, sizeof pending, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t> (sizeof pending))
            {
                waiting = false;
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return;
            waiting = true;
            break;
        }
        // Checked also while the socket is full: that is when a program falls behind.
        if (dropped || s.fellBehind())
            return;
        pollfd p[2] { { c.fd, static_cast<short> (POLLIN | (waiting ? POLLOUT : 0)), 0 }, { s.wake, POLLIN, 0 } };
        if (::poll (p, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // A subscription takes no requests: anything from the program, or its end, ends it.
        if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            return;
        if ((p[1].revents & POLLIN) != 0)
        {
            std::uint64_t count;
            [[maybe_unused]] auto r = ::read (s.wake, &count, sizeof count);
        }
    }
}

void DeviceDaemon::openPostBox (Connection& c, Reply& reply, std::vector<int>& fds)
{
    reply.status = 0xC0000001;
    if (c.box == nullptr)
    {
        const int memory = ::memfd_create ("plekdrv-postbox", MFD_CLOEXEC);
        if (memory < 0)
            return;
        void* p = ::ftruncate (memory, sizeof (PostBox)) == 0
                      ? ::mmap (nullptr, sizeof (PostBox), PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0)
                      : MAP_FAILED;
        const int bell = p != MAP_FAILED ? ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
        if (bell < 0)
        {
            if (p != MAP_FAILED)
                ::munmap (p, sizeof (PostBox));
            ::close (memory);
            return;
        }
        auto* box = new (p) PostBox();
        box->ringDoorbell.store (1);
        box->cpu = -1;
        box->clockPriority = clockPriority.load();
        {
            std::lock_guard g (lock);   // others look at the box under the daemon's lock
            const int cpu = streamCpu.load();
            if (cpu >= 0 && std::none_of (connections.begin(), connections.end(), [] (auto& o) { return o->offeredCpu; }))
            {
                box->cpu = cpu;
                c.offeredCpu = true;
            }
            c.box = box;
            c.doorbell = bell;
        }
        c.taken = 0;
        fds.push_back (memory);
    }
    else
        return;   // one box per connection
    fds.push_back (c.doorbell);
    reply.status = 0;
    reply.mapCount = 2;
    reply.maps[0] = Mapping { 0, 0, sizeof (PostBox) };
    reply.maps[1] = Mapping { 0, 0, 0 };
}

void DeviceDaemon::updateDoorbells()
{
    // Taken on the bus clock only while one program uses the driver: a second one (an ASIO host,
    // the tray program) gets the periods that the hand-back passes on at once, not a batch later.
    std::vector<pid_t> programs;
    for (auto& c : connections)
        if (c->openCount.load() > 0 && std::find (programs.begin(), programs.end(), c->pid) == programs.end())
            programs.push_back (c->pid);
    const std::uint32_t ring = drainedByClock && programs.size() <= 1 ? 0 : 1;
    for (auto& c : connections)
        if (c->box != nullptr && c->box->ringDoorbell.exchange (ring) == 0 && ring == 1)
        {
            // What was posted without a ring is taken now.
            const std::uint64_t one = 1;
            [[maybe_unused]] auto w = ::write (c->doorbell, &one, sizeof one);
        }
}

void DeviceDaemon::takePosted (Connection& c)
{
    if (c.box == nullptr)
        return;
    const auto written = c.box->written.load (std::memory_order_acquire);
    if (written - c.taken > postBoxEntries)
        c.taken = written;   // not counts we handed out: nothing in the box can be trusted
    while (c.taken != written)
    {
        // Copied out first: the program can change the entry while we look at it.
        const PostBox::Entry e = c.box->entries[c.taken % postBoxEntries];
        ++c.taken;
        auto& r = c.posted;
        r.op = Op::control;
        r.regionCount = 0;
        r.handle = e.handle;
        r.eventHandle = 0;
        r.code = e.code;
        r.inputLength = e.inputLength;
        r.outputLength = e.outputLength;
        r.flags = requestPosted;
        std::memcpy (r.block, e.block, 128);
        if (! isPostedHandBack (r))
            continue;
        runControl (c, r, c.postedReply, c.postedFds);
        for (int f : c.postedFds)
            ::close (f);
        c.postedFds.clear();
    }
    c.box->taken.store (c.taken, std::memory_order_release);
}

void DeviceDaemon::drainPosted()
{
    std::unique_lock g (lock, std::try_to_lock);
    if (! g.owns_lock())
        return;
    for (auto& c : connections)
    {
        if (! c->busy.try_lock())
            continue;
        takePosted (*c);
        c->busy.unlock();
    }
}
} // namespace plektra::daemon
