/*
 * Checks the start, stop and restart rules of CThread with two small subclasses, and the ownership
 * rules of CCriticalSection. LoopThread obeys a stop request or returns at once, while StuckThread
 * runs on until released. Their atomic counters let the test thread see how many runs began and
 * whether two ever overlapped.
 */
#include "externals/Kelpie/library/transport/CCriticalSection.h"
#include "externals/Kelpie/library/transport/CThread.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class LoopThread : public CThread
{
public:
    // Must be called here and not left to the base destructor: by then the members that run() uses
    // are gone.
    ~LoopThread() override { stopForDestruction(); }
    void run() override
    {
        const int me = ++active;
        maxActive = std::max (maxActive.load(), me);
        ++runs;
        while (! isStopRequested() && ! returnAtOnce)
            sleep (1);
        --active;
    }
    std::atomic<int> runs { 0 }, active { 0 }, maxActive { 0 };
    // Not atomic, so set it before start().
    bool returnAtOnce = false;
};

// A run that ignores the stop request until released, as a file call that blocks would.
class StuckThread : public CThread
{
public:
    ~StuckThread() override { stopForDestruction(); }
    void run() override
    {
        ++runs;
        while (! release)
            sleep (1);
    }
    std::atomic<bool> release { false };
    std::atomic<int> runs { 0 };
};
} // namespace

TEST (CThread, StopBeforeStartThenStartRunsNormally)
{
    LoopThread t;
    EXPECT_TRUE (t.stop (5000));
    // The request outlives the stop, so start() has to clear it or the new run would leave its
    // loop at once.
    EXPECT_TRUE (t.isStopRequested());
    ASSERT_TRUE (t.start (3));
    EXPECT_FALSE (t.isStopRequested());
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return t.runs == 1; }));
    EXPECT_TRUE (t.isThreadRunning());
    EXPECT_TRUE (t.stop (5000));
    EXPECT_FALSE (t.isThreadRunning());
}

TEST (CThread, RunThatReturnsAtOnceLeavesItIdleAndRestarts)
{
    LoopThread t;
    t.returnAtOnce = true;
    ASSERT_TRUE (t.start (0));
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return ! t.isThreadRunning(); }));
    ASSERT_TRUE (t.start (12));
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return t.runs == 2 && ! t.isThreadRunning(); }));
}

TEST (CThread, StartOnARunningThreadEndsTheOldRunFirst)
{
    LoopThread t;
    for (int priority : { -3, 3, 5, 8, 9, 12 })
        ASSERT_TRUE (t.start (priority)) << priority;
    // Six starts must give six runs: a start may end the previous run, but not before that run has
    // been entered.
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return t.runs == 6; }));
    EXPECT_EQ (t.maxActive, 1);
}

TEST (CThread, AThreadThatDoesNotEndIsReportedNeverRestartedAndWaitedFor)
{
    auto t = std::make_unique<StuckThread>();
    ASSERT_TRUE (t->start (3));
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return t->runs == 1; }));
    EXPECT_FALSE (t->stop (50));
    EXPECT_TRUE (t->isThreadRunning());
    // Refused because the old run is still inside run(); a second one would share its members.
    EXPECT_FALSE (t->start (3));
    EXPECT_EQ (t->runs, 1);
    std::thread releaser ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        t->release = true;
    });
    // The destructor outlasts the usual wait only when it must; here it waits for the release.
    t->release = false;
    // 10 ms pass well before the release at 200 ms, so this stop must time out.
    EXPECT_FALSE (t->stop (10));
    // The releaser writes to *t, so it has to be joined before t is reset.
    releaser.join();
    EXPECT_TRUE (t->stop (5000));
    EXPECT_FALSE (t->isThreadRunning());
    t.reset();
}

TEST (CCriticalSection, RecursiveAndTryEnterFailsOnAnotherThreadWhileHeld)
{
    CCriticalSection cs;
    cs.enter();
    EXPECT_TRUE (cs.tryEnter());
    // Starts as true so that the false below can only come from the other thread's tryEnter.
    bool other = true;
    std::thread ([&] { other = cs.tryEnter(); }).join();
    EXPECT_FALSE (other);
    // Entered twice, so it takes two leaves before another thread can get in.
    cs.leave();
    cs.leave();
    std::thread ([&] {
        other = cs.tryEnter();
        if (other)
            cs.leave();
    }).join();
    EXPECT_TRUE (other);
}
