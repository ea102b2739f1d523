#include "device/api/StatusFunctions.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DaemonProtocol.h"
#include "device/daemon/RemoteProcess.h"
#include "platform/wdm/NtStatus.h"
#include "DaemonClient.h"
#include "DaemonFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>

using namespace plektra;

namespace
{
std::string resourceSocketIn (const char* stem)
{
    return (test::freshDir (stem) / "plekdrv.sock").string();
}

// Programs that connect, ask one thing and end, one after the other.
void connectOneAfterAnother (const std::string& socket, int count)
{
    for (int i = 0; i < count; ++i)
    {
        test::RawClient client (socket);
        ASSERT_TRUE (client.listInterfaces()) << "connection " << i;
        ASSERT_NE (std::string (client.reply->text).find ('\n'), std::string::npos);
    }
}

// What a daemon process holds, settled: a connection's thread ends just after its program.
struct Held
{
    long long addressKb;
    std::size_t descriptors;
};

Held held (pid_t pid)
{
    return { test::addressSpaceKb (pid), test::openDescriptors (pid) };
}

bool settlesWithin (pid_t pid, const Held& base, long long slackKb)
{
    return test::waitUntil ([&] {
        const auto now = held (pid);
        return now.addressKb <= base.addressKb + slackKb && now.descriptors <= base.descriptors;
    }, 10);
}

// Stacks the C library keeps for reuse and a memory arena or two of 64 MB; the 2,000 threads
// kept before took 16 GB.
constexpr long long slackKb = 256 * 1024;
} // namespace

// Each connection's thread ends with its program; the daemon joins it, so its stack goes back.
// Without that, every connection kept 8 MB of address space and after some 31,700 the daemon
// could start no thread and ended for everyone.
TEST (DaemonResources, ConnectionsOneAfterAnotherLeaveTheDaemonsAddressSpaceAndDescriptorsFlat)
{
    const auto socket = resourceSocketIn ("flat");
    test::DaemonProcess daemon (socket);
    ASSERT_GT (daemon.pid, 0);
    connectOneAfterAnother (socket, 500);
    ASSERT_TRUE (settlesWithin (daemon.pid, held (daemon.pid), 0));
    const auto base = held (daemon.pid);
    connectOneAfterAnother (socket, 2000);
    EXPECT_TRUE (settlesWithin (daemon.pid, base, slackKb))
        << "address space " << base.addressKb << " -> " << held (daemon.pid).addressKb << " kB, descriptors " << base.descriptors
        << " -> " << held (daemon.pid).descriptors;
    EXPECT_FALSE (daemon.finished()) << daemon.err();
}

// A program that cannot be given a thread is turned away; the daemon goes on for the others.
TEST (DaemonResources, AThreadThatCannotStartTurnsOneProgramAwayAndTheDaemonGoesOn)
{
    const auto socket = resourceSocketIn ("nothread");
    test::DaemonProcess daemon (socket);
    connectOneAfterAnother (socket, 10);
    ASSERT_TRUE (settlesWithin (daemon.pid, held (daemon.pid), 0));
    // No room for another thread's stack in the daemon's address space, once the few stacks of
    // ended threads that the C library keeps for reuse are taken.
    const rlimit tight { static_cast<rlim_t> (test::addressSpaceKb (daemon.pid) + 1024) * 1024, RLIM_INFINITY };
    ASSERT_EQ (::prlimit (daemon.pid, RLIMIT_AS, &tight, nullptr), 0);
    std::vector<std::unique_ptr<test::RawClient>> programs;
    int refused = 0;
    for (int i = 0; i < 24; ++i)
    {
        programs.push_back (std::make_unique<test::RawClient> (socket));
        ASSERT_GE (programs.back()->fd, 0);
        refused += programs.back()->listInterfaces() ? 0 : 1;
    }
    EXPECT_GT (refused, 0);
    programs.clear();
    const rlimit open { RLIM_INFINITY, RLIM_INFINITY };
    ASSERT_EQ (::prlimit (daemon.pid, RLIMIT_AS, &open, nullptr), 0);
    EXPECT_TRUE (test::waitUntil ([&] { return test::RawClient (socket).listInterfaces(); }, 5)) << daemon.err();
    EXPECT_FALSE (daemon.finished()) << daemon.err();
    EXPECT_NE (daemon.err().find ("cannot serve a program"), std::string::npos) << daemon.err();
}

