#pragma once

#include <mutex>

// The lock of the library's players and recorders: recursive, as its users re-enter it on one thread.
// The audio thread only ever uses tryEnter.
class CCriticalSection
{
public:
    CCriticalSection() = default;
    virtual ~CCriticalSection() = default;

    CCriticalSection (const CCriticalSection&) = delete;
    CCriticalSection& operator= (const CCriticalSection&) = delete;

    void enter() { mutex.lock(); }
    bool tryEnter() noexcept { return mutex.try_lock(); }
    void leave() noexcept { mutex.unlock(); }

private:
    std::recursive_mutex mutex;
};

// Scope guard for CCriticalSection::enter / leave.
class CCriticalSectionLock
{
public:
    explicit CCriticalSectionLock (CCriticalSection& s) : section (s) { section.enter(); }
    ~CCriticalSectionLock() { section.leave(); }
    CCriticalSectionLock (const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator= (const CCriticalSectionLock&) = delete;

private:
    CCriticalSection& section;
};
