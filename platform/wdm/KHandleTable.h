#pragma once

#include "platform/wdm/KEvent.h"

#include <cstdint>
#include <map>
#include <mutex>

// A table of event handles: handle values stand for event objects, as the platform's handles do.
// One process-wide table serves the program's own events; the daemon keeps one per connection.
namespace plektra::wdm
{
class KHandleTable
{
public:
    std::uint64_t add (KEventPtr event);            // [any] a fresh non-zero handle value
    void put (std::uint64_t handle, KEventPtr event); // [any] stores under a chosen value
    KEventPtr lookup (std::uint64_t handle) const;  // [any] null for an unknown value
    void remove (std::uint64_t handle);             // [any]

    static KHandleTable& process();                 // the program's own table

private:
    mutable std::mutex lock;
    std::map<std::uint64_t, KEventPtr> events;
    std::uint64_t next = 0x100;
};
} // namespace plektra::wdm
