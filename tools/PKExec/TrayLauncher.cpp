/*
 * Reads from a preferences file whether automatic start is on, looks in /proc for a running
 * program, and watches USB for one vendor and product id. The watching runs on a thread that the
 * constructor starts. It scans the devices once, then sleeps until udev reports a change or the
 * destructor writes to an eventfd. What it learns goes into `connected`, followed by a change
 * message.
 */
#include "tools/PKExec/TrayLauncher.h"

#include "device/common/DeviceProtocol.h"
#include "platform/Folders.h"

#include <libudev.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plektra::tools::pkexec
{
namespace
{
// A null parent gives null, so lookups can be nested without a check at each level.
juce::XmlElement* firstChildIgnoringCase (juce::XmlElement* parent, const char* name)
{
    if (parent == nullptr)
        return nullptr;
    for (auto* c : parent->getChildIterator())
        if (c->getTagName().equalsIgnoreCase (name))
            return c;
    return nullptr;
}

bool isTheInterface (udev_device* d)
{
    const char* vendor = udev_device_get_sysattr_value (d, "idVendor");
    const char* product = udev_device_get_sysattr_value (d, "idProduct");
    if (vendor == nullptr || product == nullptr)
        return false;
    // sysfs gives the ids as hexadecimal text without a prefix: "0a12" is 2578.
    return juce::String (vendor).getHexValue32() == device::usbVendorId && juce::String (product).getHexValue32() == device::usbProductId;
}
} // namespace

bool autoStartValueIsOn (const juce::String& value)
{
    // Only the first character after leading blanks counts: " true" is on, "no" is off. Indexing
    // an empty string gives 0, which is off.
    const auto first = value.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

// Automatic start is on unless the file says otherwise: a missing or unparsable file, element or
// attribute all give true.
bool isAutoStartEnabled (const juce::File& preferences)
{
    if (! preferences.existsAsFile())
        return true;
    const auto root = juce::XmlDocument::parse (preferences);
    if (root == nullptr)
        return true;
    auto* settings = firstChildIgnoringCase (firstChildIgnoringCase (root.get(), "Start"), "Settings");
    if (settings == nullptr)
        return true;
    for (int i = 0; i < settings->getNumAttributes(); ++i)
        if (settings->getAttributeName (i).equalsIgnoreCase ("AutoStart"))
            return autoStartValueIsOn (settings->getAttributeValue (i));
    return true;
}

juce::File preferencesFile()
{
    return platform::folders::get (platform::folders::Kind::userApplicationData, true).getChildFile ("Preferences.xml");
}

bool isProgramRunning (const juce::String& name)
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto dir = entry.getFile();
        if (! dir.getFileName().containsOnly ("0123456789"))
            continue;
        // The kernel cuts this name to 15 characters, so a longer `name` never matches. A process
        // that ended since the listing reads as empty.
        if (dir.getChildFile ("comm").loadFileAsString().trimEnd() == name)
            return true;
    }
    return false;
}

// Uses a udev context of its own, so the scan shares nothing with the monitor in run().
bool CPKExecDevice::isInterfacePresent()
{
    auto* context = udev_new();
    if (context == nullptr)
        return false;
    bool found = false;
    if (auto* e = udev_enumerate_new (context))
    {
        udev_enumerate_add_match_subsystem (e, "usb");
        udev_enumerate_add_match_property (e, "DEVTYPE", "usb_device");
        udev_enumerate_scan_devices (e);
        for (auto* item = udev_enumerate_get_list_entry (e); item != nullptr && ! found; item = udev_list_entry_get_next (item))
            if (auto* d = udev_device_new_from_syspath (context, udev_list_entry_get_name (item)))
            {
                found = isTheInterface (d);
                udev_device_unref (d);
            }
        udev_enumerate_unref (e);
    }
    udev_unref (context);
    return found;
}

CPKExecDevice::CPKExecDevice() : juce::Thread ("CPKExecDevice")
{
    // Made before the thread starts, because run() polls it.
    wakeFd = ::eventfd (0, EFD_CLOEXEC);
    startThread();
}

CPKExecDevice::~CPKExecDevice()
{
    signalThreadShouldExit();
    if (wakeFd >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof one);
    }
    // Waits without limit, so the wake-up has to be written first: the poll has no timeout and
    // would not notice the exit flag. The descriptor is closed only once the thread can no longer
    // poll it.
    stopThread (-1);
    if (wakeFd >= 0)
        ::close (wakeFd);
}

void CPKExecDevice::run()
{
    auto* context = udev_new();
    auto* monitor = context != nullptr ? udev_monitor_new_from_netlink (context, "udev") : nullptr;
    if (monitor != nullptr)
    {
        udev_monitor_filter_add_match_subsystem_devtype (monitor, "usb", "usb_device");
        // Listening starts before the first scan, so a device plugged in between them is not
        // missed; it may be announced twice instead.
        udev_monitor_enable_receiving (monitor);
    }
    // Present already at the start counts as an arrival.
    if (isInterfacePresent())
    {
        connected = true;
        sendChangeMessage();
    }
    while (monitor != nullptr && ! threadShouldExit())
    {
        pollfd fds[2] = { { udev_monitor_get_fd (monitor), POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0 && errno != EINTR)
            break;
        if ((fds[1].revents & POLLIN) != 0)
            break;
        // One wake-up can stand for several queued events, so they are read until none is left.
        while (auto* d = udev_monitor_receive_device (monitor))
        {
            const juce::String action (udev_device_get_action (d));
            // A removed device has no attributes left to read: its presence is asked afresh.
            if (action == "add" && isTheInterface (d))
            {
                connected = true;
                sendChangeMessage();
            }
            else if (action == "remove" && connected.load() && ! isInterfacePresent())
            {
                // With two matching devices plugged in, pulling one leaves the scan true and
                // `connected` unchanged. The flag is set before the message so that listeners read
                // the new state.
                connected = false;
                sendChangeMessage();
            }
            udev_device_unref (d);
        }
    }
    if (monitor != nullptr)
        udev_monitor_unref (monitor);
    if (context != nullptr)
        udev_unref (context);
}
} // namespace plektra::tools::pkexec
