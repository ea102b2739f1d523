/*
 * Tests the path from a pedal or foot switch move on the virtual interface, through the daemon, to
 * the callbacks of an AudioQSR or to a raw HID handle. The DaemonHid tests run the daemon inside
 * the test process on a simulated bus and move the interface object directly. The VirtualControl
 * tests start plekdrvd as a process of its own and move its interface with further runs of the
 * program. Callbacks append to a Reports, and the tests poll its newest entry until the expected
 * value arrives. Factories, current instances and the socket variable are process-wide, so
 * whatever a test sets it also clears.
 */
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
#include "tests/device/daemon/DaemonClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plektra;
using plektra::test::waitUntil;

namespace
{
// Values in order of arrival, one list per callback. The callbacks append while the test thread
// polls, so both sides take the lock.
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
// Call this before openDevice, so that the first state reported after opening is recorded too. The
// AudioQSR keeps a plain pointer to r, so r has to outlive it; the tests declare r first for that
// reason.
void listen (AudioQSR& qsr, Reports& r)
{
    qsr.setUserCallbackFootSwitch (onSwitch);
    qsr.setUserDataFootSwitch (&r);
    qsr.setUserCallbackPadalExpression (onPedal);
    qsr.setUserDataPadalExpression (&r);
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
    // Kept from attach so that a test can unplug the interface again.
    int busPort = 0;

    void SetUp() override
    {
        pnp = std::make_unique<driver::PnpManager> (bus);
        busPort = bus.attach (pedalBoard);
        path = (test::freshDir ("daemonhid") / "plekdrv.sock").string();
        ::setenv ("PLEKTRA_DEVICE_SOCKET", path.c_str(), 1);
        // The HID side is handed over before start, so the daemon has it from its first client on.
        server = std::make_unique<daemon::DeviceDaemon> (path);
        server->setHid (std::make_shared<usb::SimulatedHid> (bus));
        ASSERT_TRUE (server->start());
        bus.startRealtime();
    }
    void TearDown() override
    {
        // Factories and current instances go first, so no client object stays in use once the
        // daemon is gone. Then the clock stops before the server and the driver go, in the reverse
        // of the order SetUp made them.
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
    listen (qsr, r);
    // Set before the device is opened: 200 has to arrive as the state found on opening, not as a
    // later move.
    pedalBoard->setPedal (200);
    ASSERT_EQ (qsr.openDevice (nullptr), 0);
    // Compares the newest value alone, so repeated or earlier reports do no harm. The list is
    // passed by reference and read under the lock.
    auto seen = [&r] (std::vector<int>& v, int value) {
        return waitUntil ([&] {
            std::lock_guard g (r.lock);
            return ! v.empty() && v.back() == value;
        });
    };
    EXPECT_TRUE (seen (r.pedals, 200));
    pedalBoard->setFootSwitches (1);
    // Switch mask 1 arrives shifted up by eight bits: 1 << 8 = 0x0100.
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
    // A handle of 0 means that the open failed.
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
    // A read with nothing waiting gives 0, as above, so -1 tells a refused handle from a mere
    // timeout.
    EXPECT_EQ (other.readReport (h, reply, 64, 5), -1);
    EXPECT_FALSE (other.caps (h, caps));
    // Unplugged, the handle fails where it was opened.
    bus.detach (busPort);
    // Again -1 and not 0: a caller can tell an unplugged device from one that is silent.
    EXPECT_EQ (one.readReport (h, reply, 64, 5), -1);
    one.close (h);
}

namespace
{
// The caller passes a list belonging to r; it is read under r's lock, and an empty list matches no
// value.
bool last (Reports& r, const std::vector<int>& which, int value)
{
    std::lock_guard g (r.lock);
    return ! which.empty() && which.back() == value;
}

// Runs plekdrvd once with a --control pair for each move and returns its exit code. The tests
// below expect 0 for moves carried out, 1 when no daemon answers and 2 for a malformed move. If
// the run does not end in time the result is -1 and `said` keeps its old text.
int control (const std::string& socket, const std::vector<std::string>& moves, std::string* said = nullptr)
{
    std::vector<std::string> argv { PLEKTRA_PLEKDRVD, socket };
    for (const auto& m : moves)
    {
        argv.push_back ("--control");
        argv.push_back (m);
    }
    test::ChildProcess c (argv);
    if (! c.waitForEnd())
        return -1;
    if (said != nullptr)
        *said = c.err();
    return c.exitCode();
}
} // namespace


// `plekdrvd --control` moves the virtual interface of the daemon that runs; a program hears it
// through the interface's HID state reports, as it would hear a foot on the real pedal board.
TEST (VirtualControl, PedalAndFootSwitchMovesReachAProgramThroughTheInterfacesReports)
{
    const auto socket = (test::freshDir ("control") / "plekdrv.sock").string();
    test::DaemonProcess daemon (socket);
    ASSERT_GT (daemon.pid, 0);
    ::setenv ("PLEKTRA_DEVICE_SOCKET", socket.c_str(), 1);
    device::DeviceIo::setCurrent (nullptr);
    device::HidAccess::setCurrent (nullptr);
    daemon::DaemonDeviceIo::useDaemon();
    Reports r;
    {
        // This block ends the AudioQSR before the factories and current instances are cleared
        // below, while r lives on outside it.
        AudioQSR qsr;
        listen (qsr, r);
        ASSERT_EQ (qsr.openDevice (nullptr), 0) << daemon.err();
        // Waits for the resting state first, so the moves start from a known pedal value.
        EXPECT_TRUE (test::waitUntil ([&] { return last (r, r.pedals, 0); }));
        // Heel to toe and part way; the interface reports the pedal as one byte.
        const std::pair<const char*, int> pedal[] = { { "pedal=1023", 255 }, { "pedal=512", 128 }, { "pedal=100", 25 }, { "pedal=0", 0 } };
        // Neighbouring expected values differ, so a report left from the step before cannot
        // satisfy the wait. 512 gives 512 * 255 / 1023 = 127.6, which arrives rounded as 128.
        for (const auto& [move, byte] : pedal)
        {
            SCOPED_TRACE (move);
            EXPECT_EQ (control (socket, { move }), 0) << daemon.err();
            EXPECT_TRUE (test::waitUntil ([&] { return last (r, r.pedals, byte); })) << daemon.err();
        }
        // The switch byte comes in bits 8 to 15: switch 1 is bit 0, switch 2 bit 1. The switches
        // latch: each press flips its switch's bit once, as the interface reports a press.
        const std::pair<const char*, int> switches[] = {
            { "switch1=press", 0x0100 }, { "switch2=press", 0x0300 }, { "switch1=press", 0x0200 }, { "switch2=press", 0 } };
        // The switch byte goes 0, 1, 3, 2, 0: the third press clears bit 0 and leaves bit 1 set.
        // Both switches end up off, which the combined call below builds on.
        for (const auto& [move, value] : switches)
        {
            SCOPED_TRACE (move);
            EXPECT_EQ (control (socket, { move }), 0) << daemon.err();
            EXPECT_TRUE (test::waitUntil ([&] { return last (r, r.switches, value); })) << daemon.err();
        }
        // Several moves in one call, in order.
        EXPECT_EQ (control (socket, { "pedal=700", "switch2=press" }), 0);
        // 700 * 255 / 1023 = 174.5, just under the half, so 174; a plain division by four would
        // give 175. Switch 2 was off, so one press sets bit 1 of the switch byte, 0x0200.
        EXPECT_TRUE (test::waitUntil ([&] { return last (r, r.pedals, 174) && last (r, r.switches, 0x0200); }));
        qsr.closeDevice();
    }
    device::DeviceIo::setFactory (nullptr);
    device::HidAccess::setFactory (nullptr);
    device::DeviceIo::setCurrent (nullptr);
    device::HidAccess::setCurrent (nullptr);
    ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
}

TEST (VirtualControl, AMoveOutOfRangeOrWithNoDaemonIsRefusedWithAReason)
{
    const auto socket = (test::freshDir ("control-bad") / "plekdrv.sock").string();
    std::string said;
    // The move itself is valid and the daemon is not started until below, so exit code 1 stands
    // for the missing daemon alone.
    EXPECT_EQ (control (socket, { "pedal=0" }, &said), 1);
    EXPECT_NE (said.find ("no daemon of this user answers"), std::string::npos) << said;
    test::DaemonProcess daemon (socket);
    for (const char* bad : { "pedal=1024", "pedal=-1", "pedal=", "switch1=pressed", "switch3=press", "wah=1", "switch1=down", "switch2=up" })
    {
        SCOPED_TRACE (bad);
        EXPECT_EQ (control (socket, { bad }, &said), 2);
        EXPECT_NE (said.find ("--control"), std::string::npos) << said;
    }
    // A foot does not hold a latching switch down: the refusal says why.
    EXPECT_EQ (control (socket, { "switch1=down" }, &said), 2);
    EXPECT_NE (said.find ("latch"), std::string::npos) << said;
    // A value out of range that reaches the daemon anyway is refused there.
    test::RawClient raw (socket);
    *raw.request = daemon::Request {};
    raw.request->op = daemon::Op::virtualControl;
    raw.request->code = static_cast<std::uint32_t> (daemon::VirtualControl::pedal);
    // For a virtual control the handle field carries the value. 5000 lies far above 1023, the
    // highest position accepted, and the raw client skips the check that --control makes on its
    // argument.
    raw.request->handle = 5000;
    // The refusal has to come as a reply with a nonzero status; a dropped connection would fail
    // here.
    ASSERT_TRUE (raw.ask());
    EXPECT_NE (raw.reply->status, 0u);
    // A switch takes one press and nothing else.
    for (std::uint64_t handle : { 0u, 2u })
    {
        *raw.request = daemon::Request {};
        raw.request->op = daemon::Op::virtualControl;
        raw.request->code = static_cast<std::uint32_t> (daemon::VirtualControl::switch1);
        raw.request->handle = handle;
        ASSERT_TRUE (raw.ask());
        EXPECT_NE (raw.reply->status, 0u) << handle;
    }
    // And --help names the control.
    test::ChildProcess help ({ PLEKTRA_PLEKDRVD, "--help" });
    ASSERT_TRUE (help.waitForEnd());
    EXPECT_NE (help.out().find ("--control MOVE"), std::string::npos) << help.out();
    EXPECT_NE (help.out().find ("switch1=press"), std::string::npos);
    EXPECT_NE (help.out().find ("a press flips the switch's bit once"), std::string::npos) << help.out();
    // The help must not offer a held switch, since switch1=down is refused above.
    EXPECT_EQ (help.out().find ("=down"), std::string::npos) << help.out();
}
