#include "device/api/AudioQSR.h"
#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/common/RealtimeThread.h"
#include "device/common/StatusArea.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DaemonProtocol.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/FunctionDevice.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"
#include "DaemonFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sched.h>
#include <cstring>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace plektra;

namespace
{
// A program that speaks the daemon's protocol by hand, so that it can write what it likes into
// its post box.
struct RawProgram
{
    int fd = -1;
    std::vector<int> fds;
    explicit RawProgram (const std::string& path)
    {
        fd = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy (addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0)
        {
            ::close (fd);
            fd = -1;
        }
    }
    ~RawProgram()
    {
        for (void* b : boxes)
            ::munmap (b, sizeof (daemon::PostBox));
        for (int f : fds)
            ::close (f);
        if (fd >= 0)
            ::close (fd);
    }
    bool ask (daemon::Request& request, daemon::Reply& reply)
    {
        if (::send (fd, &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t> (sizeof request))
            return false;
        iovec in { &reply, sizeof reply };
        alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int) * 2)];
        msghdr m {};
        m.msg_iov = &in;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        if (::recvmsg (fd, &m, MSG_CMSG_CLOEXEC) != static_cast<ssize_t> (sizeof reply))
            return false;
        for (auto* c = CMSG_FIRSTHDR (&m); c != nullptr; c = CMSG_NXTHDR (&m, c))
            for (std::size_t i = 0; i < (c->cmsg_len - CMSG_LEN (0)) / sizeof (int); ++i)
            {
                int f;
                std::memcpy (&f, CMSG_DATA (c) + i * sizeof (int), sizeof f);
                fds.push_back (f);
            }
        return true;
    }
    // Opens the interface's driver: its handle, or 0.
    std::uint64_t openDriver()
    {
        auto request = std::make_unique<daemon::Request>();
        auto reply = std::make_unique<daemon::Reply>();
        request->op = daemon::Op::interfaces;
        std::strncpy (request->path, device::interfaceClassGuid, sizeof request->path - 1);
        if (! ask (*request, *reply))
            return 0;
        const std::string link (reply->text, std::strcspn (reply->text, "\n"));
        *request = daemon::Request {};
        request->op = daemon::Op::open;
        std::strncpy (request->path, link.c_str(), sizeof request->path - 1);
        return ! link.empty() && ask (*request, *reply) ? reply->handle : 0;
    }
    // Asks for the post box: mapped, or nullptr when refused.
    daemon::PostBox* openBox()
    {
        auto request = std::make_unique<daemon::Request>();
        auto reply = std::make_unique<daemon::Reply>();
        request->op = daemon::Op::postBox;
        fds.clear();
        if (! ask (*request, *reply) || reply->status != 0 || fds.size() != 2)
            return nullptr;
        void* p = ::mmap (nullptr, sizeof (daemon::PostBox), PROT_READ | PROT_WRITE, MAP_SHARED, fds[0], 0);
        if (p == MAP_FAILED)
            return nullptr;
        boxes.push_back (p);
        return static_cast<daemon::PostBox*> (p);
    }
    std::vector<void*> boxes;
};

std::uint32_t sampleRateOf (driver::PnpManager& pnp)
{
    return device::loadStatus (pnp.devices().at (0)->deviceState()->status()->sampleRate);
}
} // namespace

struct PostBoxFixture : DaemonFixture
{
    PostBoxFixture() { realtimeClock = false; }
};

