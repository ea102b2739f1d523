/*
 * Gives the daemon tests a bare message client and a way to run programs as children and watch
 * them. RawClient exchanges one fixed-size Request for one Reply over a Unix socket, and the /proc
 * readers measure a process from outside. ChildProcess starts a program and reaps it;
 * DaemonProcess builds on it and uses RawClient to find out when the daemon answers. Both end
 * their process on destruction, so a test that stops early leaves none running.
 */
#pragma once

#include "device/daemon/DaemonProtocol.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawn below, so a child sees the variables the test has set up to that moment.
extern char** environ;

// What the daemon tests need besides the device API: a program speaking the daemon's messages
// directly (to send what the library never would), and the daemon programs run as processes.
namespace plektra::test
{
inline int connectTo (const std::string& path, bool nonBlocking = false)
{
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy (addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // SOCK_SEQPACKET keeps message boundaries, so one receive yields one message and its length
    // can be compared with the struct's size. With SOCK_NONBLOCK the connect does not wait either:
    // a full backlog gives -1 at once.
    const int fd = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

// One connection; ask() sends a request (with a descriptor when passFd >= 0) and waits for its reply.
struct RawClient
{
    // Stays -1 when the connection failed; ask() then returns false at its send, so a caller may
    // try without checking first.
    int fd = -1;
    std::unique_ptr<daemon::Request> request = std::make_unique<daemon::Request>();
    std::unique_ptr<daemon::Reply> reply = std::make_unique<daemon::Reply>();

    explicit RawClient (const std::string& path) : fd (connectTo (path)) {}
    ~RawClient()
    {
        if (fd >= 0)
            ::close (fd);
    }
    // The destructor closes fd, so a copy would close the same descriptor twice.
    RawClient (const RawClient&) = delete;
    RawClient& operator= (const RawClient&) = delete;

    // The caller fills in request beforehand. True means that a whole Reply arrived, not that the
    // daemon granted the request; that has to be read from reply.
    bool ask (int passFd = -1)
    {
        iovec iov { request.get(), sizeof *request };
        alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int))] {};
        msghdr msg {};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        if (passFd >= 0)
        {
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            auto* c = CMSG_FIRSTHDR (&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN (sizeof (int));
            std::memcpy (CMSG_DATA (c), &passFd, sizeof (int));
        }
        // MSG_NOSIGNAL turns a connection the daemon has closed into a plain false, where SIGPIPE
        // would end the test program.
        if (::sendmsg (fd, &msg, MSG_NOSIGNAL) != static_cast<ssize_t> (sizeof *request))
            return false;
        *reply = daemon::Reply {};
        alignas (cmsghdr) char in[CMSG_SPACE (sizeof (int) * daemon::maxMaps)] {};
        iovec back { reply.get(), sizeof *reply };
        msghdr r {};
        r.msg_iov = &back;
        r.msg_iovlen = 1;
        r.msg_control = in;
        r.msg_controllen = sizeof in;
        const auto n = ::recvmsg (fd, &r, MSG_CMSG_CLOEXEC);
        if (n < 0)
            return false;
        // Descriptors that come with a reply are already open in this process, so they are closed
        // here or they would pile up with each request. The count comes from the payload length: 8
        // bytes with a 4-byte int are two descriptors.
        for (auto* c = CMSG_FIRSTHDR (&r); c != nullptr; c = CMSG_NXTHDR (&r, c))
            for (std::size_t i = 0; i < (c->cmsg_len - CMSG_LEN (0)) / sizeof (int); ++i)
            {
                int f;
                std::memcpy (&f, CMSG_DATA (c) + i * sizeof (int), sizeof (int));
                ::close (f);
            }
        // A connection closed by the daemon gives n = 0, which counts as failure just like a short
        // message.
        return n == static_cast<ssize_t> (sizeof *reply);
    }

    // The interface paths of the device class, one request.
    bool listInterfaces (const char* classGuid = "{24186016-6708-4D1F-8460-07055C251AAF}")
    {
        *request = daemon::Request {};
        // The request was reset just before, so nothing from an earlier ask() goes out with this
        // one.
        request->op = daemon::Op::interfaces;
        std::strncpy (request->path, classGuid, sizeof request->path - 1);
        return ask();
    }
};

// Throws if the process is gone or its directory cannot be read. For the calling process the count
// includes the descriptor used for the listing.
inline std::size_t openDescriptors (pid_t pid)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd"))
        ++n;
    return n;
}

