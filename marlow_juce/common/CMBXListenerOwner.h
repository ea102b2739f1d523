#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// A manager's list of listener interface pointers behind a lock of its own. Duplicates are kept
// (a listener added twice is called twice); removal erases the first match only.
//
// Removal and calls in progress. A listener is typically a pane that removes itself in its
// destructor while a device or player thread may be inside one of its handlers. removeListener
// therefore returns only when no call to that listener is running on another thread, so the caller
// may free it at once. A thread that is itself inside a call to that listener (a handler removing
// its own listener) does not wait: its call is further up its own stack, and the listener cannot be
// freed before that call returns. Two handlers that remove each other's listeners from two threads
// at once would wait for each other; no owner in the program does that.
template <typename Listener>
class CMBXListenerOwner
{
public:
    virtual ~CMBXListenerOwner() = default;

    // [any]
    void addListener (Listener* l)
    {
        std::lock_guard<std::mutex> guard (listLock);
        listeners.push_back (l);
    }

    // [any] Waits until no other thread is inside a call to `l` (see above).
    void removeListener (Listener* l)
    {
        std::unique_lock<std::mutex> guard (listLock);
        auto it = std::find (listeners.begin(), listeners.end(), l);
        if (it != listeners.end())
            listeners.erase (it);
        const auto self = std::this_thread::get_id();
        // A handler removing its own listener keeps it in use until it returns anyway; waiting for
        // other threads' calls then could wait for one that is removing it too.
        if (isCalledOn (l, self))
            return;
        ++waitingRemovers;
        callEnded.wait (guard, [&] { return ! isCalledElsewhere (l, self); });
        --waitingRemovers;
    }

    // The lock under which the owner changes its state and notifies.
    virtual CMBXCriticalSection& getLock() = 0;

    size_t getNumListeners() const
    {
        std::lock_guard<std::mutex> guard (listLock);
        return listeners.size();
    }

protected:
    // Calls fn on each listener from the front, reading the size again before each call, so a
    // listener may add or remove listeners (itself included) while it is being notified. The list
    // lock is held only while an entry is read and its call is registered, never during the call.
    template <typename Fn>
    void callListeners (Fn&& fn)
    {
        for (size_t i = 0;; ++i)
        {
            // Lives on this stack for the duration of the call: registering it allocates nothing.
            RunningCall call;
            {
                std::lock_guard<std::mutex> guard (listLock);
                if (i >= listeners.size())
                    return;
                call.listener = listeners[i];
                call.thread = std::this_thread::get_id();
                call.next = runningCalls;
                runningCalls = &call;
            }
            CallEnd end { *this, call };
            fn (*call.listener);
        }
    }

private:
    struct RunningCall
    {
        Listener* listener = nullptr;
        std::thread::id thread;
        RunningCall* next = nullptr;
    };

    // Unregisters the call also when the handler throws.
    struct CallEnd
    {
        CMBXListenerOwner& owner;
        RunningCall& call;
        ~CallEnd()
        {
            std::lock_guard<std::mutex> guard (owner.listLock);
            for (RunningCall** p = &owner.runningCalls; *p != nullptr; p = &(*p)->next)
                if (*p == &call)
                {
                    *p = call.next;
                    break;
                }
            if (owner.waitingRemovers > 0)
                owner.callEnded.notify_all();
        }
    };

    // Under the list lock.
    bool isCalledOn (const Listener* l, std::thread::id thread) const noexcept
    {
        for (const RunningCall* c = runningCalls; c != nullptr; c = c->next)
            if (c->listener == l && c->thread == thread)
                return true;
        return false;
    }
    bool isCalledElsewhere (const Listener* l, std::thread::id self) const noexcept
    {
        for (const RunningCall* c = runningCalls; c != nullptr; c = c->next)
            if (c->listener == l && c->thread != self)
                return true;
        return false;
    }

    mutable std::mutex listLock;
    std::condition_variable callEnded;
    int waitingRemovers = 0;
    RunningCall* runningCalls = nullptr;
    std::vector<Listener*> listeners;
};
