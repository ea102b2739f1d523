#pragma once

#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace plektra
{
// The driver in a daemon, on a real-time bus, with a ramp on the interface's inputs. A test that
// plays the bus clock itself (advance, drainPosted) clears `realtimeClock` in its constructor.
struct DaemonFixture : ::testing::Test
{
    bool realtimeClock = true;
    std::shared_ptr<device::BufferSoundPort> port = std::make_shared<device::BufferSoundPort>();
    usb::SimulatedBus bus;
    std::unique_ptr<driver::PnpManager> pnp;
    std::unique_ptr<daemon::DeviceDaemon> server;
    std::string path;

    void SetUp() override
    {
        port->setGenerator ([] (std::uint64_t f, int) { return static_cast<std::int32_t> (((f % 1000) + 1) << 8); });
        pnp = std::make_unique<driver::PnpManager> (bus);
        bus.attach (std::make_shared<device::VirtualInterface> (port));
        path = (plektra::test::freshDir ("daemon") / "plekdrv.sock").string();
        server = std::make_unique<daemon::DeviceDaemon> (path);
        // Without the real-time clock the test calls drainPosted where the clock would.
        server->setDrainedByClock (! realtimeClock);
        ASSERT_TRUE (server->start());
        if (realtimeClock)
            bus.startRealtime();
    }
    void TearDown() override
    {
        bus.stopRealtime();
        server.reset();
        pnp.reset();
        device::DeviceIo::setCurrent (nullptr);
    }
};
} // namespace plektra
