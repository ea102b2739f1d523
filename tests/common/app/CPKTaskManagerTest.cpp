#include "common/app/CPKTaskManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A thread that runs until released, then hands itself over as its last act.
class OneOffThread : public juce::Thread
{
public:
    OneOffThread (std::atomic<int>& deletions) : juce::Thread ("one-off"), deleted (deletions) {}
    ~OneOffThread() override { ++deleted; }

    void run() override
    {
        while (! threadShouldExit() && ! finish.load())
            wait (-1);
    }
    void finishNow()
    {
        finish = true;
        notify();
        waitForThreadToExit (-1);
    }

    std::atomic<bool> finish { false };
    std::atomic<int>& deleted;
};
} // namespace

TEST (CPKTaskManager, SweepsDeleteFinishedThreadsOnlyAtTheNextTick)
{
    auto ticks = std::make_unique<CPKManualTickSource>();
    auto* clock = ticks.get();
    std::atomic<int> deleted { 0 };
    {
        CPKTaskManager manager (std::move (ticks));
        EXPECT_EQ (clock->getPeriod(), 500);
        clock->advance (500); // empty list: nothing happens

        auto* first = new OneOffThread (deleted);
        auto* running = new OneOffThread (deleted);
        auto* last = new OneOffThread (deleted);
        for (auto* t : { first, running, last })
        {
            t->startThread();
            manager.addTask (t);
        }
        clock->advance (500);
        EXPECT_EQ (manager.getNumTasks(), 3); // all still running

        first->finishNow();
        last->finishNow();
        clock->advance (499);
        EXPECT_EQ (deleted.load(), 0); // not before the tick
        clock->advance (1);
        EXPECT_EQ (deleted.load(), 2);
        EXPECT_EQ (manager.getNumTasks(), 1);
    }
    // The one still running at destruction is asked to end and waited for, not forgotten.
    EXPECT_EQ (deleted.load(), 3);
    EXPECT_EQ (CPKTaskManager::getAbandonedCount(), 0);
}

TEST (CPKTaskManager, AThreadThatHandsItselfOverIsDeletedByALaterSweep)
{
    std::atomic<int> deleted { 0 };
    struct SelfHandingThread : OneOffThread
    {
        using OneOffThread::OneOffThread;
        void run() override
        {
            OneOffThread::run();
            CPKTaskManager::handOver (this); // last act; no member is touched afterwards
        }
    };
    auto ticks = std::make_unique<CPKManualTickSource>();
    auto* clock = ticks.get();
    CPKTaskManager manager (std::move (ticks));
    auto* t = new SelfHandingThread (deleted);
    t->finish = true;
    t->startThread();
    while (manager.getNumTasks() == 0)
        std::this_thread::yield();
    // Each tick looks again; the thread goes once its run has returned.
    while (deleted.load() == 0)
    {
        clock->advance (500);
        std::this_thread::yield();
    }
    EXPECT_EQ (manager.getNumTasks(), 0);
    EXPECT_FALSE (CPKTaskManager::handOver (nullptr));
}
