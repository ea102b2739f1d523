/*
 * Checks that one daemon can serve two client processes together and that it tidies up after
 * clients that end without stopping. The programs report in key=value lines, while the test looks
 * directly at the stream engine and device state, which live in this process. Those change on
 * other threads and a little after a program ends, so the tests poll for them with a deadline
 * instead of reading them once.
 */
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/driver/StreamEngine.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

using namespace plektra;

namespace
{
std::map<std::string, std::string> parse (const std::string& text)
{
    std::map<std::string, std::string> out;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
        if (const auto eq = line.find ('='); eq != std::string::npos)
            out[line.substr (0, eq)] = line.substr (eq + 1);
    return out;
}

// Allows 20 seconds in all and sleeps 2 ms between tries, which leaves the processor to the bus,
// the daemon and the child programs.
bool eventually (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}
} // namespace

// The daemon (in this process, on a real-time bus, with the counting ramp on the inputs) serving
// programs that run as processes of their own: the device API library's probe program (the buffer
// client) and the test ASIO host (the streaming client).
struct DaemonProcesses : ::testing::Test
{
    std::shared_ptr<device::BufferSoundPort> port = std::make_shared<device::BufferSoundPort>();
    usb::SimulatedBus bus;
    std::unique_ptr<driver::PnpManager> pnp;
    std::unique_ptr<daemon::DeviceDaemon> server;
    // Kept as a member because the probe takes the socket as an argument, whereas the host is
    // given none and relies on the environment variable.
    std::string socket;

    void SetUp() override
    {
        // The values run from 1 to 0x7FFFFF before the shift, so the largest sample is 0x7FFFFF00,
        // which still fits a positive 32-bit integer. No frame is zero, which is what lets a
        // period of zeros count as lost data.
        port->setGenerator ([] (std::uint64_t f, int) { return static_cast<std::int32_t> (((f % 0x7FFFFF) + 1) << 8); });
        pnp = std::make_unique<driver::PnpManager> (bus);
        bus.attach (std::make_shared<device::VirtualInterface> (port));
        socket = (test::freshDir ("processes") / "plekdrv.sock").string();
        server = std::make_unique<daemon::DeviceDaemon> (socket);
        ASSERT_TRUE (server->start());
        ::setenv ("PLEKTRA_DEVICE_SOCKET", socket.c_str(), 1);
        bus.startRealtime();
    }
    void TearDown() override
    {
        bus.stopRealtime();
        server.reset();
        pnp.reset();
        ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
    }
    driver::DeviceState& state() { return *pnp->devices().at (0)->deviceState(); }
    driver::StreamEngine& engine() { return *state().engine; }
    // The lock covers the pointer while it is read; the answer is only a snapshot, so callers
    // repeat the question until it settles.
    bool sharedAreaHeld()
    {
        std::lock_guard g (state().mappingLock);
        return state().sharedArea != nullptr;
    }
};

TEST_F (DaemonProcesses, TwoProgramProcessesStreamAtOnce)
{
    std::string probeOutput;
    int probeResult = -1;
    // runProgram returns when the program has ended, so the probe needs a thread of its own to
    // overlap with the host. That thread writes probeOutput and probeResult, which may be read
    // only after the join.
    std::thread one ([&] { probeResult = test::runProgram ({ PLEKTRA_PROBE, socket, "--periods", "1500" }, &probeOutput); });
    // The host is started only once the buffer client is running, so that it joins a stream
    // already in progress.
    ASSERT_TRUE (eventually ([&] { return engine().clientRunning (driver::clientBuffer); }));
    std::string hostOutput;
    const int hostResult = test::runProgram ({ PLEKTRA_ASIOHOST, PLEKTRA_PLKXASIO, "--switches", "300" }, &hostOutput);
    // The first program was still streaming when the second ended.
    const bool overlapped = engine().clientRunning (driver::clientBuffer);
    // The overlap has to be sampled before this join: afterwards the probe has ended and its
    // client would no longer be running.
    one.join();
    ASSERT_EQ (hostResult, 0) << hostOutput;
    ASSERT_EQ (probeResult, 0) << probeOutput;
    EXPECT_TRUE (overlapped);
    auto host = parse (hostOutput), probe = parse (probeOutput);
    EXPECT_GE (std::stoll (host["switches"]), 300);
    // The host's inputs are the first program's outputs, which carry the ramp through.
    EXPECT_GT (std::stoll (host["inputNonZero"]), 0);
    EXPECT_GE (std::stoll (probe["periods"]), 1500);
    EXPECT_EQ (probe["zeroPeriods"], "0");
    // Both left nothing behind.
    EXPECT_TRUE (eventually ([&] { return ! engine().anyChannelRunning() && ! sharedAreaHeld(); }));
}

TEST_F (DaemonProcesses, AProgramThatDiesWhileStreamingLeavesNoClientRunning)
{
    std::string output;
    // The program itself ends with status 0; what is tested is that the driver side then drops the
    // client and its stream event without being asked.
    ASSERT_EQ (test::runProgram ({ PLEKTRA_PROBE, socket, "--periods", "50", "--abandon" }, &output), 0) << output;
    EXPECT_TRUE (eventually ([&] { return ! engine().clientRunning (driver::clientBuffer) && ! engine().hasStreamEvent(); }));
    // The buffer client is already gone at this point, so anything left over after this run
    // belongs to the streaming client.
    ASSERT_EQ (test::runProgram ({ PLEKTRA_ASIOHOST, PLEKTRA_PLKXASIO, "--switches", "50", "--abandon" }, &output), 0) << output;
    EXPECT_TRUE (eventually ([&] { return ! engine().clientRunning (driver::clientStreaming) && ! sharedAreaHeld(); }));
    {
        // The event is read under its own lock, separate from the one that guards the shared area.
        std::lock_guard g (state().eventLock);
        EXPECT_EQ (state().periodEvent, nullptr);
    }
    // The next programs find the interface free.
    EXPECT_EQ (test::runProgram ({ PLEKTRA_PROBE, socket, "--periods", "50" }, &output), 0) << output;
    // A client or mapping left behind by the abandoned runs could show up here as a program that
    // cannot start or finish.
    EXPECT_EQ (test::runProgram ({ PLEKTRA_ASIOHOST, PLEKTRA_PLKXASIO, "--switches", "50" }, &output), 0) << output;
}