// The box is the program's memory: the daemon runs nothing from it but hand-backs, and counts it
// cannot trust do not make it read stale or foreign entries.
TEST_F (PostBoxFixture, OnlyHandBacksAreTakenFromTheBoxAndBadCountsAreDropped)
{
    RawProgram program (path);
    ASSERT_GE (program.fd, 0);
    const auto handle = program.openDriver();
    ASSERT_NE (handle, 0u);
    auto* box = program.openBox();
    ASSERT_NE (box, nullptr);
    // Alone on the driver, with a clock that takes the box: no doorbell; no CPU offered.
    EXPECT_EQ (box->ringDoorbell.load(), 0u);
    EXPECT_EQ (box->cpu, -1);
    auto request = std::make_unique<daemon::Request>();
    auto reply = std::make_unique<daemon::Reply>();

    // A rate change smuggled in as a post is dropped.
    const auto rate = sampleRateOf (*pnp);
    auto change = device::CommandBlock::make (2, 2);
    change.setU32 (32, rate == 48000 ? 44100 : 48000);
    auto& e = box->entries[0];
    e.handle = handle;
    e.code = device::controlCode;
    e.inputLength = e.outputLength = 128;
    std::memcpy (e.block, change.bytes, 128);
    box->written.store (1);
    server->drainPosted();
    EXPECT_EQ (box->taken.load(), 1u);
    EXPECT_EQ (sampleRateOf (*pnp), rate);
    // The same block over the socket is an ordinary request, and works.
    *request = daemon::Request {};
    request->op = daemon::Op::control;
    request->handle = handle;
    request->code = device::controlCode;
    request->inputLength = request->outputLength = 128;
    std::memcpy (request->block, change.bytes, 128);
    ASSERT_TRUE (program.ask (*request, *reply));
    EXPECT_EQ (reply->status, 0u);
    EXPECT_NE (sampleRateOf (*pnp), rate);

    // A count far beyond what the box holds: nothing is read, the daemon carries on from there.
    box->written.store (1 + 5000);
    server->drainPosted();
    EXPECT_EQ (box->taken.load(), 5001u);
    box->taken.store (0);   // the program scribbles on the daemon's count too
    box->written.store (5002);
    std::memcpy (box->entries[5001 % daemon::postBoxEntries].block, change.bytes, 128);
    server->drainPosted();
    EXPECT_EQ (box->taken.load(), 5002u);

    // A second box is refused; the daemon still answers.
    EXPECT_EQ (program.openBox(), nullptr);
    EXPECT_NE (program.openDriver(), 0u);
}

// The bus clock's CPU is offered to one program at a time, so that two programs' audio work is
// never squeezed onto it; it is offered again once that program has gone.
TEST_F (PostBoxFixture, TheClockCpuIsOfferedToOneProgramAtATime)
{
    const int cpu = std::max (0, device::sharedStreamCpu());
    server->setStreamCpu (cpu);
    auto first = std::make_unique<RawProgram> (path);
    auto* box = first->openBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->cpu, cpu);
    RawProgram second (path);
    ASSERT_NE (second.openBox(), nullptr);
    EXPECT_EQ (second.boxes.empty() ? 0 : static_cast<daemon::PostBox*> (second.boxes[0])->cpu, -1);
    first.reset();
    EXPECT_TRUE (plektra::test::waitUntil ([&] {
        RawProgram next (path);
        auto* b = next.openBox();
        return b != nullptr && b->cpu == cpu;
    }));
}

namespace
{
struct Periods
{
    std::atomic<int> calls { 0 };
    std::atomic<int> onlyCpu { -2 };   // the one CPU the callback's thread may use, -1 for several
    std::atomic<int> priority { -1 };  // the callback thread's FIFO priority, 0 when not FIFO
    static void period (void* user, void*, int)
    {
        auto& p = *static_cast<Periods*> (user);
        int policy = 0;
        sched_param param {};
        if (pthread_getschedparam (pthread_self(), &policy, &param) == 0)
            p.priority.store (policy == SCHED_FIFO ? param.sched_priority : 0);
        cpu_set_t allowed;
        CPU_ZERO (&allowed);
        int only = -1;
        if (sched_getaffinity (0, sizeof allowed, &allowed) == 0 && CPU_COUNT (&allowed) == 1)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET (c, &allowed))
                    only = c;
        p.onlyCpu.store (only);
        ++p.calls;
    }
};
} // namespace

// This process as the program: its stream thread calls `seen` at every period.
struct StreamingFixture : PostBoxFixture
{
    Periods seen;
    AudioQSR qsr;

