#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

// A list of listener pointers (not owned). Listeners may be added and removed from any thread while
// the owner notifies from its worker thread; notifications never come from the audio thread.
template <typename Listener>
class CZdcListenerOwner
{
public:
    virtual ~CZdcListenerOwner() = default;

    void addListener (Listener* l)
    {
        std::lock_guard<std::mutex> lock (listenerMutex);
        listeners.push_back (l);
    }
    void removeListener (Listener* l)
    {
        std::lock_guard<std::mutex> lock (listenerMutex);
        const auto it = std::find (listeners.begin(), listeners.end(), l);
        if (it != listeners.end())
            listeners.erase (it);
    }

protected:
    template <typename Call>
    void callListeners (Call&& call)
    {
        std::lock_guard<std::mutex> lock (listenerMutex);
        for (auto* l : listeners)
            call (l);
    }

private:
    std::mutex listenerMutex;
    std::vector<Listener*> listeners;
};
