#pragma once

#include <mutex>
#include <vector>

// A device event source's sink that keeps what it was told (true: arrived, false: removed); the
// source calls it on a thread of its own.
namespace audiotest
{
struct Heard
{
    void operator() (bool arrived)
    {
        std::lock_guard g (lock);
        events.push_back (arrived);
    }
    std::vector<bool> seen()
    {
        std::lock_guard g (lock);
        return events;
    }
    std::mutex lock;
    std::vector<bool> events;
};
} // namespace audiotest
