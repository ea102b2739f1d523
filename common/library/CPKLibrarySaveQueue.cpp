/*
 * A one-place slot passes jobs from post() to run() and its writer; one mutex guards the slot and
 * both flags.
 */
#include "common/library/CPKLibrarySaveQueue.h"

// The thread member is declared last, so run() starts with mutex and flags already built.
CPKLibrarySaveQueue::CPKLibrarySaveQueue (Writer w) : writer (std::move (w)), thread ([this] { run(); }) {}

CPKLibrarySaveQueue::~CPKLibrarySaveQueue()
{
    {
        std::lock_guard<std::mutex> hold (lock);
        ending = true;
    }
    changed.notify_all();
    thread.join();
}

void CPKLibrarySaveQueue::post (Job job)
{
    {
        std::lock_guard<std::mutex> hold (lock);
        waiting = std::move (job);
    }
    changed.notify_all();
}

void CPKLibrarySaveQueue::waitUntilIdle()
{
    std::unique_lock<std::mutex> hold (lock);
    changed.wait (hold, [this] { return ! waiting.has_value() && ! writing; });
}

void CPKLibrarySaveQueue::run()
{
    std::unique_lock<std::mutex> hold (lock);
    for (;;)
    {
        changed.wait (hold, [this] { return ending || waiting.has_value(); });
        if (! waiting.has_value())
            return; // ending, and nothing left to write
        auto job = std::move (*waiting);
        // A moved-from optional still holds a value, so without this the loop would run again on
        // it.
        waiting.reset();
        // Set before unlocking, or waitUntilIdle() would take the emptied slot for idle mid-write.
        writing = true;
        hold.unlock();
        writer (job);
        hold.lock();
        writing = false;
        changed.notify_all();
    }
}
