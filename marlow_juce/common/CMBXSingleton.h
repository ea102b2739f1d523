#pragma once

#include <atomic>
#include <mutex>

// One process-wide instance of T with a reference count and a class lock of its own. The first
// getInstance creates the instance, the release that brings the count to zero deletes it.
// Other code reads the instance through instance(): valid from the class's creation in start-up
// until its release in shutdown.
using CMBXCriticalSection = std::recursive_mutex;
using CMBXScopedLock = std::lock_guard<std::recursive_mutex>;

template <typename T>
class CMBXSingleton
{
public:
    virtual ~CMBXSingleton() = default;

    // [any] Creates the instance on first use; the constructor runs under the class lock, which
    // it may take again (the lock is re-entrant).
    static T* getInstance()
    {
        CMBXScopedLock guard (classLock);
        T* current = instancePointer.load (std::memory_order_acquire);
        if (count == 0 && current == nullptr)
        {
            current = new T(); // a throwing constructor leaves count and pointer unchanged
            instancePointer.store (current, std::memory_order_release);
        }
        ++count;
        return current;
    }

    // [any] A release with the count at zero does nothing.
    // The last release deletes outside the class lock: a destructor that stops its own thread would
    // otherwise wait for a thread that is itself waiting for that lock.
    static void releaseInstance()
    {
        T* doomed = nullptr;
        {
            CMBXScopedLock guard (classLock);
            if (count <= 0)
                return;
            if (--count == 0)
                doomed = instancePointer.exchange (nullptr, std::memory_order_acq_rel);
        }
        delete doomed;
    }

    // [any] The current instance without touching the count; null before creation and after release.
    static T* instance() noexcept { return instancePointer.load (std::memory_order_acquire); }

    static int referenceCount()
    {
        CMBXScopedLock guard (classLock);
        return count;
    }

    // The class lock exists for the whole run, before the instance and after it.
    static CMBXCriticalSection& getClassLock() noexcept { return classLock; }

protected:
    CMBXSingleton() = default;

private:
    inline static CMBXCriticalSection classLock;
    inline static int count = 0;
    inline static std::atomic<T*> instancePointer { nullptr };
};
