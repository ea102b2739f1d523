/*
 * Routes each HID call to the part that owns the device. devices() records which part listed each
 * path, open() uses that record to choose the part, and later calls translate the combined handle
 * into the part's own. The mutex guards the maps and the handle counter and is released before a
 * part is called, so a waiting read does not hold up other handles.
 */
#include "device/common/HidAccessCombined.h"

namespace plektra::device
{
HidAccessCombined::HidAccessCombined (std::vector<std::shared_ptr<HidAccess>> p) : parts (std::move (p)) {}

std::vector<std::string> HidAccessCombined::devices()
{
    std::vector<std::string> out;
    std::map<std::string, std::size_t> listed;
    // The first part to list a path keeps it: if parts 0 and 1 both report it, emplace fails for
    // part 1 and the path appears once, owned by part 0.
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (auto& path : parts[i]->devices())
            if (listed.emplace (path, i).second)
                out.push_back (path);
    std::lock_guard g (lock);
    owners = std::move (listed);
    return out;
}

HidAccess::Handle HidAccessCombined::open (const std::string& path)
{
    std::size_t owner;
    {
        std::lock_guard g (lock);
        auto it = owners.find (path);
        if (it == owners.end())
            return 0;
        owner = it->second;
    }
    const Handle inner = parts[owner]->open (path);
    if (inner == 0)
        return 0;
    std::lock_guard g (lock);
    // Parts may number their handles alike, so two can both return 1; the combined counter keeps
    // them apart.
    handles[next] = Inner { parts[owner].get(), inner };
    return next++;
}

HidAccessCombined::Inner HidAccessCombined::find (Handle h)
{
    std::lock_guard g (lock);
    auto it = handles.find (h);
    return it == handles.end() ? Inner {} : it->second;
}

void HidAccessCombined::close (Handle h)
{
    Inner i;
    {
        std::lock_guard g (lock);
        auto it = handles.find (h);
        if (it == handles.end())
            return;
        i = it->second;
        handles.erase (it);
    }
    i.part->close (i.handle);
}

bool HidAccessCombined::attributes (Handle h, Attributes& out)
{
    auto i = find (h);
    return i.part != nullptr && i.part->attributes (i.handle, out);
}

bool HidAccessCombined::caps (Handle h, Caps& out)
{
    auto i = find (h);
    return i.part != nullptr && i.part->caps (i.handle, out);
}

int HidAccessCombined::writeReport (Handle h, const std::uint8_t* report, int length)
{
    auto i = find (h);
    return i.part != nullptr ? i.part->writeReport (i.handle, report, length) : -1;
}

int HidAccessCombined::readReport (Handle h, std::uint8_t* buffer, int capacity, int timeoutMs)
{
    auto i = find (h);
    return i.part != nullptr ? i.part->readReport (i.handle, buffer, capacity, timeoutMs) : -1;
}
} // namespace plektra::device
