#include "device/setup/SystemAccess.h"

#include "platform/KeyStore.h"
#include "platform/Processes.h"

#include <cstdio>
#include <cstdlib>
#include <libudev.h>
#include <unistd.h>

namespace plektra::setup
{
namespace
{
std::vector<std::string> udevHardwareIds()
{
    std::vector<std::string> ids;
    auto* udev = udev_new();
    if (udev == nullptr)
        return ids;
    auto* e = udev_enumerate_new (udev);
    udev_enumerate_add_match_subsystem (e, "usb");
    udev_enumerate_add_match_property (e, "DEVTYPE", "usb_device");
    udev_enumerate_scan_devices (e);
    for (auto* entry = udev_enumerate_get_list_entry (e); entry != nullptr; entry = udev_list_entry_get_next (entry))
    {
        auto* dev = udev_device_new_from_syspath (udev, udev_list_entry_get_name (entry));
        if (dev == nullptr)
            continue;
        const char* vid = udev_device_get_sysattr_value (dev, "idVendor");
        const char* pid = udev_device_get_sysattr_value (dev, "idProduct");
        if (vid != nullptr && pid != nullptr)
        {
            char id[64];
            std::snprintf (id, sizeof id, "USB\\VID_%04lX&PID_%04lX", std::strtoul (vid, nullptr, 16), std::strtoul (pid, nullptr, 16));
            ids.emplace_back (id);
        }
        udev_device_unref (dev);
    }
    udev_enumerate_unref (e);
    udev_unref (udev);
    return ids;
}

bool udevQueueBusy()
{
    auto* udev = udev_new();
    if (udev == nullptr)
        return false;
    auto* queue = udev_queue_new (udev);
    const bool busy = queue != nullptr && udev_queue_get_queue_is_empty (queue) == 0;
    if (queue != nullptr)
        udev_queue_unref (queue);
    udev_unref (udev);
    return busy;
}
} // namespace

std::shared_ptr<platform::KeyStore> SystemAccess::machineKeysUnder (const std::filesystem::path& root)
{
    if (root == "/")
        return std::shared_ptr<platform::KeyStore> (&platform::KeyStore::forHive (platform::KeyStore::Hive::localMachine),
                                                    [] (platform::KeyStore*) {});
    const auto file = root / "etc/plektra/MachineRegistry.xml";
    return std::make_shared<platform::KeyStore> (juce::File (file.string()), 0644);
}

SystemAccess SystemAccess::real()
{
    SystemAccess s;
    if (const char* r = std::getenv ("PLEKTRA_SETUP_ROOT"); r != nullptr && r[0] == '/')
        s.root = r;
    s.machineKeys = machineKeysUnder (s.root);
    s.run = [] (const std::vector<std::string>& argv) {
        if (argv.empty())
            return -1;
        const auto r = platform::processes::start (argv.front(), { argv.begin() + 1, argv.end() }, platform::processes::Wait::yes);
        return r.exitCode.value_or (-1);
    };
    s.presentHardwareIds = udevHardwareIds;
    s.deviceEventsPending = udevQueueBusy;
    s.endProgram = [] (const std::filesystem::path& program) -> std::optional<std::vector<unsigned>> {
        return platform::processes::endByProgram (program, 1000).users;
    };
    s.programDir = s.root / std::filesystem::path (PLEKTRA_PROGRAM_DIR).relative_path();
    s.privileged = ::geteuid() == 0;
    s.triggerUdev = s.root == "/";
    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        s.userHome = home;
    return s;
}
} // namespace plektra::setup
