// Interface arrivals and removals pushed to subscribed programs: what they are told, and that a
// program which does not read, or goes, costs the daemon nothing.
#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DaemonHidAccess.h"
#include "device/daemon/DaemonProtocol.h"
#include "device/daemon/DaemonSubscription.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/usb/SimulatedHid.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"
#include "DaemonClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>

using namespace plektra;

namespace
{
struct Subscribed : ::testing::Test
{
    std::shared_ptr<device::VirtualInterface> device = std::make_shared<device::VirtualInterface> (std::make_shared<device::BufferSoundPort>());
    usb::SimulatedBus bus;
    std::unique_ptr<driver::PnpManager> pnp;
    std::unique_ptr<daemon::DeviceDaemon> server;
    std::string path;
    int busPort = -1;

    void SetUp() override
    {
        pnp = std::make_unique<driver::PnpManager> (bus);
        busPort = bus.attach (device);
        path = (test::freshDir ("subscribe") / "plekdrv.sock").string();
        server = std::make_unique<daemon::DeviceDaemon> (path);
        ASSERT_TRUE (server->start()) << server->error();
    }
    void TearDown() override
    {
        server.reset();
        pnp.reset();
    }

    // Reads until `wanted` changes have come (or the time passed).
    static std::vector<daemon::InterfaceChange> changes (daemon::DaemonSubscription& s, std::size_t wanted,
                                                         std::chrono::milliseconds within = std::chrono::seconds (10))
    {
        std::vector<daemon::InterfaceChange> out;
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (out.size() < wanted && std::chrono::steady_clock::now() < deadline)
        {
            pollfd p { s.descriptor(), POLLIN, 0 };
            if (::poll (&p, 1, 50) > 0 && ! s.read (out))
                break;
        }
        return out;
    }
};

TEST_F (Subscribed, PresentThenRemovalAndArrivalOfTheVirtualInterface)
{
    daemon::DaemonSubscription first, second;
    ASSERT_TRUE (first.open (path));
    ASSERT_TRUE (second.open (path, device::interfaceClassGuid));
    for (auto* s : { &first, &second })
    {
        const auto told = changes (*s, 1);
        ASSERT_EQ (told.size(), 1u);
        EXPECT_TRUE (told[0].arrived);
        EXPECT_TRUE (told[0].atSubscribe);
        EXPECT_TRUE (told[0].simulated);
        EXPECT_NE (told[0].link.find (device::interfaceClassGuid), std::string::npos);
    }
    // The older requests go on as before beside a subscription.
    EXPECT_TRUE (test::RawClient (path).listInterfaces());

    bus.detach (busPort);
    busPort = bus.attach (device);
    for (auto* s : { &first, &second })
    {
        const auto told = changes (*s, 2);
        ASSERT_EQ (told.size(), 2u);
        EXPECT_FALSE (told[0].arrived);
        EXPECT_TRUE (told[0].simulated);
        EXPECT_TRUE (told[1].arrived);
        EXPECT_FALSE (told[1].atSubscribe);
        EXPECT_TRUE (told[1].simulated);
        EXPECT_EQ (s->present().size(), 1u);
    }

    // Another class hears nothing of this one.
    daemon::DaemonSubscription other;
    ASSERT_TRUE (other.open (path, "{00000000-0000-0000-0000-000000000000}"));
    bus.detach (busPort);
    EXPECT_EQ (changes (first, 1).size(), 1u);
    EXPECT_TRUE (changes (other, 1, std::chrono::milliseconds (300)).empty());
    EXPECT_TRUE (other.isOpen());
}

// The daemon going away is the removal of what it served; a request on a subscription ends it.
TEST_F (Subscribed, TheDaemonsEndTellsRemovalAndARequestEndsTheSubscription)
{
    daemon::DaemonSubscription s;
    ASSERT_TRUE (s.open (path));
    ASSERT_EQ (changes (s, 1).size(), 1u);

    test::RawClient raw (path);
    raw.request->op = daemon::Op::subscribe;
    ASSERT_TRUE (raw.ask());
    EXPECT_EQ (raw.reply->status, 0u);
    raw.request->op = daemon::Op::interfaces;
    ::send (raw.fd, raw.request.get(), sizeof *raw.request, MSG_NOSIGNAL);
    EXPECT_TRUE (test::waitUntil ([&] { return server->connectionCount() == 1; }, 10)) << "the subscription that was asked more ended";

    server->stop();
    std::vector<daemon::InterfaceChange> told;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (s.read (told) && std::chrono::steady_clock::now() < deadline)
        ::poll (nullptr, 0, 10);
    ASSERT_EQ (told.size(), 1u);
    EXPECT_FALSE (told[0].arrived);
    EXPECT_FALSE (s.isOpen());
    EXPECT_FALSE (s.open (path)) << "nobody answers";
}

// A program that subscribes and never reads: its socket fills, then its queue, and it is dropped;
// the arrivals and removals on the bus go on at their own pace, and a program that closes its
// subscription is gone from the daemon at once.
TEST_F (Subscribed, ASubscriberThatDoesNotReadIsDroppedAndStallsNothing)
{
    test::RawClient stalled (path);
    stalled.request->op = daemon::Op::subscribe;
    ASSERT_TRUE (stalled.ask());
    {
        daemon::DaemonSubscription leaving;
        ASSERT_TRUE (leaving.open (path));
        ASSERT_TRUE (test::waitUntil ([&] { return server->connectionCount() == 2; }, 10));
    }
    EXPECT_TRUE (test::waitUntil ([&] { return server->connectionCount() == 1; }, 10));

    std::chrono::steady_clock::duration slowest {};
    int cycles = 0;
    for (; cycles < 2000 && server->connectionCount() > 0; ++cycles)
    {
        const auto began = std::chrono::steady_clock::now();
        bus.detach (busPort);
        busPort = bus.attach (device);
        slowest = std::max (slowest, std::chrono::steady_clock::now() - began);
    }
    // The program never reads: a daemon that waited for it would have stalled in the cycle that
    // filled its socket, so the drop inside the loop is what shows that nothing waited. How long a
    // cycle took is the machine's business, not this test's.
    EXPECT_LT (cycles, 2000) << "an unplug and plug waited for the program (slowest cycle "
                             << std::chrono::duration_cast<std::chrono::milliseconds> (slowest).count() << " ms)";
    EXPECT_TRUE (test::waitUntil ([&] { return server->connectionCount() == 0; }, 10)) << "dropped after " << cycles << " cycles";

    // What was sent before the drop can still be read, then the connection ends.
    daemon::Notice n;
    int read = 0;
    while (::recv (stalled.fd, &n, sizeof n, MSG_DONTWAIT) == static_cast<ssize_t> (sizeof n))
        ++read;
    EXPECT_GT (read, daemon::maxQueuedNotices);
    EXPECT_EQ (::recv (stalled.fd, &n, sizeof n, MSG_DONTWAIT), 0);

    daemon::DaemonSubscription fresh;
    ASSERT_TRUE (fresh.open (path));
    const auto told = changes (fresh, 1);
    ASSERT_EQ (told.size(), 1u);
    EXPECT_TRUE (told[0].atSubscribe);
}

// A program's driver and HID channels outlive a daemon that ends: once another answers on the
// socket, they reach it, and a handle of the first daemon is refused instead of naming whatever
// the new one handed out under the same number.
TEST_F (Subscribed, ChannelsFollowADaemonThatStartsAgainAndRefuseItsOldHandles)
{
    server->setHid (std::make_shared<usb::SimulatedHid> (bus));
    daemon::DaemonDeviceIo io (path);
    daemon::DaemonHidAccess hid (path);
    const auto links = io.interfaces (device::interfaceClassGuid);
    ASSERT_EQ (links.size(), 1u);
    const auto old = io.open (links[0]);
    ASSERT_NE (old, 0u);
    ASSERT_EQ (hid.devices().size(), 1u);
    const auto oldHid = hid.open (hid.devices()[0]);
    ASSERT_NE (oldHid, 0u);

    server.reset();
    EXPECT_TRUE (io.interfaces (device::interfaceClassGuid).empty()) << "no daemon answers";
    EXPECT_TRUE (hid.devices().empty());
    server = std::make_unique<daemon::DeviceDaemon> (path);
    server->setHid (std::make_shared<usb::SimulatedHid> (bus));
    ASSERT_TRUE (server->start());

    ASSERT_EQ (io.interfaces (device::interfaceClassGuid), links);
    const auto fresh = io.open (links[0]);
    ASSERT_NE (fresh, 0u);
    EXPECT_NE (fresh, old);
    device::CommandBlock block = device::CommandBlock::make (1, 1);
    std::uint32_t information = 0;
    EXPECT_EQ (io.control (old, device::controlCode, block.bytes, 128, 128, &information), 0xC0000008u);
    block = device::CommandBlock::make (1, 1);
    EXPECT_EQ (io.control (fresh, device::controlCode, block.bytes, 128, 128, &information), 0u);
    io.close (old);
    block = device::CommandBlock::make (1, 1);
    EXPECT_EQ (io.control (fresh, device::controlCode, block.bytes, 128, 128, &information), 0u) << "the old handle's close closed nothing";

    ASSERT_EQ (hid.devices().size(), 1u);
    const auto freshHid = hid.open (hid.devices()[0]);
    ASSERT_NE (freshHid, 0u);
    device::HidAccess::Attributes a;
    EXPECT_FALSE (hid.attributes (oldHid, a));
    EXPECT_TRUE (hid.attributes (freshHid, a));
    EXPECT_EQ (a.productId, device::usbProductId);
    io.close (fresh);
    hid.close (freshHid);
}
} // namespace
