/*
 * Runs a subclass's run on one pthread and ends it by agreement. start clears the stop request,
 * marks the object running and creates the thread; threadProc applies the priority, calls run,
 * then clears running and signals ended. stop raises the request, waits for that signal and joins,
 * so run has to poll isStopRequested to end early. handle and hasHandle have no lock, so start and
 * stop calls must not overlap.
 */
#include "externals/Kelpie/library/transport/CThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The subclass part is already gone here, so a subclass calls stopForDestruction in its own
// destructor; this second call then finds no handle and returns at once.
CThread::~CThread()
{
    stopForDestruction();
}

void CThread::stopForDestruction()
{
    if (stop (stopTimeoutMs))
        return;
    std::fprintf (stderr, "CThread: a background thread did not end within %d ms; waiting for it\n", stopTimeoutMs);
    stop (-1);
}

void CThread::sleep (int ms)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

bool CThread::start (int priority)
{
    if (! stop (stopTimeoutMs))
        return false;
    stopRequest.store (false, std::memory_order_release);
    requestedPriority = std::clamp (priority, 0, 10);
    // Set before the thread exists: otherwise a stop right after start could see false, skip its
    // timed wait and block in the join.
    running.store (true, std::memory_order_release);
    if (pthread_create (&handle, nullptr, &CThread::threadProc, this) != 0)
    {
        running.store (false, std::memory_order_release);
        return false;
    }
    hasHandle = true;
    return true;
}

bool CThread::stop (int timeoutMs)
{
    stopRequest.store (true, std::memory_order_release);
    if (! hasHandle)
        return true;
    {
        std::unique_lock<std::mutex> lock (endMutex);
        auto done = [this] { return ! running.load (std::memory_order_acquire); };
        if (timeoutMs < 0)
            ended.wait (lock, done);
        else if (! ended.wait_for (lock, std::chrono::milliseconds (timeoutMs), done))
            return false;
    }
    // running is already false, so the join waits only for the last lines of threadProc.
    pthread_join (handle, nullptr);
    hasHandle = false;
    return true;
}

void* CThread::threadProc (void* arg)
{
    auto* self = static_cast<CThread*> (arg);
    self->applyPriority (self->requestedPriority);
    self->run();
    {
        // Clearing the flag under the mutex keeps the change from slipping between a waiter's
        // check and its sleep, which would lose the wakeup.
        std::lock_guard<std::mutex> lock (self->endMutex);
        self->running.store (false, std::memory_order_release);
    }
    self->ended.notify_all();
    return nullptr;
}

void CThread::applyPriority (int priority) noexcept
{
    // Failures (no permission for real-time scheduling or for a negative nice) are ignored: the thread
    // then runs at the priority it inherited.
    if (priority <= 0)
    {
        sched_param p {};
        pthread_setschedparam (pthread_self(), SCHED_IDLE, &p);
        return;
    }
    if (priority >= 9)
    {
        sched_param p {};
        p.sched_priority = priority >= 10 ? 80 : 60;
        if (pthread_setschedparam (pthread_self(), SCHED_FIFO, &p) == 0)
            return;
    }
    // A refused real-time request lands here too: 9 becomes nice -10 and 10 becomes -15.
    static constexpr int niceByPriority[11] = { 19, 10, 5, 5, 5, 0, 0, -5, -5, -10, -15 };
    setpriority (PRIO_PROCESS, static_cast<id_t> (syscall (SYS_gettid)), niceByPriority[priority]);
}