// Out of descriptors, the waiting program stays queued and the socket stays readable: the
// accept loop waits instead of asking again at once, and serves again once a program ends.
TEST (DaemonResources, OutOfDescriptorsTheDaemonWaitsInsteadOfSpinningAndServesAgainLater)
{
    const auto socket = resourceSocketIn ("emfile");
    test::DaemonProcess daemon (socket);
    ASSERT_TRUE (settlesWithin (daemon.pid, held (daemon.pid), 0));
    const auto limit = static_cast<rlim_t> (test::openDescriptors (daemon.pid) + 3);
    const rlimit few { limit, limit };
    ASSERT_EQ (::prlimit (daemon.pid, RLIMIT_NOFILE, &few, nullptr), 0);
    std::vector<int> hogs;
    for (int i = 0; i < 12; ++i)
        if (const int fd = test::connectTo (socket, true); fd >= 0)
            hogs.push_back (fd);
    ASSERT_GE (hogs.size(), 8u);
    ASSERT_TRUE (test::waitUntil ([&] { return test::openDescriptors (daemon.pid) >= limit; }, 5));
    // The connections it could take start their threads first: on a loaded machine (or under a
    // sanitizer) that takes a while. A spinning accept loop never goes quiet, so the wait's end
    // is only a deadline, and the measure below finds it busy.
    test::waitUntil ([&] {
        const double from = test::cpuSeconds (daemon.pid);
        std::this_thread::sleep_for (std::chrono::milliseconds (250));
        return test::cpuSeconds (daemon.pid) - from < 0.0125;
    }, 10);
    const double before = test::cpuSeconds (daemon.pid);
    std::this_thread::sleep_for (std::chrono::seconds (2));
    // A busy accept loop takes all the CPU it is given (a fifth of one on a machine loaded four
    // times over); waiting, the daemon takes about one per cent.
    EXPECT_LT (test::cpuSeconds (daemon.pid) - before, 0.1);
    for (int fd : hogs)
        ::close (fd);
    EXPECT_TRUE (test::waitUntil ([&] { return test::RawClient (socket).listInterfaces(); }, 5));
    EXPECT_FALSE (daemon.finished()) << daemon.err();
}

namespace
{
// A control request that names an event: the descriptor travels with it.
void askWithEvent (test::RawClient& client, std::uint64_t eventHandle, int fd)
{
    *client.request = daemon::Request {};
    client.request->op = daemon::Op::control;
    client.request->eventHandle = eventHandle;
    client.request->inputLength = client.request->outputLength = 128;
    ASSERT_TRUE (client.ask (fd));
}
} // namespace

// A program that sends thousands of event descriptors under fresh handles does not use up the
// daemon's descriptors, and another program goes on being served.
TEST_F (DaemonFixture, AProgramFloodingEventDescriptorsKeepsFewInTheDaemonAndOthersAreServed)
{
    const auto before = test::openDescriptors (::getpid());
    test::RawClient flood (path);
    ASSERT_GE (flood.fd, 0);
    for (int i = 0; i < 5000; ++i)
    {
        const int fd = ::eventfd (0, EFD_CLOEXEC);
        ASSERT_GE (fd, 0);
        askWithEvent (flood, 0x10000 + static_cast<std::uint64_t> (i), fd);
        ::close (fd);
    }
    EXPECT_LE (test::openDescriptors (::getpid()), before + 1 + daemon::maxProgramEvents + 8);
    // The second program, while the first is still connected.
    device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (path));
    unsigned long major = 0, minor = 0;
    EXPECT_EQ (GetDrvVersion (&major, &minor), 0);
    EXPECT_EQ (major, 2u);
    EXPECT_TRUE (flood.listInterfaces());
}

// Only an eventfd is taken as an event: the driver would block on, or fill, anything else.
TEST_F (DaemonFixture, ADescriptorThatIsNotAnEventfdIsRefusedAndNotKept)
{
    int pipeEnds[2];
    ASSERT_EQ (::pipe2 (pipeEnds, O_CLOEXEC), 0);
    const int memory = ::memfd_create ("not-an-event", MFD_CLOEXEC);
    ASSERT_GE (memory, 0);
    test::RawClient client (path);
    ASSERT_TRUE (client.listInterfaces());   // the daemon has taken the connection
    const auto before = test::openDescriptors (::getpid());
    for (int fd : { pipeEnds[0], pipeEnds[1], memory })
    {
        askWithEvent (client, 0x5000, fd);
        EXPECT_EQ (client.reply->status, wdm::STATUS_OBJECT_TYPE_MISMATCH);
    }
    EXPECT_EQ (test::openDescriptors (::getpid()), before);
    for (int fd : { pipeEnds[0], pipeEnds[1], memory })
        ::close (fd);
}

// The cap holds for events the driver keeps; those it let go of make room.
TEST (RemoteProcess, EventsPastTheCapAreRefusedWhileTheDriverHoldsThemAll)
{
    daemon::RemoteProcess p;
    std::vector<wdm::KEventPtr> heldByDriver;
    for (int i = 0; i < daemon::maxProgramEvents; ++i)
    {
        ASSERT_EQ (p.adoptEvent (0x100 + static_cast<std::uint64_t> (i), ::eventfd (0, EFD_CLOEXEC)), wdm::STATUS_SUCCESS);
        heldByDriver.push_back (p.referenceEvent (0x100 + static_cast<std::uint64_t> (i)));
    }
    const auto before = test::openDescriptors (::getpid());
    EXPECT_EQ (p.adoptEvent (0x9999, ::eventfd (0, EFD_CLOEXEC)), wdm::STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ (test::openDescriptors (::getpid()), before);
    EXPECT_EQ (p.referenceEvent (0x9999), nullptr);
    // A handle already held is replaced, not added.
    EXPECT_EQ (p.adoptEvent (0x100, ::eventfd (0, EFD_CLOEXEC)), wdm::STATUS_SUCCESS);
    heldByDriver.pop_back();
    EXPECT_EQ (p.adoptEvent (0x9999, ::eventfd (0, EFD_CLOEXEC)), wdm::STATUS_SUCCESS);
    EXPECT_NE (p.referenceEvent (0x9999), nullptr);
    EXPECT_LE (p.eventCount(), static_cast<std::size_t> (daemon::maxProgramEvents));
}
