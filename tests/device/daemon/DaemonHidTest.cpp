#include "device/api/AudioQSR.h"
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DaemonHidAccess.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/usb/SimulatedHid.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plektra;
using plektra::test::waitUntil;

namespace
{
struct Reports
{
    std::mutex lock;
    std::vector<int> switches, pedals;
};
void onSwitch (void* u, int v)
{
    auto* r = static_cast<Reports*> (u);
    std::lock_guard g (r->lock);
    r->switches.push_back (v);
}
void onPedal (void* u, int v)
{
    auto* r = static_cast<Reports*> (u);
    std::lock_guard g (r->lock);
    r->pedals.push_back (v);
}

// A daemon serving the virtual interface and its HID function, as plekdrvd does, at the default
// path a program looks for.
struct DaemonHid : ::testing::Test
{
    std::shared_ptr<device::VirtualInterface> pedalBoard = std::make_shared<device::VirtualInterface> (std::make_shared<device::BufferSoundPort>());
    usb::SimulatedBus bus;
    std::unique_ptr<driver::PnpManager> pnp;
    std::unique_ptr<daemon::DeviceDaemon> server;
    std::string path;
    int busPort = 0;

    void SetUp() override
    {
        pnp = std::make_unique<driver::PnpManager> (bus);
        busPort = bus.attach (pedalBoard);
        path = (test::freshDir ("daemonhid") / "plekdrv.sock").string();
        ::setenv ("PLEKTRA_DEVICE_SOCKET", path.c_str(), 1);
        server = std::make_unique<daemon::DeviceDaemon> (path);
        server->setHid (std::make_shared<usb::SimulatedHid> (bus));
        ASSERT_TRUE (server->start());
        bus.startRealtime();
    }
    void TearDown() override
    {
        device::DeviceIo::setFactory (nullptr);
        device::HidAccess::setFactory (nullptr);
        device::DeviceIo::setCurrent (nullptr);
        device::HidAccess::setCurrent (nullptr);
        bus.stopRealtime();
        server.reset();
        pnp.reset();
        ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
    }
};
} // namespace

TEST_F (DaemonHid, AProgramOnTheDaemonChannelGetsThePedalAndFootSwitchesOfTheVirtualInterface)
{
    device::DeviceIo::setCurrent (nullptr);
    device::HidAccess::setCurrent (nullptr);
    daemon::DaemonDeviceIo::useDaemon();
    Reports r;
    AudioQSR qsr;
    qsr.setUserCallbackFootSwitch (onSwitch);
    qsr.setUserDataFootSwitch (&r);
    qsr.setUserCallbackPadalExpression (onPedal);
    qsr.setUserDataPadalExpression (&r);
    pedalBoard->setPedal (200);
    ASSERT_EQ (qsr.openDevice (nullptr), 0);
    auto seen = [&r] (std::vector<int>& v, int value) {
        return waitUntil ([&] {
            std::lock_guard g (r.lock);
            return ! v.empty() && v.back() == value;
        });
    };
    EXPECT_TRUE (seen (r.pedals, 200));
    pedalBoard->setFootSwitches (1);
    EXPECT_TRUE (seen (r.switches, 0x0100));
    pedalBoard->setPedal (30);
    EXPECT_TRUE (seen (r.pedals, 30));
    pedalBoard->setFootSwitches (0);
    EXPECT_TRUE (seen (r.switches, 0));
    qsr.closeDevice();
}

TEST_F (DaemonHid, ReportsTravelWholeAndAHandleServesOnlyTheConnectionThatOpenedIt)
{
    daemon::DaemonHidAccess one (path), other (path);
    ASSERT_TRUE (one.isConnected());
    const auto paths = one.devices();
    ASSERT_EQ (paths.size(), 1u);
    const auto h = one.open (paths[0]);
    ASSERT_NE (h, 0u);
    device::HidAccess::Attributes a;
    ASSERT_TRUE (one.attributes (h, a));
    EXPECT_EQ (a.vendorId, device::usbVendorId);
    EXPECT_EQ (a.productId, device::usbProductId);
    device::HidAccess::Caps caps;
    ASSERT_TRUE (one.caps (h, caps));
    EXPECT_EQ (caps.inputReportLength, 64);
    EXPECT_EQ (caps.outputReportLength, 64);

    // The pedal state request, answered with all 64 bytes.
    pedalBoard->setPedal (99);
    std::uint8_t request[64] { 0, 0x56, 0x44, 0xFB, 0x00, 1 };
    request[23] = 0x60;
    request[24] = 0x20;
    ASSERT_EQ (one.writeReport (h, request, 64), 64);
    std::uint8_t reply[64] {};
    ASSERT_EQ (one.readReport (h, reply, 64, 500), 64);
    EXPECT_EQ (reply[2], 0x81);
    EXPECT_EQ (reply[3], 99);
    // Nothing more to read: the read times out.
    EXPECT_EQ (one.readReport (h, reply, 64, 5), 0);

    // Another program's connection cannot use the handle.
    EXPECT_EQ (other.writeReport (h, request, 64), -1);
    EXPECT_EQ (other.readReport (h, reply, 64, 5), -1);
    EXPECT_FALSE (other.caps (h, caps));
    // Unplugged, the handle fails where it was opened.
    bus.detach (busPort);
    EXPECT_EQ (one.readReport (h, reply, 64, 5), -1);
    one.close (h);
}
