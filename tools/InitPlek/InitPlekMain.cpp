// InitPlek: prepares the interface whenever it arrives or its sample rate changes. No window, no
// options; runs from login (initplek.service) until SIGTERM, which sends the interface its zero
// command and withdraws the re-initialisation event from the driver. Exit status 0 on every path.
#include "device/daemon/DaemonDeviceIo.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"
#include "tools/InitPlek/DeviceInitialiser.h"

#include <libudev.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace
{
// The daemon announces no arrivals of its own: its interface list is asked again after each USB
// event and, for an interface it starts serving by itself, every few seconds.
constexpr int interfaceCheckMs = 3000;

struct UdevMonitor
{
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;

    UdevMonitor()
    {
        context = udev_new();
        if (context == nullptr)
            return;
        monitor = udev_monitor_new_from_netlink (context, "udev");
        if (monitor == nullptr)
            return;
        udev_monitor_filter_add_match_subsystem_devtype (monitor, "hidraw", nullptr);
        udev_monitor_filter_add_match_subsystem_devtype (monitor, "usb", "usb_device");
        if (udev_monitor_enable_receiving (monitor) < 0)
        {
            udev_monitor_unref (monitor);
            monitor = nullptr;
        }
    }
    ~UdevMonitor()
    {
        if (monitor != nullptr)
            udev_monitor_unref (monitor);
        if (context != nullptr)
            udev_unref (context);
    }
    int fd() const { return monitor != nullptr ? udev_monitor_get_fd (monitor) : -1; }
};
} // namespace

int main()
{
    // Blocked first: a stop that comes while the program starts is kept for the loop to read.
    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGTERM);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGHUP);
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);
    const auto runtime = plektra::platform::folders::get (plektra::platform::folders::Kind::runtime, true);
    plektra::platform::SingleInstance single (runtime.getChildFile ("initplek.sock").getFullPathName().toStdString());
    if (single.handOverOrListen ({}, [] (const std::string&) {}))
        return 0; // one runs already: it alone talks to the interface

    const int signalFd = signalfd (-1, &signals, SFD_CLOEXEC);

    plektra::daemon::DaemonDeviceIo::useDaemon();
    plektra::tools::initplek::DeviceInitialiser initialiser (plektra::device::DeviceIo::current(), plektra::device::HidAccess::current());
    UdevMonitor udev;
    initialiser.start();

    for (;;)
    {
        pollfd fds[2] = { { signalFd, POLLIN, 0 }, { udev.fd(), POLLIN, 0 } };
        const int n = ::poll (fds, 2, interfaceCheckMs);
        if (n < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & POLLIN)
        {
            bool hidAdded = false;
            while (auto* d = udev_monitor_receive_device (udev.monitor))
            {
                const char* action = udev_device_get_action (d);
                const char* subsystem = udev_device_get_subsystem (d);
                hidAdded |= action != nullptr && subsystem != nullptr && std::strcmp (action, "add") == 0 && std::strcmp (subsystem, "hidraw") == 0;
                udev_device_unref (d);
            }
            if (hidAdded)
                initialiser.hidArrived();
        }
        initialiser.driverInterfacesChanged();
    }
    initialiser.stop();
    return 0;
}
