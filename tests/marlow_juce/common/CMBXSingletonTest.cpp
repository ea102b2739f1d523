#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct Counted : CMBXSingleton<Counted>
{
    Counted() { ++constructed; }
    ~Counted() override { ++destroyed; }
    inline static std::atomic<int> constructed { 0 };
    inline static std::atomic<int> destroyed { 0 };
};

struct Throwing : CMBXSingleton<Throwing>
{
    Throwing() { throw std::runtime_error ("no"); }
};
} // namespace

TEST (CMBXSingleton, CountsReferencesAndDeletesOnLastRelease)
{
    Counted::constructed = Counted::destroyed = 0;
    auto* a = Counted::getInstance();
    auto* b = Counted::getInstance();
    EXPECT_EQ (a, b);
    EXPECT_EQ (Counted::referenceCount(), 2);
    Counted::releaseInstance();
    EXPECT_EQ (Counted::instance(), a);
    Counted::releaseInstance();
    EXPECT_EQ (Counted::instance(), nullptr);
    EXPECT_EQ (Counted::destroyed, 1);
    Counted::releaseInstance(); // a third release does nothing
    EXPECT_EQ (Counted::referenceCount(), 0);
    EXPECT_EQ (Counted::constructed, 1);
}

TEST (CMBXSingleton, EightThreadsCreateExactlyOneInstance)
{
    Counted::constructed = Counted::destroyed = 0;
    std::vector<std::thread> threads;
    std::atomic<Counted*> seen[8] {};
    std::atomic<int> ready { 0 };
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&, t] {
            ++ready;
            while (ready < 8) {}
            seen[t] = Counted::getInstance();
        });
    for (auto& t : threads)
        t.join();
    for (auto& s : seen)
        EXPECT_EQ (s.load(), seen[0].load());
    EXPECT_EQ (Counted::constructed, 1);
    EXPECT_EQ (Counted::referenceCount(), 8);

    threads.clear();
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([] { Counted::releaseInstance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (Counted::instance(), nullptr);
    EXPECT_EQ (Counted::destroyed, 1);
}

TEST (CMBXSingleton, ThrowingConstructorLeavesNoInstance)
{
    EXPECT_THROW (Throwing::getInstance(), std::runtime_error);
    EXPECT_EQ (Throwing::instance(), nullptr);
    EXPECT_EQ (Throwing::referenceCount(), 0);
}

namespace
{
struct SingletonListener
{
    virtual ~SingletonListener() = default;
    virtual void changed (int value) = 0;
};

struct SingletonOwner : CMBXListenerOwner<SingletonListener>
{
    CMBXCriticalSection lock;
    CMBXCriticalSection& getLock() override { return lock; }
    void fire (int v)
    {
        callListeners ([v] (SingletonListener& l) { l.changed (v); });
    }
};

struct Recorder : SingletonListener
{
    std::vector<int> calls;
    void changed (int v) override { calls.push_back (v); }
};
} // namespace

TEST (CMBXListenerOwner, KeepsDuplicatesAndRemovesFirstMatchOnly)
{
    SingletonOwner owner;
    Recorder r, other;
    owner.addListener (&r);
    owner.addListener (&r);
    owner.removeListener (&other); // never added: no change
    owner.fire (1);
    EXPECT_EQ (r.calls.size(), 2u);
    owner.removeListener (&r);
    owner.fire (2);
    EXPECT_EQ (r.calls, (std::vector<int> { 1, 1, 2 }));
}

TEST (CMBXListenerOwner, ListenerMayRemoveItselfWhileNotified)
{
    struct SelfRemover : SingletonListener
    {
        SingletonOwner* owner = nullptr;
        int calls = 0;
        void changed (int) override
        {
            ++calls;
            owner->removeListener (this);
        }
    };
    SingletonOwner owner;
    SelfRemover a;
    Recorder b;
    a.owner = &owner;
    owner.addListener (&a);
    owner.addListener (&b);
    owner.fire (7);
    EXPECT_EQ (a.calls, 1);
    // b moved up into a's slot and is skipped this round, as with any index loop; it is called next time.
    owner.fire (8);
    EXPECT_EQ (owner.getNumListeners(), 1u);
    EXPECT_EQ (b.calls.back(), 8);
}

namespace
{
// A manager whose worker takes the class lock on each pass and whose destructor joins the worker,
// as the player manager does.
struct JoinsAWorker : CMBXSingleton<JoinsAWorker>
{
    JoinsAWorker()
        : worker ([this] {
              while (! stop.load())
              {
                  CMBXScopedLock guard (getClassLock());
                  passes.fetch_add (1);
              }
          })
    {
    }
    ~JoinsAWorker() override
    {
        stop.store (true);
        worker.join();
    }
    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 };
    std::thread worker;
};
} // namespace

TEST (CMBXSingleton, TheLastReleaseJoinsAWorkerThatTakesTheClassLock)
{
    for (int round = 0; round < 20; ++round)
    {
        auto* m = JoinsAWorker::getInstance();
        while (m->passes.load() < 3)
            std::this_thread::yield();
        // Hung before: the release held the class lock while the destructor waited for the worker.
        JoinsAWorker::releaseInstance();
        EXPECT_EQ (JoinsAWorker::instance(), nullptr);
    }
}
