#include "device/api/AudioQSR.h"
#include "device/api/CDeviceConnection.h"
#include "device/api/StatusFunctions.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/daemon/RemoteProcess.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"
#include "DaemonFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
