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
} // namespace plektra::device
