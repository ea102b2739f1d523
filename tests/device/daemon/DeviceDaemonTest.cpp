#include "device/api/AudioQSR.h"
#include "device/api/CDeviceConnection.h"
#include "device/api/StatusFunctions.h"
#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/daemon/RemoteProcess.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"
#include "DaemonFixture.h"
#include "tests/device/daemon/DaemonClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace plektra;

namespace
{
struct Seen
{
    std::atomic<int> calls { 0 };
    std::atomic<int> nonZero { 0 };
};

// Whether a thread of this process waits in sendmsg now (the daemon here runs in the test's process).
bool someThreadSends()
{
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream in (task.path() / "syscall");
        long call = -1;
        if (in >> call && call == SYS_sendmsg)
            return true;
    }
    return false;
}

void countPeriod (void* user, void* buffers, int)
{
    auto* s = static_cast<Seen*> (user);
    auto* b = static_cast<std::int32_t**> (buffers);
    if (b[0] != nullptr && b[0][5] != 0)
        ++s->nonZero;
    ++s->calls;
}
} // namespace

TEST_F (DaemonFixture, AProgramOpensStreamsAndReadsStatusThroughTheDaemon)
{
    device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (path));
    unsigned long major = 0, minor = 0;
    EXPECT_EQ (GetDrvVersion (&major, &minor), 0);
    EXPECT_EQ (major, 2u);
    EXPECT_EQ (SetLatencySamples (Status_Latency_128), 0);
    EXPECT_EQ (SetInternalIrpNumber (static_cast<Status_Internal_IrpNumber> (1)), 0);
    Status_Internal_IrpNumber n {};
    EXPECT_EQ (GetInternalIrpNumber (&n), 0);
    EXPECT_EQ (n, 1);
    Seen seen;
    AudioQSR qsr;
    ASSERT_EQ (qsr.openDevice (nullptr), 0);
    EXPECT_EQ (qsr.getFixedBufferSamples(), 128);
    qsr.setUserData (&seen);
    qsr.setUserCallback (countPeriod);
    ASSERT_EQ (qsr.start(), 0);
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return seen.nonZero.load() >= 20; }));
    qsr.stop();
    qsr.closeDevice();
}

TEST_F (DaemonFixture, TwoProgramsStreamAtOnce)
{
    // Program one: the device API library on its own connection.
    device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (path));
    Seen seen;
    AudioQSR qsr;
    ASSERT_EQ (qsr.openDevice (nullptr), 0);
    qsr.setUserData (&seen);
    qsr.setUserCallback (countPeriod);
    ASSERT_EQ (qsr.start(), 0);

    // Program two: a streaming-group client on a second connection, with its buffers in a
    // shared area the daemon maps into it.
    CDeviceConnection two (std::make_shared<daemon::DaemonDeviceIo> (path));
    ASSERT_EQ (two.connectDriver(), 1);
    two.selectDevice (0);
    void* area = nullptr;
    ASSERT_TRUE (two.mapSharedArea (&area, 128 * 32));
    ASSERT_NE (area, nullptr);
    auto* samples = static_cast<std::int32_t*> (area);
    EXPECT_TRUE (two.setChannelBuffer (1, 0, 0, samples));
    EXPECT_TRUE (two.setChannelBuffer (1, 0, 1, samples + 128));
    // Addresses that are not inside the area the daemon gave are refused.
    std::int32_t own[256];
    EXPECT_FALSE (two.setChannelBuffer (1, 1, 0, own));
    const auto event = device::DeviceIo::createEvent (false, false);
    ASSERT_TRUE (two.setPeriodEvent (event));
    two.switchChannels (0, 1, 1);
    auto e = device::DeviceIo::event (event);
    int periods = 0;
    EXPECT_TRUE (plektra::test::waitUntil ([&] {
        if (e->wait (0) == 0)
            ++periods;
        return periods >= 10 && samples[5] != 0 && samples[128 + 5] != 0;
    }));
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return seen.nonZero.load() >= 10; }));
    two.switchChannels (0, 1, 0);
    two.setPeriodEvent (0);
    two.mapSharedArea (&area, 0);
    two.closeDriverDevices();
    device::DeviceIo::closeEvent (event);
    qsr.stop();
    qsr.closeDevice();
}

