// One control request from a program to the driver and back: in the same process, and through
// the device daemon's socket (the hand-back of every period takes this path).
#include "device/api/CDeviceConnection.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace plektra;

namespace
{
// The bus is declared before pnp, which holds on to it from construction and is destroyed first.
// The interface is attached once both exist.
struct Driver
{
    usb::SimulatedBus bus;
    driver::PnpManager pnp { bus };
    Driver() { bus.attach (std::make_shared<device::VirtualInterface> (std::make_shared<device::BufferSoundPort>())); }
};

void readBufferSize (benchmark::State& state, std::shared_ptr<device::DeviceIo> io)
{
    CDeviceConnection c (std::move (io));
    if (c.connectDriver() != 1)
    {
        state.SkipWithError ("no device");
        return;
    }
    c.selectDevice (0);
    // One trial read, so that a dead channel is reported instead of timed. After SkipWithError the
    // loop below runs no iterations and control still reaches the close.
    if (c.readBufferSize() == 0)
        state.SkipWithError ("no answer");
    for (auto _ : state)
        benchmark::DoNotOptimize (c.readBufferSize());
    c.closeDriverDevices();
}
} // namespace

static void BM_ControlInProcess (benchmark::State& state)
{
    // Not passed on, but it has to live through the call, since it is the driver the in-process
    // channel reaches.
    Driver d;
    readBufferSize (state, std::make_shared<driver::InProcessDeviceIo>());
}
BENCHMARK (BM_ControlInProcess);

static void BM_ControlThroughDaemon (benchmark::State& state)
{
    Driver d;
    const std::string path = "/tmp/plekdrv-bench-" + std::to_string (::getpid()) + ".sock";
    // Declared after the driver, so it is destroyed before it. It must be started before the
    // client connects to the same path.
    daemon::DeviceDaemon server (path);
    if (! server.start())
    {
        state.SkipWithError ("no socket");
        return;
    }
    readBufferSize (state, std::make_shared<daemon::DaemonDeviceIo> (path));
}
BENCHMARK (BM_ControlThroughDaemon);
