#include "device/daemon/DaemonConnection.h"
#include "tests/device/daemon/DaemonClient.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/stat.h>

using namespace plektra;

namespace
{
constexpr uid_t nobody = 65534;


// Sends `request` with descriptors, grouped into one control message per group.
bool sendWith (int fd, const daemon::Request& request, const std::vector<std::vector<int>>& groups)
{
    iovec iov { const_cast<daemon::Request*> (&request), sizeof request };
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int) * 8) * 4] {};
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    std::size_t length = 0;
    for (const auto& g : groups)
        length += CMSG_SPACE (sizeof (int) * g.size());
    msg.msg_controllen = length;
    auto* c = CMSG_FIRSTHDR (&msg);
    for (const auto& g : groups)
    {
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN (sizeof (int) * g.size());
        std::memcpy (CMSG_DATA (c), g.data(), sizeof (int) * g.size());
        c = CMSG_NXTHDR (&msg, c);
    }
    return ::sendmsg (fd, &msg, MSG_NOSIGNAL) == static_cast<ssize_t> (sizeof request);
}

// In a child that becomes user nobody: connects to `path`, asks for the interfaces and ends with 0
// when it was turned away, 1 when the daemon answered, 2 when it could not connect at all.
int askAsNobody (const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::setgid (nobody) != 0 || ::setuid (nobody) != 0)
            ::_exit (3);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy (addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        const int fd = ::socket (AF_UNIX, SOCK_SEQPACKET, 0);
        if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0)
            ::_exit (2);
        static daemon::Request request {};
        request.op = daemon::Op::interfaces;
        std::strncpy (request.path, "{24186016-6708-4D1F-8460-07055C251AAF}", sizeof request.path - 1);
        static daemon::Reply reply {};
        if (::send (fd, &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t> (sizeof request))
            ::_exit (0);
        ::_exit (::recv (fd, &reply, sizeof reply, 0) == static_cast<ssize_t> (sizeof reply) ? 1 : 0);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

// A request may carry one descriptor, the event it names; any more, in one control message or
// several, are closed and the request is refused. Each such request once left a descriptor held
// by the daemon for good.
TEST (DaemonPeer, ARequestWithSeveralDescriptorsIsRefusedAndLeavesNoneOpen)
{
    const auto socket = (test::freshDir ("peer-fds") / "plekdrv.sock").string();
    test::DaemonProcess daemon (socket);
    ASSERT_GT (daemon.pid, 0);
    const auto before = test::openDescriptors (daemon.pid);
    const std::vector<std::vector<std::vector<int>>> shapes = { { { 0, 0 } }, { { 0, 0, 0 } }, { { 0 }, { 0 } }, { { 0, 0 }, { 0 } } };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (testing::Message() << shape.size() << " control messages, " << shape[0].size() << " in the first");
        test::RawClient client (socket);
        ASSERT_GE (client.fd, 0);
        std::vector<std::vector<int>> groups;
        std::vector<int> opened;
        for (const auto& g : shape)
        {
            groups.emplace_back();
            for (std::size_t i = 0; i < g.size(); ++i)
            {
                const int e = ::eventfd (0, EFD_CLOEXEC);
                opened.push_back (e);
                groups.back().push_back (e);
            }
        }
        for (int round = 0; round < 50; ++round)
        {
            *client.request = daemon::Request {};
            client.request->op = daemon::Op::interfaces;
            std::strncpy (client.request->path, "{24186016-6708-4D1F-8460-07055C251AAF}", sizeof client.request->path - 1);
            ASSERT_TRUE (sendWith (client.fd, *client.request, groups));
            daemon::Reply reply {};
            ASSERT_EQ (::recv (client.fd, &reply, sizeof reply, 0), static_cast<ssize_t> (sizeof reply));
            EXPECT_NE (reply.status, 0u) << "a request with more than one descriptor ran";
        }
        for (int e : opened)
            ::close (e);
    }
    // The daemon still serves, and holds what it held before.
    EXPECT_TRUE (test::RawClient (socket).listInterfaces()) << daemon.err();
    EXPECT_TRUE (test::waitUntil ([&] { return test::openDescriptors (daemon.pid) <= before; }, 20))
        << before << " descriptors before, " << test::openDescriptors (daemon.pid) << " after";
}

// Another user's program reaching the daemon (its socket opened to everyone here) is turned away
// and the daemon says so; the daemon's own user is still served.
TEST (DaemonPeer, AProgramOfAnotherUserIsRefused)
{
    ASSERT_EQ (::geteuid(), 0u) << "the test becomes another user, which takes root";
    const auto dir = test::sharedFolder ("peer-daemon");
    const auto socket = (dir / "plekdrv.sock").string();
    test::DaemonProcess daemon (socket);
    ASSERT_GT (daemon.pid, 0);
    ASSERT_EQ (::chmod (socket.c_str(), 0777), 0);
    EXPECT_EQ (askAsNobody (socket), 0) << daemon.err();
    EXPECT_TRUE (test::waitUntil ([&] { return daemon.err().find ("refused a program of user 65534") != std::string::npos; }))
        << daemon.err();
    EXPECT_TRUE (test::RawClient (socket).listInterfaces());
    std::filesystem::remove_all (dir);
}

