#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// A manager's list of listener interface pointers behind a lock of its own. Duplicates are kept
// (a listener added twice is called twice); removal erases the first match only.
template <typename Listener>
class CMBXListenerOwner
{
public:
    virtual ~CMBXListenerOwner() = default;

    // [any]
    void addListener (Listener* l)
    {
        CMBXScopedLock guard (listLock);
        listeners.push_back (l);
    }

    // [any]
    void removeListener (Listener* l)
    {
        CMBXScopedLock guard (listLock);
        auto it = std::find (listeners.begin(), listeners.end(), l);
        if (it != listeners.end())
            listeners.erase (it);
    }

    // The lock under which the owner changes its state and notifies.
    virtual CMBXCriticalSection& getLock() = 0;

    size_t getNumListeners() const
    {
        CMBXScopedLock guard (listLock);
        return listeners.size();
    }

protected:
    // Calls fn on each listener from the front, reading the size again before each call, so a
    // listener may add or remove listeners (itself included) while it is being notified. The list
    // lock is held only while an entry is read, never during the call.
    template <typename Fn>
    void callListeners (Fn&& fn)
    {
        for (size_t i = 0;; ++i)
        {
            Listener* l = nullptr;
            {
                CMBXScopedLock guard (listLock);
                if (i >= listeners.size())
                    return;
                l = listeners[i];
            }
            fn (*l);
        }
    }

private:
    mutable CMBXCriticalSection listLock;
    std::vector<Listener*> listeners;
};
