#include "device/common/RealtimeThread.h"

#include <pthread.h>
#include <sched.h>

namespace plektra::device
{
namespace
{
bool raise (pthread_t thread, int belowMaximum) noexcept
{
    sched_param p {};
    const int top = sched_get_priority_max (SCHED_FIFO);
    const int bottom = sched_get_priority_min (SCHED_FIFO);
    p.sched_priority = top - belowMaximum < bottom ? bottom : top - belowMaximum;
    return pthread_setschedparam (thread, SCHED_FIFO, &p) == 0;
}
} // namespace

bool raiseToRealtime (std::thread& thread, int belowMaximum) noexcept
{
    return thread.joinable() && raise (thread.native_handle(), belowMaximum);
}

bool raiseCurrentToRealtime (int belowMaximum) noexcept
{
    return raise (pthread_self(), belowMaximum);
}

int sharedStreamCpu() noexcept
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof allowed, &allowed) != 0 || CPU_COUNT (&allowed) < 2)
        return -1;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET (cpu, &allowed))
            return cpu;
    return -1;
}

void lowerCurrentTo (int belowMaximum) noexcept
{
    int policy = 0;
    sched_param p {};
    if (pthread_getschedparam (pthread_self(), &policy, &p) != 0 || (policy != SCHED_FIFO && policy != SCHED_RR))
        return;
    if (p.sched_priority > sched_get_priority_max (SCHED_FIFO) - belowMaximum)
        raise (pthread_self(), belowMaximum);
}

bool pinCurrentToCpu (int cpu) noexcept
{
    if (cpu < 0 || cpu >= CPU_SETSIZE)
        return false;
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (cpu, &one);
    return sched_setaffinity (0, sizeof one, &one) == 0;
}
} // namespace plektra::device
