#include "device/common/DeviceProtocol.h"
#include "device/driver/PnpManager.h"
#include "device/usb/LibusbBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/DaemonBus.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/device/usb/FakeLibusb.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using plektra::device::BufferSoundPort;
using plektra::device::DaemonBus;
using plektra::device::VirtualInterface;
using plektra::test::waitUntil;

namespace
{
// The daemon's bus with libusb answered by the fake, a real interface behind it that may or may
// not be plugged in, and the log of the daemon's choices.
struct DaemonBusChoice : ::testing::Test
{
    FakeLibusb fake;
    std::shared_ptr<VirtualInterface> real = std::make_shared<VirtualInterface> (std::make_shared<BufferSoundPort>());
    std::mutex lock;
    std::vector<std::string> said;

    void SetUp() override { fake.setFunction (real); }
    DaemonBus::Log log()
    {
        return [this] (const std::string& m) {
            std::lock_guard g (lock);
            said.push_back (m);
        };
    }
    std::string lastSaid()
    {
        std::lock_guard g (lock);
        return said.empty() ? std::string() : said.back();
    }
};
} // namespace

TEST_F (DaemonBusChoice, APluggedInInterfaceIsServedInsteadOfTheVirtualOne)
{
    fake.setPresent (true);
    DaemonBus bus (std::make_shared<BufferSoundPort>(), &fake.api(), false, log());
    plektra::driver::PnpManager pnp (bus);
    EXPECT_FALSE (bus.servesVirtual());
    ASSERT_EQ (pnp.devices().size(), 1u);
    EXPECT_EQ (fake.opens.load(), 1);
    EXPECT_TRUE (bus.simulated().functions().empty());
    EXPECT_EQ (lastSaid(), "serving the real interface");
}

TEST_F (DaemonBusChoice, WithoutOneTheVirtualInterfaceServesUntilARealOneIsPluggedIn)
{
    fake.setPresent (false);
    DaemonBus bus (std::make_shared<BufferSoundPort>(), &fake.api(), false, log());
    plektra::driver::PnpManager pnp (bus);
    EXPECT_TRUE (bus.servesVirtual());
    EXPECT_EQ (pnp.devices().size(), 1u);
    EXPECT_EQ (lastSaid(), "no real interface is plugged in: serving the virtual interface");
    // The virtual interface's HID function is what a program finds.
    EXPECT_EQ (bus.hid()->devices().size(), 1u);

    // Plugged in: the real interface takes the virtual one's place, through the hot-plug callback.
    fake.plug();
    fake.waitDelivered();
    ASSERT_TRUE (waitUntil ([&] { return fake.opens.load() == 1 && pnp.devices().size() == 1 && ! bus.servesVirtual(); }));
    EXPECT_TRUE (bus.simulated().functions().empty());
    EXPECT_EQ (lastSaid(), "a real interface was plugged in: serving it instead of the virtual interface");

    // Unplugged: the virtual interface comes back.
    fake.unplug();
    fake.waitDelivered();
    // The real interface's handle is closed once the bus lets go of it.
    ASSERT_TRUE (waitUntil ([&] { return bus.servesVirtual() && pnp.devices().size() == 1 && fake.closes.load() == 1; }));
    EXPECT_EQ (lastSaid(), "the real interface was unplugged: serving the virtual interface");
}

TEST_F (DaemonBusChoice, TheVirtualInterfaceOnRequestOrWhenLibusbCannotBeSetUp)
{
    struct Case
    {
        const char* name;
        bool virtualOnly, initFails;
        int inits;
        const char* said;
    };
    const Case cases[] = {
        { "asked for", true, false, 0, "serving the virtual interface, as asked" },
        { "no USB support", false, true, 1, "serving the virtual interface" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fake.inits = 0;
        fake.setPresent (true);
        fake.setInitFails (c.initFails);
        {
            DaemonBus bus (std::make_shared<BufferSoundPort>(), &fake.api(), c.virtualOnly, log());
            plektra::driver::PnpManager pnp (bus);
            EXPECT_TRUE (bus.servesVirtual());
            EXPECT_EQ (pnp.devices().size(), 1u);
            EXPECT_EQ (bus.simulated().functions().size(), 1u);
        }
        EXPECT_EQ (fake.inits.load(), c.inits);
        EXPECT_EQ (fake.opens.load(), 0);
        EXPECT_EQ (lastSaid(), c.said);
    }
}
