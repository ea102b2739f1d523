/*
 * Listens for USB device events through libudev on its own thread and tells the sink when the
 * wanted vendor and product arrive or leave. start builds the context, the monitor and an eventfd,
 * then launches the thread; run waits on both descriptors and has classify judge each device it
 * receives. stop signals the eventfd, joins the thread and then releases everything, and it also
 * cleans up after a start that failed halfway.
 */
#include "common/audio/CPKUdevEventSource.h"

#include <libudev.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

CPKUdevEventSource::CPKUdevEventSource (uint16_t vendorId, uint16_t productId) : vendor (vendorId), productCode (productId) {}

CPKUdevEventSource::~CPKUdevEventSource() { stop(); }

std::optional<bool> CPKUdevEventSource::classify (const char* action, const char* product, uint16_t vendorId,
                                                  uint16_t productId)
{
    if (action == nullptr || product == nullptr)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long v = std::strtoul (product, &end, 16);
    // The first number must have digits and be followed by a slash. "12ab/34/100" gives 0x12ab and
    // 0x34; the part after the second slash is ignored.
    if (end == product || *end != '/')
        return std::nullopt;
    const char* rest = end + 1;
    const unsigned long p = std::strtoul (rest, &end, 16);
    if (end == rest || (*end != '/' && *end != '\0'))
        return std::nullopt;
    if (v != vendorId || p != productId)
        return std::nullopt;
    if (std::strcmp (action, "add") == 0)
        return true;
    if (std::strcmp (action, "remove") == 0)
        return false;
    // Other actions, such as "change" or "bind", say nothing about presence.
    return std::nullopt;
}

bool CPKUdevEventSource::start (Sink s)
{
    stop();
    context = udev_new();
    if (context == nullptr)
        return false;
    monitor = udev_monitor_new_from_netlink (context, "udev");
    wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The null test comes first so that the calls after it get a real monitor. The filter is
    // installed before receiving is enabled, so that unwanted events are not queued.
    if (monitor == nullptr || wakeFd < 0 || udev_monitor_filter_add_match_subsystem_devtype (monitor, "usb", "usb_device") < 0
        || udev_monitor_enable_receiving (monitor) < 0)
    {
        stop();
        return false;
    }
    sink = std::move (s);
    reader = std::thread ([this] { run(); });
    return true;
}

void CPKUdevEventSource::stop()
{
    if (reader.joinable())
    {
        const std::uint64_t one = 1;
        // The count is not read back, so the descriptor stays readable and the thread sees it even
        // if it is busy with a device now.
        [[maybe_unused]] const auto n = ::write (wakeFd, &one, sizeof one);
        // The thread uses the monitor and the eventfd, so it must have ended before they are
        // released. For the same reason stop must not be called from the sink.
        reader.join();
    }
    if (monitor != nullptr)
        udev_monitor_unref (monitor);
    monitor = nullptr;
    if (context != nullptr)
        udev_unref (context);
    context = nullptr;
    if (wakeFd >= 0)
        ::close (wakeFd);
    wakeFd = -1;
    sink = nullptr;
}

void CPKUdevEventSource::run()
{
    pollfd fds[2] = { { udev_monitor_get_fd (monitor), POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
    for (;;)
    {
        // Waits without a time limit; a wait cut short by a signal is simply repeated.
        if (::poll (fds, 2, -1) < 0)
            continue;
        // Tested before the monitor, so a stop takes precedence over device events still waiting.
        if ((fds[1].revents & POLLIN) != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        udev_device* device = udev_monitor_receive_device (monitor);
        if (device == nullptr)
            continue;
        const auto meaning = classify (udev_device_get_action (device), udev_device_get_property_value (device, "PRODUCT"),
                                       vendor, productCode);
        // The action and product strings belong to the device. Its reference can go now because
        // meaning holds no pointer into it.
        udev_device_unref (device);
        if (meaning.has_value() && sink)
            sink (*meaning);
    }
}
