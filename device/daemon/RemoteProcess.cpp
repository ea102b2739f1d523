#include "device/daemon/RemoteProcess.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace plektra::daemon
{
std::uint64_t RemoteProcess::mapSection (const wdm::KSectionPtr& section, std::size_t offset, std::size_t bytes)
{
    // The program maps the descriptor at a page boundary; the sections are laid out so.
    if (section == nullptr || offset + bytes > section->size() || offset % 4096 != 0 || bytes == 0)
        return 0;
    std::lock_guard g (lock);
    if (newMaps.size() >= static_cast<std::size_t> (maxMaps))
        return 0;
    const auto address = nextMapping;
    nextMapping += (bytes + 0xFFFF) & ~std::uint64_t (0xFFFF);
    mappings[address] = { section, offset, bytes };
    newMaps.push_back (address);
    return address;
}

bool RemoteProcess::unmapSection (std::uint64_t address)
{
    std::lock_guard g (lock);
    if (mappings.erase (address) != 1)
        return false;
    // The program lets go of a section only with a request of its own. One that another program's
    // request takes from the driver stays mapped in it: its stream thread may be reading it now,
    // and an unmap told with its next reply would pull the pages from under it. The daemon no
    // longer reaches the section through this program; the program's mapping goes when it ends.
    if (servingThread != std::this_thread::get_id())
        return true;
    if (unmaps.size() < static_cast<std::size_t> (maxUnmaps))
        unmaps.push_back (address);
    return true;
}

std::uint8_t* RemoteProcess::resolve (std::uint64_t address, std::size_t bytes)
{
    for (auto& r : regions)
        if (address >= r.address && bytes <= r.bytes && address - r.address <= r.bytes - bytes)
            return r.data + (address - r.address);
    auto it = mappings.upper_bound (address);
    if (it == mappings.begin())
        return nullptr;
    --it;
    const auto& m = it->second;
    if (bytes <= m.bytes && address - it->first <= m.bytes - bytes)
        return m.section->data() + m.offset + (address - it->first);
    return nullptr;
}

bool RemoteProcess::readUser (std::uint64_t address, void* destination, std::size_t bytes)
{
    std::lock_guard g (lock);
    auto* p = resolve (address, bytes);
    if (p == nullptr)
        return false;
    std::memcpy (destination, p, bytes);
    return true;
}

bool RemoteProcess::writeUser (std::uint64_t address, const void* source, std::size_t bytes)
{
    std::lock_guard g (lock);
    auto* p = resolve (address, bytes);
    if (p == nullptr)
        return false;
    std::memcpy (p, source, bytes);
    return true;
}

wdm::KEventPtr RemoteProcess::referenceEvent (std::uint64_t handle)
{
    std::lock_guard g (lock);
    auto it = handle == 0 ? events.end() : events.find (handle);
    return it == events.end() ? nullptr : it->second;
}

namespace
{
bool isEventFd (int fd)
{
    char link[64] {};
    const auto path = "/proc/self/fd/" + std::to_string (fd);
    const auto n = ::readlink (path.c_str(), link, sizeof link - 1);
    return n > 0 && std::strcmp (link, "anon_inode:[eventfd]") == 0;
}
} // namespace

wdm::NTSTATUS RemoteProcess::adoptEvent (std::uint64_t handle, int fd)
{
    if (handle == 0)
    {
        ::close (fd);
        return wdm::STATUS_SUCCESS;
    }
    // The driver writes to and waits on what it is given as an event: a pipe, socket or file
    // would block or fill it.
    if (! isEventFd (fd))
    {
        ::close (fd);
        return wdm::STATUS_OBJECT_TYPE_MISMATCH;
    }
    std::lock_guard g (lock);
    if (events.count (handle) == 0 && events.size() >= static_cast<std::size_t> (maxProgramEvents))
    {
        // Events the driver no longer holds go first: the program sends an event's descriptor
        // again with every request that names it.
        std::erase_if (events, [] (const auto& e) { return e.second.use_count() == 1; });
        if (events.size() >= static_cast<std::size_t> (maxProgramEvents))
        {
            ::close (fd);
            return wdm::STATUS_INSUFFICIENT_RESOURCES;
        }
    }
    // Each event handle the program names is an eventfd of its own; the driver may keep it.
    events[handle] = std::make_shared<wdm::KEvent> (wdm::KEvent::Type::manualReset, fd);
    return wdm::STATUS_SUCCESS;
}

std::size_t RemoteProcess::eventCount() const
{
    std::lock_guard g (lock);
    return events.size();
}

void RemoteProcess::setServing (bool serving)
{
    std::lock_guard g (lock);
    servingThread = serving ? std::this_thread::get_id() : std::thread::id {};
}

void RemoteProcess::beginRequest (const Request& request)
{
    std::lock_guard g (lock);
    regions.clear();
    for (std::uint32_t i = 0; i < request.regionCount && i < static_cast<std::uint32_t> (maxRegions); ++i)
    {
        Region r = request.regions[i];
        r.bytes = std::min<std::uint32_t> (r.bytes, maxRegionBytes);
        // Regions live only where the daemon said they would: a program cannot name the
        // addresses of sections or anything else as its own memory.
        if (r.address < regionBase || r.address >= regionBase + maxRegions * regionStride)
            continue;
        regions.push_back (r);
    }
    newMaps.clear();
    servingThread = std::this_thread::get_id();
}

void RemoteProcess::endRequest (Reply& reply, std::vector<int>& fds)
{
    std::lock_guard g (lock);
    reply.regionCount = static_cast<std::uint32_t> (regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i)
        reply.regions[i] = regions[i];
    reply.mapCount = 0;
    for (auto address : newMaps)
    {
        auto it = mappings.find (address);
        if (it == mappings.end())
            continue;
        reply.maps[reply.mapCount++] = { address, it->second.offset, it->second.bytes };
        fds.push_back (it->second.section->getFd());
    }
    reply.unmapCount = static_cast<std::uint32_t> (unmaps.size());
    for (std::size_t i = 0; i < unmaps.size(); ++i)
        reply.unmaps[i] = unmaps[i];
    unmaps.clear();
    regions.clear();
    newMaps.clear();
    servingThread = {};
}
} // namespace plektra::daemon
