#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pthread.h>

// Background thread of the library's players and recorders. A thread that has not ended within the
// wait of stop is left to finish on its own: it may be inside a file call or hold a player lock, so it
// is never killed, never restarted and never has its object freed under it.
class CThread
{
public:
    static constexpr int stopTimeoutMs = 5000;

    CThread() = default;
    virtual ~CThread();

    CThread (const CThread&) = delete;
    CThread& operator= (const CThread&) = delete;

    virtual void run() = 0;
    // Stops a running thread first (as stop(5000)); false, with nothing started, when it did not end.
    // Priority 0 idles, 1 to 8 map to nice levels, 9 and 10 ask for SCHED_FIFO; a refused priority is
    // ignored.
    virtual bool start (int priority);

    // Sets the stop request and waits for the thread (no limit when negative). False when it still runs.
    bool stop (int timeoutMs);
    bool isThreadRunning() const noexcept { return running.load (std::memory_order_acquire); }
    bool isStopRequested() const noexcept { return stopRequest.load (std::memory_order_acquire); }
    static void sleep (int ms);

protected:
    // For subclass destructors, before their members go: waits the usual 5000 ms, then, logging,
    // without limit, since run must never outlive the object.
    void stopForDestruction();

private:
    static void* threadProc (void* self);
    void applyPriority (int priority) noexcept;

    pthread_t handle {};
    bool hasHandle = false;
    std::atomic<bool> running { false };
    std::atomic<bool> stopRequest { false };
    std::mutex endMutex;
    std::condition_variable ended;
    int requestedPriority = 3;
};
