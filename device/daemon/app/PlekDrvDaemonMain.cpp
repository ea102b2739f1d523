// The device daemon: holds the driver for the interfaces on its bus and serves every program.
// Without real hardware support compiled in, it serves the virtual interface on a real-time
// simulated bus, its analog side silent.
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main (int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : plektra::daemon::DeviceDaemon::defaultPath();
    // Every thread started below inherits the blocked signals; main takes them with sigwait.
    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);
    plektra::usb::SimulatedBus bus;
    plektra::driver::PnpManager pnp (bus);
    bus.attach (std::make_shared<plektra::device::VirtualInterface> (std::make_shared<plektra::device::BufferSoundPort>()));
    bus.startRealtime();
    plektra::daemon::DeviceDaemon daemon (path);
    if (! daemon.start())
    {
        std::fprintf (stderr, "plekdrvd: cannot listen on %s\n", path.c_str());
        return 1;
    }
    std::fprintf (stderr, "plekdrvd: serving on %s\n", path.c_str());
    int received = 0;
    sigwait (&stopSignals, &received);
    daemon.stop();
    bus.stopRealtime();
    return 0;
}
