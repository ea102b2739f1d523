/*
 * Polls a probe on a background thread and reports the list of drive states when it differs from
 * the previous one. The constructor starts the loop and the destructor ends it. In between, the
 * mutex guards the stop flag and the last list, which getLastState copies out.
 */
#include "platform/cd/CdDiscWatcher.h"

#include "platform/cd/CdDrive.h"

#include <chrono>

namespace plektra::cd
{
CdDiscWatcher::CdDiscWatcher (Callback onChange, int interval, Probe p)
    : callback (std::move (onChange)), probe (p ? std::move (p) : Probe (&CdDiscWatcher::probeDrives)), intervalMs (interval)
{
    thread = std::thread ([this] { run(); });
}

CdDiscWatcher::~CdDiscWatcher()
{
    {
        std::lock_guard<std::mutex> g (lock);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

std::vector<CdDiscWatcher::DriveState> CdDiscWatcher::probeDrives()
{
    std::vector<DriveState> states;
    for (const auto& name : CdDrive::listDrives())
    {
        CdDrive drive;
        states.push_back ({ name, drive.open (name, false) && drive.isDiscPresent() });
    }
    return states;
}

std::vector<CdDiscWatcher::DriveState> CdDiscWatcher::getLastState() const
{
    std::lock_guard<std::mutex> g (lock);
    return last;
}

void CdDiscWatcher::run()
{
    bool first = true;
    for (;;)
    {
        auto now = probe();
        bool changed = false;
        {
            std::unique_lock<std::mutex> g (lock);
            if (stopping)
                return;
            changed = first || now != last;
            last = now;
        }
        // Runs with the mutex released, so the callback can call getLastState without deadlocking.
        if (changed && callback)
            callback (now);
        first = false;
        std::unique_lock<std::mutex> g (lock);
        // The predicate is tested before sleeping, so a stop set during the callback ends the loop
        // without another interval.
        if (wake.wait_for (g, std::chrono::milliseconds (intervalMs), [this] { return stopping; }))
            return;
    }
}
} // namespace plektra::cd
