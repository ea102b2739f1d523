#include "platform/wdm/KHandleTable.h"

namespace plektra::wdm
{
std::uint64_t KHandleTable::add (KEventPtr event)
{
    std::lock_guard g (lock);
    // Handle values step by 4 like the platform's, so a stray small integer never names an event.
    next += 4;
    events[next] = std::move (event);
    return next;
}

void KHandleTable::put (std::uint64_t handle, KEventPtr event)
{
    std::lock_guard g (lock);
    events[handle] = std::move (event);
}

KEventPtr KHandleTable::lookup (std::uint64_t handle) const
{
    std::lock_guard g (lock);
    auto it = events.find (handle);
    return it == events.end() ? nullptr : it->second;
}

void KHandleTable::remove (std::uint64_t handle)
{
    std::lock_guard g (lock);
    events.erase (handle);
}

KHandleTable& KHandleTable::process()
{
    static KHandleTable table;
    return table;
}
} // namespace plektra::wdm
