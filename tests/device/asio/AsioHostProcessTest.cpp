/*
 * Tests the driver library from the outside: a host program is run with the library's path, and
 * its key=value report is checked against the driver state and the port held in this process.
 * SetUp builds port, bus, manager and daemon, publishes the socket in the environment and starts
 * the bus clock last; TearDown begins by stopping that clock. One test streams, the other points
 * the library at a socket that nobody serves.
 */
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

using namespace plektra;

namespace
{
// Cuts at the first '=', so "a=b=c" gives a the value "b=c". Lines without one are ignored, and a
// repeated key keeps its last value.
std::map<std::string, std::string> keyValues (const std::string& text)
{
    std::map<std::string, std::string> out;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
        if (const auto eq = line.find ('='); eq != std::string::npos)
            out[line.substr (0, eq)] = line.substr (eq + 1);
    return out;
}
} // namespace

// A separate host program loads the driver library, which reaches the interface through the
// device daemon (here in the test process, on a real-time bus).
struct AsioHostProcess : ::testing::Test
{
    std::shared_ptr<device::BufferSoundPort> port = std::make_shared<device::BufferSoundPort>();
    usb::SimulatedBus bus;
    std::unique_ptr<driver::PnpManager> pnp;
    std::unique_ptr<daemon::DeviceDaemon> server;

    void SetUp() override
    {
        // Frame 0 gives 1 << 8 = 256, frame 999 gives 256000 and frame 1000 starts again at 256.
        // The + 1 keeps zero out of the ramp, so silence cannot be mistaken for it.
        port->setGenerator ([] (std::uint64_t f, int) { return static_cast<std::int32_t> (((f % 1000) + 1) << 8); });
        port->keepOutput (true);
        pnp = std::make_unique<driver::PnpManager> (bus);
        bus.attach (std::make_shared<device::VirtualInterface> (port));
        const auto path = (test::freshDir ("asio") / "plekdrv.sock").string();
        server = std::make_unique<daemon::DeviceDaemon> (path);
        ASSERT_TRUE (server->start());
        ::setenv ("PLEKTRA_DEVICE_SOCKET", path.c_str(), 1);
        bus.startRealtime();
    }
    void TearDown() override
    {
        bus.stopRealtime();
        server.reset();
        pnp.reset();
        ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
    }
    std::string host() const { return PLEKTRA_ASIOHOST; }
    std::string library() const { return PLEKTRA_PLKXASIO; }
};

TEST_F (AsioHostProcess, AHostProgramStreamsThroughTheDriverLibrary)
{
    std::string output;
    const int rc = test::runProgram ({ host(), library(), "--switches", "150", "--ramp", "--out-ready" }, &output);
    ASSERT_EQ (rc, 0) << output;
    auto v = keyValues (output);
    EXPECT_EQ (v["driver"], "Plektra");
    EXPECT_EQ (v["inputs"], "2");
    EXPECT_EQ (v["outputs"], "2");
    // The host's figure is compared with the driver's own status, so the buffer size has to
    // survive the trip between the processes.
    EXPECT_EQ (v["buffer"], std::to_string (pnp->devices().at (0)->deviceState()->status()->bufferSize));
    EXPECT_GE (std::stoll (v["switches"]), 150);
    EXPECT_EQ (v["halfErrors"], "0");
    EXPECT_EQ (v["timeInfoCalls"], v["switches"]);
    EXPECT_GT (std::stoll (v["inputNonZero"]), 0);
    EXPECT_EQ (v["unload"], "1");
    // The host's ramp reached the interface's outputs.
    const auto played = port->output (0);
    int rampSamples = 0;
    // Counts steps of exactly 256: the samples 0, 256, 512 add two, while silence or a jump of
    // another size adds none.
    for (std::size_t i = 1; i < played.size(); ++i)
        if (played[i] != 0 && played[i] - played[i - 1] == 256)
            ++rampSamples;
    EXPECT_GT (rampSamples, 1000);
}

TEST_F (AsioHostProcess, WithoutTheDaemonTheDriverSaysItCannotOpen)
{
    ::setenv ("PLEKTRA_DEVICE_SOCKET", (test::freshDir ("none") / "absent.sock").c_str(), 1);
    // The fixture's daemon still runs at its own path; the host fails because the environment now
    // names a socket that does not exist.
    std::string output;
    EXPECT_NE (test::runProgram ({ host(), library(), "--switches", "10" }, &output), 0);
    auto v = keyValues (output);
    EXPECT_EQ (v["message"], "PlektraASIO Open Fails");
    EXPECT_EQ (v["error"], "init");
}
