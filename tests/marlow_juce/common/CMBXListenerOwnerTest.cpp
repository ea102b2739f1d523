#include "marlow_juce/common/CMBXListenerOwner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// Removal against calls running on another thread. Under the tsan preset these also catch a
// listener freed while a call into it still runs.

namespace
{
struct Listener
{
    virtual ~Listener() = default;
    virtual void changed (int value) = 0;
};

struct Owner : CMBXListenerOwner<Listener>
{
    CMBXCriticalSection lock;
    CMBXCriticalSection& getLock() override { return lock; }
    void fire (int v)
    {
        callListeners ([v] (Listener& l) { l.changed (v); });
    }
};

// Counts calls in progress; a listener destroyed with a call still inside it records a fault before
// its memory goes.
std::atomic<int> destroyedDuringCall { 0 };

struct CountingListener : Listener
{
    std::atomic<int> inside { 0 };
    std::atomic<int> calls { 0 };
    int lastValue = 0; // written by the notifying thread; the remover reads it after removal
    ~CountingListener() override
    {
        if (inside.load() != 0)
            destroyedDuringCall.fetch_add (1);
    }
    void changed (int v) override
    {
        inside.fetch_add (1);
        lastValue = v;
        calls.fetch_add (1);
        inside.fetch_sub (1);
    }
};

void spinUntil (const std::atomic<bool>& flag)
{
    while (! flag.load())
        std::this_thread::yield();
}
} // namespace

TEST (CMBXListenerOwner, RemovalReturnsOnlyAfterACallOnAnotherThreadHasEnded)
{
    // The handler stays inside until the remover has started and a little more; a removal that did
    // not wait returns while the handler is still inside.
    struct SlowListener : Listener
    {
        std::atomic<bool> entered { false };
        std::atomic<bool> removerStarted { false };
        std::atomic<bool> inside { false };
        void changed (int) override
        {
            inside.store (true);
            entered.store (true);
            spinUntil (removerStarted);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            inside.store (false);
        }
    };
    Owner owner;
    SlowListener slow;
    owner.addListener (&slow);
    std::thread notifier ([&] { owner.fire (1); });
    spinUntil (slow.entered);
    slow.removerStarted.store (true);
    owner.removeListener (&slow);
    const bool stillInside = slow.inside.load();
    notifier.join();
    EXPECT_FALSE (stillInside);
    EXPECT_EQ (owner.getNumListeners(), 0u);
}

TEST (CMBXListenerOwner, ListenersFreedRightAfterRemovalWhileAnotherThreadNotifies)
{
    Owner owner;
    CountingListener resident; // keeps the notifier's loop busy between the short-lived ones
    owner.addListener (&resident);
    std::atomic<bool> stop { false };
    std::thread notifier ([&] {
        for (int v = 0; ! stop.load(); ++v)
            owner.fire (v);
    });
    destroyedDuringCall.store (0);
    for (int round = 0; round < 300; ++round)
    {
        auto listener = std::make_unique<CountingListener>();
        owner.addListener (listener.get());
        while (listener->calls.load() == 0)
            std::this_thread::yield();
        owner.removeListener (listener.get());
        EXPECT_EQ (listener->inside.load(), 0);
        const int seen = listener->lastValue; // no call may write it any more
        (void) seen;
        listener.reset();
    }
    stop.store (true);
    notifier.join();
    EXPECT_EQ (destroyedDuringCall.load(), 0);
    EXPECT_EQ (owner.getNumListeners(), 1u);
}

TEST (CMBXListenerOwner, HandlerRemovingItselfDoesNotWaitForItsOwnCall)
{
    // Called from two threads at once, each call removes the listener: neither waits for the other.
    struct SelfRemover : Listener
    {
        Owner* owner = nullptr;
        std::atomic<int> entered { 0 };
        void changed (int) override
        {
            entered.fetch_add (1);
            while (entered.load() < 2)
                std::this_thread::yield();
            owner->removeListener (this);
        }
    };
    Owner owner;
    SelfRemover a;
    a.owner = &owner;
    owner.addListener (&a);
    owner.addListener (&a);
    std::thread t1 ([&] { owner.fire (1); });
    std::thread t2 ([&] { owner.fire (2); });
    t1.join();
    t2.join();
    EXPECT_EQ (owner.getNumListeners(), 0u);

    // A nested notification on the same thread removes the listener whose call is further up.
    struct Nested : Listener
    {
        Owner* owner = nullptr;
        Listener* victim = nullptr;
        int depth = 0;
        void changed (int v) override
        {
            if (++depth == 1)
                owner->fire (v + 1);
            else
                owner->removeListener (victim);
        }
    };
    Nested n;
    n.owner = &owner;
    n.victim = &n;
    owner.addListener (&n);
    owner.fire (0);
    EXPECT_EQ (owner.getNumListeners(), 0u);
}

TEST (CMBXListenerOwner, RemovingOneListenerDoesNotWaitForCallsToOthers)
{
    struct Blocking : Listener
    {
        std::atomic<bool> entered { false };
        std::atomic<bool> release { false };
        void changed (int) override
        {
            entered.store (true);
            spinUntil (release);
        }
    };
    Owner owner;
    Blocking blocking;
    CountingListener other;
    owner.addListener (&blocking);
    owner.addListener (&other);
    std::thread notifier ([&] { owner.fire (1); });
    spinUntil (blocking.entered);
    owner.removeListener (&other); // would never return if it waited for the blocked call
    blocking.release.store (true);
    notifier.join();
    EXPECT_EQ (other.calls.load(), 0);
    EXPECT_EQ (owner.getNumListeners(), 1u);
}