// VmSize of /proc/<pid>/status, in kB.
inline long long addressSpaceKb (pid_t pid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/status");
    for (std::string line; std::getline (in, line);)
        if (line.rfind ("VmSize:", 0) == 0)
            return std::atoll (line.c_str() + 7);
    return -1;
}

// utime + stime of a process, in seconds.
inline double cpuSeconds (pid_t pid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string text;
    std::getline (in, text);
    // The program name stands in parentheses and may itself hold spaces or ')', so counting starts
    // after the last ')'. In "42 (a b) S 1" that is index 7, and 7 + 2 lands on S, field 3. For an
    // empty text npos + 2 wraps to 1, the loop does not run and the result is 0.
    std::size_t pos = text.rfind (')') + 2;
    unsigned long long ticks = 0;
    // Fields 14 and 15 are utime and stime; the ones before them are only stepped over.
    for (int field = 3; field <= 15 && pos < text.size(); ++field)
    {
        const auto next = text.find (' ', pos);
        if (field >= 14)
            ticks += std::strtoull (text.substr (pos, next - pos).c_str(), nullptr, 10);
        pos = next == std::string::npos ? text.size() : next + 1;
    }
    // At 100 ticks a second, 250 ticks make 2.5 seconds.
    return static_cast<double> (ticks) / static_cast<double> (::sysconf (_SC_CLK_TCK));
}

// Gone, or ended and waiting to be reaped by whoever inherited it.
inline bool hasEnded (pid_t pid)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled. A zombie still
    // passes, hence the look at its state below. Nothing is reaped, so this also works for
    // processes that are not children of the test.
    if (::kill (pid, 0) != 0)
        return true;
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string text;
    std::getline (in, text);
    const auto close = text.rfind (')');
    return close == std::string::npos || (close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X'));
}

// A program run as a child, its standard output and error kept in files.
struct ChildProcess
{
    pid_t pid = 0;
    // -1 means not reaped yet. finished() replaces it with the wait status.
    int status = -1;
    std::filesystem::path dir = freshDir ("child");

    explicit ChildProcess (const std::vector<std::string>& argv)
    {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init (&fa);
        posix_spawn_file_actions_addopen (&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&fa, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen (&fa, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> args;
        // The pointers refer to the strings in argv, which outlive the spawn call; the cast only
        // satisfies its signature.
        for (const auto& a : argv)
            args.push_back (const_cast<char*> (a.c_str()));
        args.push_back (nullptr);
        // A program that cannot be started leaves pid at 0: finished() is then true at once and
        // exitCode() gives -1.
        if (posix_spawn (&pid, args[0], &fa, nullptr, args.data(), environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&fa);
    }
    ~ChildProcess()
    {
        if (pid > 0 && ! finished())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
    }
    bool finished()
    {
        if (pid <= 0)
            return true;
        // A process can be reaped only once. Without the remembered status a second waitpid would
        // fail and the child would seem to run forever.
        if (status != -1)
            return true;
        int s = 0;
        if (::waitpid (pid, &s, WNOHANG) != pid)
            return false;
        status = s;
        return true;
    }
    // Waits for the end (false after `seconds`); exitCode() then tells how it ended.
    bool waitForEnd (int seconds = 20) { return waitUntil ([this] { return finished(); }, seconds); }
    // A wait status of 768 is 3 << 8 and gives 3. A child killed by a signal, still running or
    // never started gives -1.
    int exitCode() const { return WIFEXITED (status) ? WEXITSTATUS (status) : -1; }
    std::string read (const char* name) const
    {
        std::ifstream in (dir / name);
        return std::string (std::istreambuf_iterator<char> (in), {});
    }
    std::string out() const { return read ("out"); }
    std::string err() const { return read ("err"); }
};

// plekdrvd serving `socket`, up once it answers there.
struct DaemonProcess : ChildProcess
{
    explicit DaemonProcess (const std::string& socket) : ChildProcess ({ PLEKTRA_PLEKDRVD, socket, "--cpu", "none" })
    {
        // Each try makes a new connection, since the socket may not exist yet. finished() comes
        // first so that a daemon that dies while starting ends the wait immediately; the next
        // check tells the two outcomes apart.
        EXPECT_TRUE (waitUntil ([&] { return finished() || RawClient (socket).listInterfaces(); })) << err();
        EXPECT_FALSE (finished()) << err();
    }
    // Runs before the base destructor: SIGTERM lets the daemon shut down by itself, and if it has
    // not ended within waitForEnd()'s 20 seconds the base sends SIGKILL.
    ~DaemonProcess()
    {
        if (pid > 0 && ! finished())
        {
            ::kill (pid, SIGTERM);
            waitForEnd();
        }
    }
};
} // namespace plektra::test
