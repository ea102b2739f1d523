/*
 * Keeps a table from symbolic link to device, class and enabled flag, and tells listeners when a
 * flag changes. A link starts disabled, and enabledLinks and resolve pass over it until setState
 * turns it on. One mutex guards the table, the listeners and both counters.
 */
#include "platform/wdm/DeviceInterfaces.h"

#include "platform/wdm/DeviceObject.h"

namespace plektra::wdm
{
std::string DeviceInterfaces::registerInterface (DeviceObject* physicalDevice, const std::string& classGuid)
{
    std::lock_guard g (lock);
    for (auto& [link, e] : entries)
        if (e.device == physicalDevice && e.classGuid == classGuid)
            return link;
    // The running number keeps links apart even when two devices share a name. A device named "a"
    // registered first gets "\\?\plektra#a#1#" followed by its class.
    const auto link = "\\\\?\\plektra#" + physicalDevice->name + "#" + std::to_string (nextInstance++) + "#" + classGuid;
    entries[link] = Entry { physicalDevice, classGuid, false };
    return link;
}

bool DeviceInterfaces::setState (const std::string& link, bool enable)
{
    std::vector<Listener> toCall;
    std::string cls;
    {
        std::lock_guard g (lock);
        auto it = entries.find (link);
        if (it == entries.end())
            return false;
        if (it->second.enabled == enable)
            return true;
        it->second.enabled = enable;
        cls = it->second.classGuid;
        // Listeners are copied under the lock and called once it is released: the mutex is not
        // recursive, so a listener that called resolve or removeListener would otherwise deadlock.
        for (auto& [id, l] : listeners)
            toCall.push_back (l);
    }
    for (auto& l : toCall)
        l (cls, link, enable);
    return true;
}

void DeviceInterfaces::unregister (const std::string& link)
{
    // Disabling comes first, so listeners hear of the removal while the entry still exists.
    // setState takes the lock itself and must therefore run before the guard below.
    setState (link, false);
    std::lock_guard g (lock);
    entries.erase (link);
}

std::vector<std::string> DeviceInterfaces::enabledLinks (const std::string& classGuid) const
{
    std::lock_guard g (lock);
    std::vector<std::string> out;
    for (auto& [link, e] : entries)
        if (e.enabled && e.classGuid == classGuid)
            out.push_back (link);
    return out;
}

DeviceObject* DeviceInterfaces::resolve (const std::string& link) const
{
    std::lock_guard g (lock);
    auto it = entries.find (link);
    if (it == entries.end() || ! it->second.enabled)
        return nullptr;
    return it->second.device->top();
}

int DeviceInterfaces::addListener (Listener l)
{
    std::lock_guard g (lock);
    listeners[nextListener] = std::move (l);
    return nextListener++;
}

void DeviceInterfaces::removeListener (int id)
{
    std::lock_guard g (lock);
    listeners.erase (id);
}

DeviceInterfaces& DeviceInterfaces::system()
{
    static DeviceInterfaces d;
    return d;
}
} // namespace plektra::wdm
