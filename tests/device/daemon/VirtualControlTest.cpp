/*
 * Moves the virtual interface's pedal and foot switches from a second process and checks what
 * reaches an AudioQSR opened in this one. The daemon runs as a child; control() starts the same
 * executable again with `--control` arguments, and the reports come back through the callbacks
 * into a Reports, which the test polls for the expected newest value. Refusals are checked by exit
 * code and stderr, and once by a raw request on the socket.
 */
#include "device/api/AudioQSR.h"
#include "device/common/HidAccess.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "tests/device/daemon/DaemonClient.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace plektra;

namespace
{
// The lock is needed because the test polls last() while a callback may be appending.
struct Reports
{
    std::mutex lock;
    std::vector<int> switches, pedals;
    // `which` picks the list. An empty list gives false, so a wait cannot succeed before the first
    // report has come.
    bool last (std::vector<int> Reports::* which, int value)
    {
        std::lock_guard g (lock);
        return ! (this->*which).empty() && (this->*which).back() == value;
    }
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

// Returns the child's exit code, or -1 if it did not end in time, and then `said` is left
// untouched. Each move gets its own `--control` flag, in the order given.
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
    // Declared outside the block so that it outlives qsr, which is handed a pointer to it.
    Reports r;
    {
        AudioQSR qsr;
        qsr.setUserCallbackFootSwitch (onSwitch);
        qsr.setUserDataFootSwitch (&r);
        qsr.setUserCallbackPadalExpression (onPedal);
        qsr.setUserDataPadalExpression (&r);
        ASSERT_EQ (qsr.openDevice (nullptr), 0) << daemon.err();
        EXPECT_TRUE (test::waitUntil ([&] { return r.last (&Reports::pedals, 0); }));
        // Heel to toe and part way; the interface reports the pedal as one byte.
        const std::pair<const char*, int> pedal[] = { { "pedal=1023", 255 }, { "pedal=512", 128 }, { "pedal=100", 25 }, { "pedal=0", 0 } };
        // The bytes are the move times 255 / 1023, rounded: 512 gives 127.6, so 128, and 100 gives
        // 24.9, so 25.
        for (const auto& [move, byte] : pedal)
        {
            SCOPED_TRACE (move);
            EXPECT_EQ (control (socket, { move }), 0) << daemon.err();
            EXPECT_TRUE (test::waitUntil ([&] { return r.last (&Reports::pedals, byte); })) << daemon.err();
        }
        // The switch byte comes in bits 8 to 15: switch 1 is bit 0, switch 2 bit 1.
        const std::pair<const char*, int> switches[] = {
            { "switch1=down", 0x0100 }, { "switch2=down", 0x0300 }, { "switch1=up", 0x0200 }, { "switch2=up", 0 } };
        // Every move is a new process, yet the bits add up, so the state lives on the daemon's
        // side: releasing switch 1 from 0x0300 leaves 0x0200.
        for (const auto& [move, value] : switches)
        {
            SCOPED_TRACE (move);
            EXPECT_EQ (control (socket, { move }), 0) << daemon.err();
            EXPECT_TRUE (test::waitUntil ([&] { return r.last (&Reports::switches, value); })) << daemon.err();
        }
        // Several moves in one call, in order.
        EXPECT_EQ (control (socket, { "pedal=700", "switch2=down" }), 0);
        // 700 * 255 / 1023 is 174.49, so 174; dividing by four would give 175.
        EXPECT_TRUE (test::waitUntil ([&] { return r.last (&Reports::pedals, 174) && r.last (&Reports::switches, 0x0200); }));
        qsr.closeDevice();
    }
    // These settings are process-wide and would otherwise carry over into later tests.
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
    // The move itself is valid and no daemon has been started yet, so exit code 1 can only come
    // from the missing daemon; malformed moves below give 2.
    EXPECT_EQ (control (socket, { "pedal=0" }, &said), 1);
    EXPECT_NE (said.find ("no daemon of this user answers"), std::string::npos) << said;
    test::DaemonProcess daemon (socket);
    for (const char* bad : { "pedal=1024", "pedal=-1", "pedal=", "switch1=pressed", "switch3=down", "wah=1" })
    {
        SCOPED_TRACE (bad);
        EXPECT_EQ (control (socket, { bad }, &said), 2);
        EXPECT_NE (said.find ("--control"), std::string::npos) << said;
    }
    // A value out of range that reaches the daemon anyway is refused there.
    test::RawClient raw (socket);
    *raw.request = daemon::Request {};
    raw.request->op = daemon::Op::virtualControl;
    raw.request->code = static_cast<std::uint32_t> (daemon::VirtualControl::pedal);
    // The pedal position travels in `handle`; 1023 is the highest that the command line accepts.
    raw.request->handle = 5000;
    // ask() succeeds even for a refused request; the refusal is in the reply's status.
    ASSERT_TRUE (raw.ask());
    EXPECT_NE (raw.reply->status, 0u);
    // And --help names the control.
    test::ChildProcess help ({ PLEKTRA_PLEKDRVD, "--help" });
    ASSERT_TRUE (help.waitForEnd());
    EXPECT_NE (help.out().find ("--control MOVE"), std::string::npos) << help.out();
    EXPECT_NE (help.out().find ("switch1=down|up"), std::string::npos);
}
