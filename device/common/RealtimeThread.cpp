/*
 * Asks the system for SCHED_FIFO priorities, CPU affinity and locked memory. Priority changes go
 * through one helper that clamps to the FIFO range: the relative functions count down from the
 * system's maximum, the others pass the priority itself. A refused priority leaves the thread's
 * scheduling unchanged, and the lowering functions touch only threads that are already real-time.
 */
#include "device/common/RealtimeThread.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>

namespace plektra::device
{
namespace
{
bool setFifo (pthread_t thread, int priority) noexcept
{
    sched_param p {};
    const int top = sched_get_priority_max (SCHED_FIFO);
    const int bottom = sched_get_priority_min (SCHED_FIFO);
    // On Linux the FIFO range is 1 to 99, so 0 becomes 1 and 120 becomes 99.
    p.sched_priority = priority < bottom ? bottom : priority > top ? top : priority;
    return pthread_setschedparam (thread, SCHED_FIFO, &p) == 0;
}

bool raise (pthread_t thread, int belowMaximum) noexcept
{
    // With a maximum of 99, 5 steps below it is 94.
    return setFifo (thread, sched_get_priority_max (SCHED_FIFO) - belowMaximum);
}

// CAP_IPC_LOCK in the effective set: locking is not bounded by RLIMIT_MEMLOCK.
bool mayLockWithoutLimit()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("CapEff:", 0) == 0)
        {
            try
            {
                // The value is a hex mask and CAP_IPC_LOCK is bit 14, so 4000 passes and 3fff does
                // not. stoull throws when it finds no number, which counts as not having the
                // capability.
                return (std::stoull (line.substr (7), nullptr, 16) & (1ull << 14)) != 0;
            }
            catch (const std::exception&)
            {
                return false;
            }
        }
    return false;
}
} // namespace

bool raiseToRealtime (std::thread& thread, int belowMaximum) noexcept
{
    // A thread that was never started or is already joined has no usable native handle, so
    // joinable() comes first.
    return thread.joinable() && raise (thread.native_handle(), belowMaximum);
}

bool raiseCurrentToRealtime (int belowMaximum) noexcept
{
    return raise (pthread_self(), belowMaximum);
}

bool setRealtimePriority (std::thread& thread, int priority) noexcept
{
    return thread.joinable() && setFifo (thread.native_handle(), priority);
}

bool setCurrentRealtimePriority (int priority) noexcept
{
    return setFifo (pthread_self(), priority);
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
    lowerCurrentToPriority (sched_get_priority_max (SCHED_FIFO) - belowMaximum);
}

void lowerCurrentToPriority (int priority) noexcept
{
    int policy = 0;
    sched_param p {};
    // SCHED_RR counts as real-time too, but a thread lowered from it ends up in SCHED_FIFO.
    if (pthread_getschedparam (pthread_self(), &policy, &p) != 0 || (policy != SCHED_FIFO && policy != SCHED_RR))
        return;
    if (p.sched_priority > priority)
        setFifo (pthread_self(), priority);
}

std::string lockMemory()
{
    rlimit limit {};
    const bool unlimited = ::getrlimit (RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
    if (! unlimited && ! mayLockWithoutLimit())
        return "memory not locked: the system allows " + std::to_string (limit.rlim_cur / 1024)
               + " kB of locked memory (raise RLIMIT_MEMLOCK, as the audio group's limits do, to keep the daemon's pages in memory)";
    // Lazily: a thread's stack or a mapping is locked page by page as it is touched, so that
    // locking costs no more memory than the process uses.
    if (::mlockall (MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0)
        return "memory locked: the pages in use stay in memory";
    // Saved at once, since building the string may change errno.
    const int error = errno;
    return std::string ("memory not locked: ") + std::strerror (error);
}

bool pinCurrentToCpu (int cpu) noexcept
{
    // Also turns away the -1 that sharedStreamCpu() returns when there is no CPU to share.
    if (cpu < 0 || cpu >= CPU_SETSIZE)
        return false;
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (cpu, &one);
    return sched_setaffinity (0, sizeof one, &one) == 0;
}
} // namespace plektra::device
