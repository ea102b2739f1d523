#pragma once

#include "device/common/RealtimeThread.h"

#include <pthread.h>
#include <sched.h>
#include <thread>

// What the tests of real-time scheduling ask of the calling thread and of the system.
namespace plektra::test
{
// The calling thread's FIFO priority, 0 when it is not a FIFO thread.
inline int fifoPriority()
{
    int policy = 0;
    sched_param p {};
    return pthread_getschedparam (pthread_self(), &policy, &p) == 0 && policy == SCHED_FIFO ? p.sched_priority : 0;
}

// Whether this user may run FIFO threads at all (tried on a thread of its own).
inline bool realtimeAllowed()
{
    bool granted = false;
    std::thread probe ([&] { granted = device::setCurrentRealtimePriority (1); });
    probe.join();
    return granted;
}
} // namespace plektra::test