// Another user's program that tries again and again (51 times) fills no log: the daemon says the
// first few refusals, then no more within the minute; it still turns each away and serves its own.
TEST (DaemonPeer, RepeatedTriesOfAnotherUserWriteABoundedLog)
{
    ASSERT_EQ (::geteuid(), 0u) << "the test becomes another user, which takes root";
    const auto dir = test::sharedFolder ("peer-flood");
    const auto socket = (dir / "plekdrv.sock").string();
    test::DaemonProcess daemon (socket);
    ASSERT_GT (daemon.pid, 0);
    ASSERT_EQ (::chmod (socket.c_str(), 0777), 0);
    for (int i = 0; i < 51; ++i)
        ASSERT_EQ (askAsNobody (socket), 0) << "try " << i << " was answered: " << daemon.err();
    EXPECT_TRUE (test::RawClient (socket).listInterfaces());
    const auto said = daemon.err();
    std::size_t lines = 0;
    for (auto at = said.find ("plekdrvd: refused"); at != std::string::npos; at = said.find ("plekdrvd: refused", at + 1))
        ++lines;
    EXPECT_EQ (lines, 5u) << said;
    std::filesystem::remove_all (dir);
}

// The other way round: a daemon of another user is not used by our program, and it says why.
TEST (DaemonPeer, ADaemonOfAnotherUserIsNotUsed)
{
    ASSERT_EQ (::geteuid(), 0u) << "the test starts a daemon as another user, which takes root";
    ASSERT_TRUE (test::hasProgram ("setpriv"));
    const auto dir = test::sharedFolder ("peer-program");
    const auto socket = (dir / "plekdrv.sock").string();
    test::ChildProcess other ({ "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", PLEKTRA_PLEKDRVD, socket,
                                "--cpu", "none" });
    ASSERT_TRUE (test::waitUntil ([&] { return other.err().find ("serving on") != std::string::npos || other.finished(); }))
        << other.err();
    ASSERT_FALSE (other.finished()) << other.err();
    // It answers (our raw client does not ask who it is)...
    EXPECT_TRUE (test::RawClient (socket).listInterfaces());
    // ...but the programs' connection will not take it.
    testing::internal::CaptureStderr();
    const int fd = daemon::connectToDaemon (socket);
    const auto said = testing::internal::GetCapturedStderr();
    EXPECT_LT (fd, 0);
    if (fd >= 0)
        ::close (fd);
    EXPECT_NE (said.find ("runs as user 65534"), std::string::npos) << said;
    ::kill (other.pid, SIGTERM);
    other.waitForEnd();
    std::filesystem::remove_all (dir);
}

// With no socket named, the daemon's socket goes into the user's own 0700 folder; one of that
// name that is open to others, or someone else's, is refused and the daemon says why. A daemon
// handed its socket leaves that folder alone.
TEST (DaemonPeer, TheDaemonStartsOnlyInASocketFolderOfItsUsersOwn)
{
    const auto temp = test::freshDir ("peer-temp");
    const auto own = temp / ("plektra-" + std::to_string (::geteuid()));
    const auto run = [&] (const std::vector<std::string>& argv) {
        // The child takes the environment as it is when started.
        std::vector<std::pair<const char*, std::string>> kept;
        for (const char* name : { "PLEKTRA_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "PLEKTRA_DEVICE_SOCKET" })
            kept.emplace_back (name, std::getenv (name) != nullptr ? std::getenv (name) : "\x01");
        ::unsetenv ("PLEKTRA_HOME");
        ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
        ::setenv ("XDG_RUNTIME_DIR", temp.c_str(), 1);   // the test's folder: 0755, so not used
        ::setenv ("TMPDIR", temp.c_str(), 1);
        auto child = std::make_unique<test::ChildProcess> (argv);
        for (const auto& [name, value] : kept)
            value == "\x01" ? ::unsetenv (name) : ::setenv (name, value.c_str(), 1);
        return child;
    };
    ::chmod (temp.c_str(), 0755);
    for (const mode_t mode : { 0777, 0750 })
    {
        std::filesystem::remove_all (own);
        std::filesystem::create_directory (own);
        ::chmod (own.c_str(), mode);
        auto daemon = run ({ PLEKTRA_PLEKDRVD, "--cpu", "none" });
        ASSERT_TRUE (daemon->waitForEnd());
        EXPECT_EQ (daemon->exitCode(), 1) << daemon->err();
        EXPECT_NE (daemon->err().find ("is open to other users"), std::string::npos) << daemon->err();
        EXPECT_FALSE (std::filesystem::exists (own / "plekdrv.sock"));
    }
    // Missing, it is made 0700, and the daemon serves there.
    std::filesystem::remove_all (own);
    auto daemon = run ({ PLEKTRA_PLEKDRVD, "--cpu", "none" });
    ASSERT_TRUE (test::waitUntil ([&] { return daemon->err().find ("serving on " + (own / "plekdrv.sock").string()) != std::string::npos
                                               || daemon->finished(); }))
        << daemon->err();
    struct stat st {};
    ASSERT_EQ (::lstat (own.c_str(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0700u);
    EXPECT_TRUE (test::RawClient ((own / "plekdrv.sock").string()).listInterfaces());
    ::kill (daemon->pid, SIGTERM);
    daemon->waitForEnd();

    // Handed its socket, it makes no folder of the user's besides: without TMPDIR that one lies in the
    // shared temporary folder, where it stayed, empty.
    std::filesystem::remove_all (own);
    const auto handed = (temp / "handed.sock").string();
    auto given = run ({ PLEKTRA_PLEKDRVD, handed, "--cpu", "none" });
    ASSERT_TRUE (test::waitUntil ([&] { return given->err().find ("serving on " + handed) != std::string::npos || given->finished(); }))
        << given->err();
    EXPECT_TRUE (test::RawClient (handed).listInterfaces());
    EXPECT_FALSE (std::filesystem::exists (own)) << "the daemon handed its socket made " << own;
    ::kill (given->pid, SIGTERM);
    given->waitForEnd();
}
