/*
 * Runs queued items one at a time, in the order they were queued, on a single thread owned by the
 * object.
 */
#include "platform/wdm/WorkQueue.h"

namespace plektra::wdm
{
// The thread starts at once and uses the other members, so the worker must stay declared last.
WorkQueue::WorkQueue() : worker ([this] { run(); }) {}

WorkQueue::~WorkQueue()
{
    {
        std::lock_guard g (lock);
        quitting = true;
    }
    wake.notify_all();
    worker.join();
}

void WorkQueue::queue (std::function<void()> item)
{
    {
        std::lock_guard g (lock);
        items.push_back (std::move (item));
    }
    wake.notify_one();
}

void WorkQueue::run()
{
    for (;;)
    {
        std::function<void()> item;
        {
            std::unique_lock g (lock);
            wake.wait (g, [this] { return quitting || ! items.empty(); });
            // An empty list here means quitting, so items still waiting at destruction run before
            // the join returns.
            if (items.empty())
                return;
            item = std::move (items.front());
            items.pop_front();
        }
        // The lock is free here, so an item may queue further work.
        item();
    }
}

WorkQueue& WorkQueue::system()
{
    static WorkQueue q;
    return q;
}
} // namespace plektra::wdm