TEST (RemoteProcess, OnlyShippedMemoryMappedSectionsAndPassedEventsAreReachable)
{
    daemon::RemoteProcess p;
    auto request = std::make_unique<daemon::Request>();
    request->regionCount = 2;
    request->regions[0].address = daemon::regionBase;
    request->regions[0].bytes = 16;
    // A region the program claims at an address of its choosing is not taken.
    request->regions[1].address = 0x7FFF'0000'0000ull;
    request->regions[1].bytes = 16;
    p.beginRequest (*request);
    std::uint8_t bytes[16] {};
    EXPECT_TRUE (p.writeUser (daemon::regionBase, bytes, 16));
    EXPECT_FALSE (p.writeUser (daemon::regionBase + 8, bytes, 16));   // runs past the region
    EXPECT_FALSE (p.writeUser (0x7FFF'0000'0000ull, bytes, 16));
    EXPECT_FALSE (p.readUser (reinterpret_cast<std::uint64_t> (bytes), bytes, 4));   // the daemon's own memory
    auto section = wdm::KSection::create (8192);
    const auto mapped = p.mapSection (section, 4096, 56);
    ASSERT_NE (mapped, 0u);
    EXPECT_TRUE (p.readUser (mapped + 40, bytes, 16));
    EXPECT_FALSE (p.readUser (mapped + 48, bytes, 16));
    EXPECT_EQ (p.mapSection (section, 100, 56), 0u);   // not at a page boundary
    EXPECT_EQ (p.referenceEvent (0x4444), nullptr);
    wdm::KEvent e (wdm::KEvent::Type::autoReset, false);
    p.adoptEvent (0x4444, ::dup (e.getFd()));
    EXPECT_NE (p.referenceEvent (0x4444), nullptr);
    daemon::Reply reply;
    std::vector<int> fds;
    p.endRequest (reply, fds);
    EXPECT_EQ (reply.mapCount, 1u);
    EXPECT_EQ (fds.size(), 1u);
    // After the request its regions are gone.
    EXPECT_FALSE (p.readUser (daemon::regionBase, bytes, 4));
    EXPECT_TRUE (p.unmapSection (mapped));
    EXPECT_FALSE (p.readUser (mapped, bytes, 4));
}

// A program that sends requests and reads none of the replies fills its connection: the thread that
// serves it must not wait for room for good (holding the program's stream and handles, and the
// program itself, should it then send a request that thread never reads). It is let go, said in
// the log, and the others are served all along.
TEST_F (DaemonFixture, AProgramThatReadsNoneOfItsRepliesIsLetGoInsteadOfHoldingItsConnection)
{
    const int fd = test::connectTo (path);
    ASSERT_GE (fd, 0);
    ASSERT_TRUE (test::waitUntil ([&] { return server->connectionCount() == 1; }));
    ::testing::internal::CaptureStderr();
    auto request = std::make_unique<daemon::Request>();
    request->op = daemon::Op::interfaces;
    std::strncpy (request->path, device::interfaceClassGuid, sizeof request->path - 1);
    // Until the connection is full both ways: the daemon has stopped reading, waiting with a reply.
    int sent = 0;
    ASSERT_TRUE (test::waitUntil ([&] {
        while (::send (fd, request.get(), sizeof *request, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t> (sizeof *request))
            ++sent;
        return someThreadSends();
    }, 60)) << sent << " requests sent";
    EXPECT_TRUE (test::RawClient (path).listInterfaces()) << "another program waits for this one";
    const bool letGo = test::waitUntil ([&] {
        pollfd p { fd, POLLRDHUP, 0 };
        return ::poll (&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP)) != 0;
    }, 60);
    EXPECT_TRUE (test::waitUntil ([&] { return server->connectionCount() == 0; }, 30));
    const auto log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE (letGo) << "the daemon still holds a program that reads nothing after " << sent << " requests";
    EXPECT_NE (log.find ("read none of its replies"), std::string::npos) << log;
    ::close (fd);
}

// Only the period hand-back travels posted, with no reply. Anything else a program posts is not
// run, and not answered either: the program reads no answer to it, and one sent would be read as
// the answer to its next request.
TEST_F (DaemonFixture, ARequestPostedThatIsNoHandBackIsNotAnswered)
{
    test::RawClient program (path);
    ASSERT_TRUE (program.listInterfaces());
    const std::string link (program.reply->text, std::strcspn (program.reply->text, "\n"));
    ASSERT_FALSE (link.empty());
    *program.request = daemon::Request {};
    program.request->op = daemon::Op::open;
    std::strncpy (program.request->path, link.c_str(), sizeof program.request->path - 1);
    ASSERT_TRUE (program.ask());
    ASSERT_EQ (program.reply->status, 0u);
    const auto handle = program.reply->handle;

    *program.request = daemon::Request {};
    program.request->op = daemon::Op::control;
    program.request->handle = handle;
    program.request->code = device::controlCode;
    program.request->inputLength = program.request->outputLength = 128;
    program.request->flags = daemon::requestPosted;
    const auto identify = device::CommandBlock::make (1, 1);
    std::memcpy (program.request->block, identify.bytes, 128);
    ASSERT_EQ (::send (program.fd, program.request.get(), sizeof (daemon::Request), MSG_NOSIGNAL),
               static_cast<ssize_t> (sizeof (daemon::Request)));
    // The next answer read is the next request's own.
    ASSERT_TRUE (program.listInterfaces());
    EXPECT_EQ (std::string (program.reply->text, std::strcspn (program.reply->text, "\n")), link);
}
