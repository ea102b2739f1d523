#include "common/app/CPKTaskManager.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<int> abandonedThreads { 0 };
// The manager that accepts hand-overs: set from construction until the end of destruction.
std::mutex liveLock;
CPKTaskManager* liveManager = nullptr;
} // namespace

CPKTaskManager::CPKTaskManager() : CPKTaskManager (CPKTickSource::createTimerSource()) {}

CPKTaskManager::CPKTaskManager (std::unique_ptr<CPKTickSource> ticks) : tickSource (std::move (ticks))
{
    {
        std::lock_guard<std::mutex> guard (liveLock);
        liveManager = this;
    }
    CMBXScopedLock guard (getLock());
    tickSource->start (kSweepPeriodMs, [this] { sweep(); });
}

CPKTaskManager::~CPKTaskManager()
{
    tickSource->stop();
    sweep();

    // A thread that still runs here would outlive the managers it uses: ask every one to end and
    // wait for it. Threads that end meanwhile may still hand themselves over; those are waited for
    // in the next round, until hand-overs are closed.
    for (;;)
    {
        std::vector<juce::Thread*> remaining;
        {
            std::lock_guard<std::mutex> guard (taskLock);
            remaining.swap (tasks);
        }
        if (remaining.empty())
        {
            std::lock_guard<std::mutex> live (liveLock);
            std::lock_guard<std::mutex> guard (taskLock);
            if (tasks.empty())
            {
                if (liveManager == this)
                    liveManager = nullptr;
                break;
            }
            continue;
        }
        for (auto* t : remaining)
        {
            t->signalThreadShouldExit();
            t->notify(); // a thread waiting on its own event would not see the flag otherwise
        }
        for (auto* t : remaining)
        {
            if (t->waitForThreadToExit (kShutdownWaitMs))
                delete t;
            else
            {
                // Deleting a thread that still runs would pull its object away under it.
                ++abandonedThreads;
                std::fprintf (stderr, "Plektra: background thread \"%s\" did not end at shutdown\n",
                              t->getThreadName().toRawUTF8());
            }
        }
    }
}

bool CPKTaskManager::handOver (juce::Thread* thread)
{
    std::lock_guard<std::mutex> guard (liveLock);
    if (liveManager == nullptr || thread == nullptr)
        return false;
    liveManager->addTask (thread);
    return true;
}

void CPKTaskManager::addTask (juce::Thread* thread)
{
    jassert (thread != nullptr);
    if (thread == nullptr)
        return;
    std::lock_guard<std::mutex> guard (taskLock);
    tasks.push_back (thread);
}

void CPKTaskManager::sweep()
{
    std::lock_guard<std::mutex> guard (taskLock);
    deleteFinished (tasks);
}

void CPKTaskManager::deleteFinished (std::vector<juce::Thread*>& list)
{
    // From the end, so the indices of entries still to be looked at stay valid; later-handed first.
    for (size_t i = list.size(); i-- > 0;)
    {
        auto* t = list[i];
        if (t->isThreadRunning())
            continue;
        list.erase (list.begin() + (std::ptrdiff_t) i);
        delete t;
    }
}

int CPKTaskManager::getNumTasks() const
{
    std::lock_guard<std::mutex> guard (taskLock);
    return (int) tasks.size();
}

juce::StringArray CPKTaskManager::getRunningTaskNames() const
{
    juce::StringArray names;
    std::lock_guard<std::mutex> guard (taskLock);
    for (auto* thread : tasks)
        if (thread != nullptr && thread->isThreadRunning())
            names.add (thread->getThreadName());
    return names;
}

int CPKTaskManager::getAbandonedCount() noexcept { return abandonedThreads.load(); }
