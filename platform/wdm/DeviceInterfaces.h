#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The device-interface registrations: a symbolic link per registered (device, class), enabled while
// the device is started. Programs enumerate the enabled links of a class and open them.
namespace plektra::wdm
{
struct DeviceObject;

class DeviceInterfaces
{
public:
    // Registers an interface of `classGuid` on a physical device; returns its symbolic link.
    std::string registerInterface (DeviceObject* physicalDevice, const std::string& classGuid);
    bool setState (const std::string& link, bool enable);
    void unregister (const std::string& link);

    std::vector<std::string> enabledLinks (const std::string& classGuid) const;
    // The top of the device stack behind an enabled link, or null.
    DeviceObject* resolve (const std::string& link) const;

    // Arrival and removal of interfaces (class, link, enabled).
    using Listener = std::function<void (const std::string&, const std::string&, bool)>;
    int addListener (Listener l);
    void removeListener (int id);

    static DeviceInterfaces& system();

private:
    struct Entry
    {
        DeviceObject* device;
        std::string classGuid;
        bool enabled;
    };
    mutable std::mutex lock;
    std::map<std::string, Entry> entries;
    std::map<int, Listener> listeners;
    int nextListener = 1;
    int nextInstance = 1;
};
} // namespace plektra::wdm