    void startStream()
    {
        device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (path));
        ASSERT_EQ (qsr.openDevice (nullptr), 0);
        qsr.setUserCallback (&Periods::period);
        qsr.setUserData (&seen);
        ASSERT_EQ (qsr.start(), 0);
    }
    // Runs the bus until the driver has a period ready, and waits for the callback.
    bool nextPeriod()
    {
        auto& st = *pnp->devices().at (0)->deviceState()->status();
        const int before = seen.calls.load();
        const auto ready = device::loadStatus (st.periodsReady);
        while (device::loadStatus (st.periodsReady) == ready)
            bus.advance (1);
        return plektra::test::waitUntil ([&] { return seen.calls.load() > before; });
    }
};

// A program alone on the driver posts its hand-backs for the clock to take; once a second program
// opens the driver, each post rings the doorbell and is taken at once, so the periods the
// hand-back passes on reach the other program without waiting for the next batch.
TEST_F (StreamingFixture, HandBacksWaitForTheClockUntilASecondProgramOpensTheDriver)
{
    // The stream thread also joins the clock's CPU as it asks for its box.
    const int cpu = std::max (0, device::sharedStreamCpu());
    server->setStreamCpu (cpu);
    auto& st = *pnp->devices().at (0)->deviceState()->status();
    ASSERT_NO_FATAL_FAILURE (startStream());
    for (int p = 0; p < 3; ++p)
    {
        ASSERT_TRUE (nextPeriod());
        // The hand-back is posted as the callback returns; nothing but the clock takes it.
        const auto read = device::loadStatus (st.readIndex);
        EXPECT_EQ (device::loadStatus (st.periodsReady), 1u);
        EXPECT_TRUE (plektra::test::waitUntil ([&] {
            server->drainPosted();
            return device::loadStatus (st.readIndex) == (read + 1) % device::slotRingSlots;
        }));
        EXPECT_EQ (device::loadStatus (st.periodsReady), 0u);
    }
    EXPECT_EQ (seen.onlyCpu.load(), cpu);

    // A second program opens the driver.
    int toChild[2], fromChild[2];
    ASSERT_EQ (::pipe (toChild), 0);
    ASSERT_EQ (::pipe (fromChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        ::close (toChild[1]);
        ::close (fromChild[0]);
        daemon::DaemonDeviceIo io (path);
        const auto links = io.interfaces (device::interfaceClassGuid);
        const char ok = ! links.empty() && io.open (links[0]) != 0 ? 'y' : 'n';
        [[maybe_unused]] auto w = ::write (fromChild[1], &ok, 1);
        char c;
        [[maybe_unused]] auto r = ::read (toChild[0], &c, 1);
        ::_exit (0);
    }
    char ok = 0;
    ASSERT_EQ (::read (fromChild[0], &ok, 1), 1);
    EXPECT_EQ (ok, 'y');
    for (int p = 0; p < 3; ++p)
    {
        const auto read = device::loadStatus (st.readIndex);
        ASSERT_TRUE (nextPeriod());
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return device::loadStatus (st.readIndex) != read && device::loadStatus (st.periodsReady) == 0; }))
            << "a hand-back was not taken without the clock";
    }
    ::close (toChild[1]);
    int status = 0;
    ::waitpid (child, &status, 0);
    ::close (toChild[0]);
    ::close (fromChild[0]);
    ::close (fromChild[1]);
    qsr.stop();
    qsr.closeDevice();
}

// Behind a real-time sound server the bus clock sits under the server's threads, and the program's
// audio work under the clock, whether or not it was offered the clock's CPU: above them, a
// program's effects would take a CPU from the server in the middle of its period.
TEST_F (StreamingFixture, TheStreamThreadStaysUnderAClockThatFollowsARealtimeServer)
{
    server->setClockPriority (4);
    RawProgram first (path);
    auto* box = first.openBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->clockPriority, 4);

    ASSERT_NO_FATAL_FAILURE (startStream());
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE (nextPeriod());
    // The worker starts at the top of the FIFO range where the system allows it; once its box is
    // open it is under the clock.
    EXPECT_TRUE (plektra::test::waitUntil ([&] {
        bus.advance (1);
        server->drainPosted();
        return seen.priority.load() >= 0 && seen.priority.load() <= 3;
    })) << "the stream thread runs at FIFO priority " << seen.priority.load();
    qsr.stop();
    qsr.closeDevice();
    device::DeviceIo::setCurrent (nullptr);
}
