// InitPlek: prepares the interface whenever it arrives or its sample rate changes. No window, no
// options; runs from login (initplek.service) until SIGTERM, which sends the interface its zero
// command and withdraws the re-initialisation event from the driver. Exit status 0 on every path.
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DaemonHidAccess.h"
#include "device/daemon/DaemonSubscription.h"
#include "device/daemon/DeviceDaemon.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"
#include "tools/InitPlek/DeviceInitialiser.h"

#include <libudev.h>

#include <algorithm>
#include <csignal>
#include <vector>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace
{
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
    plektra::platform::SingleInstance single (plektra::platform::defaultInstanceSocketPath ("initplek"));
    if (single.handOverOrListen ({}, [] (const std::string&) {}))
        return 0; // one runs already: it alone talks to the interface

    const int signalFd = signalfd (-1, &signals, SFD_CLOEXEC);

    // One daemon connection for the driver, one for the HID calls, one for its notices; all three
    // are made afresh when the daemon comes back after it ended.
    const auto socket = plektra::daemon::DeviceDaemon::defaultPath();
    using DeviceIoPtr = std::shared_ptr<plektra::device::DeviceIo>;
    using HidPtr = std::shared_ptr<plektra::device::HidAccess>;
    auto channels = [&socket]() -> std::pair<DeviceIoPtr, HidPtr> {
        auto io = std::make_shared<plektra::daemon::DaemonDeviceIo> (socket);
        auto hid = std::make_shared<plektra::daemon::DaemonHidAccess> (socket);
        return { io->isConnected() ? io : nullptr, hid->isConnected() ? hid : nullptr };
    };
    // Subscribed before the start's own look: an interface that comes meanwhile is not missed.
    plektra::daemon::DaemonSubscription notices;
    notices.open (socket);
    bool firstSubscription = notices.isOpen();
    auto [io, hid] = channels();
    plektra::tools::initplek::DeviceInitialiser initialiser (io, hid);
    UdevMonitor udev;
    initialiser.start();

    // While no daemon answers, one is looked for again now and then (the daemon tells of its
    // interfaces once subscribed: this is the loop's only timed wait).
    plektra::daemon::ReconnectWait reconnect;
    if (! notices.isOpen())
        reconnect.failed();
    std::vector<plektra::daemon::InterfaceChange> changes;
    for (;;)
    {
        pollfd fds[3] = { { signalFd, POLLIN, 0 }, { udev.fd(), POLLIN, 0 }, { notices.descriptor(), POLLIN, 0 } };
        const int n = ::poll (fds, 3, notices.isOpen() ? -1 : reconnect.msToNextLook());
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
        changes.clear();
        if (! notices.isOpen())
        {
            if (! reconnect.due())
                continue;
            if (! notices.open (socket))
            {
                reconnect.failed();
                continue;
            }
            reconnect.succeeded();
            firstSubscription = false;
            auto [newIo, newHid] = channels();
            initialiser.setChannels (newIo, newHid);
        }
        else if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && ! notices.read (changes))
        {
            // The daemon ended: what it served is gone, and so are the channels to it.
            firstSubscription = false;
            for (const auto& c : changes)
                if (! c.arrived)
                    initialiser.interfaceRemoved();
            initialiser.setChannels (nullptr, nullptr);
            reconnect.failed();
            continue;
        }
        for (const auto& c : changes)
        {
            if (! c.arrived)
                initialiser.interfaceRemoved();
            // What was there at the start was prepared by the start itself.
            else if (! (c.atSubscribe && firstSubscription))
            {
                // The virtual interface's HID function comes with it, and has no hidraw node
                // whose arrival would be told.
                if (c.simulated)
                    initialiser.hidArrived();
                initialiser.interfaceArrived();
            }
        }
    }
    initialiser.stop();
    return 0;
}
