/*
 * Counts requests in flight under one mutex, and lets removal block until they have drained.
 */
#include "platform/wdm/IoCounter.h"

namespace plektra::wdm
{
bool IoCounter::acquire()
{
    std::lock_guard g (lock);
    if (removing)
        return false;
    ++count;
    return true;
}

void IoCounter::release()
{
    std::lock_guard g (lock);
    if (--count == 0)
        drained.notify_all();
}

void IoCounter::releaseAndWaitForRemoval()
{
    std::unique_lock g (lock);
    removing = true;
    // The caller must itself hold a count from acquire. With one other request in flight, 3 drops
    // to 1 and that request's release ends the wait.
    count -= 2;
    drained.wait (g, [this] { return count <= 0; });
}

bool IoCounter::isRemoving() const
{
    std::lock_guard g (lock);
    return removing;
}
} // namespace plektra::wdm
