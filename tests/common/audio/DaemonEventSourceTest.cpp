// The program's arrival and removal notices through the device daemon's subscription: the daemon
// runs in this process on a simulated bus with the virtual interface.
#include "common/audio/CPKDaemonEventSource.h"
#include "common/audio/CPKDeviceEventSource.h"
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/common/audio/AudioTestUtil.h"
#include "tests/common/audio/HeardDeviceEvents.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Present at the start: not told (the device probes). Unplug and plug: told. The daemon ending:
// a removal; a daemon on the same socket again: an arrival, within the reconnection wait.
TEST (CPKDaemonEventSource, ArrivalsRemovalsAndADaemonThatComesBack)
{
    auto device = std::make_shared<plektra::device::VirtualInterface> (std::make_shared<plektra::device::BufferSoundPort>());
    plektra::usb::SimulatedBus bus;
    plektra::driver::PnpManager pnp (bus);
    int port = bus.attach (device);
    const auto socket = (plektra::test::freshDir ("daemon-events") / "plekdrv.sock").string();
    auto daemon = std::make_unique<plektra::daemon::DeviceDaemon> (socket);
    ASSERT_TRUE (daemon->start());

    audiotest::Heard told;
    CPKDaemonEventSource source (socket, plektra::device::interfaceClassGuid);
    ASSERT_TRUE (source.start ([&told] (bool a) { told (a); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_TRUE (told.seen().empty()) << "what is there at the start is the device's own probe";

    bus.detach (port);
    port = bus.attach (device);
    EXPECT_TRUE (audiotest::waitUntil ([&] { return told.seen().size() == 2; }));
    EXPECT_EQ (told.seen(), (std::vector<bool> { false, true }));

    daemon.reset();
    EXPECT_TRUE (audiotest::waitUntil ([&] { return told.seen().size() == 3; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (600));   // a few reconnection attempts
    daemon = std::make_unique<plektra::daemon::DeviceDaemon> (socket);
    ASSERT_TRUE (daemon->start());
    const auto back = std::chrono::steady_clock::now();
    EXPECT_TRUE (audiotest::waitUntil ([&] { return told.seen().size() == 4; }));
    EXPECT_LT (std::chrono::steady_clock::now() - back, std::chrono::milliseconds (2500));
    EXPECT_EQ (told.seen(), (std::vector<bool> { false, true, false, true }));

    source.stop();
    bus.detach (port);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (told.seen().size(), 4u) << "nothing after stop";
}

// Started while no daemon answers (the program starts one itself): what the daemon serves once it
// answers is an arrival. The program's own source carries the daemon's notices.
TEST (CPKDaemonEventSource, ADaemonThatStartsLaterBringsTheArrival)
{
    auto device = std::make_shared<plektra::device::VirtualInterface> (std::make_shared<plektra::device::BufferSoundPort>());
    plektra::usb::SimulatedBus bus;
    plektra::driver::PnpManager pnp (bus);
    bus.attach (device);
    const auto socket = (plektra::test::freshDir ("daemon-events") / "plekdrv.sock").string();
    ::setenv ("PLEKTRA_DEVICE_SOCKET", socket.c_str(), 1);
    audiotest::Heard told;
    auto source = createDefaultDeviceEventSource();
    ASSERT_TRUE (source->start ([&told] (bool a) { told (a); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_TRUE (told.seen().empty());
    plektra::daemon::DeviceDaemon daemon (socket);
    ASSERT_TRUE (daemon.start());
    EXPECT_TRUE (audiotest::waitUntil ([&] { return told.seen().size() == 1; }));
    EXPECT_EQ (told.seen(), (std::vector<bool> { true }));
    source->stop();
    ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
}
} // namespace
