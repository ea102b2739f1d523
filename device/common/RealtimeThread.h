#pragma once

#include <string>
#include <thread>

// Real-time scheduling for the threads that carry audio periods (the bus clock, the daemon's
// connections, the stream workers): SCHED_FIFO when the system allows it, otherwise the thread
// keeps its normal class without complaint.
namespace plektra::device
{
// The bus clock, and the USB event thread in its place, are the hardware's frame timer: a stream
// thread that shares their CPU stays under them, as a program stays under an interrupt.
constexpr int busClockBelowMaximum = 5;

// [any] `belowMaximum` steps under the highest FIFO priority; true when granted.
bool raiseToRealtime (std::thread& thread, int belowMaximum) noexcept;
// [any] The same for the calling thread.
bool raiseCurrentToRealtime (int belowMaximum) noexcept;
// [any] FIFO priority `priority` itself (kept within the system's range); true when granted. For
// the threads that follow a real-time sound server's periods, which stay under the server's own.
bool setRealtimePriority (std::thread& thread, int priority) noexcept;
bool setCurrentRealtimePriority (int priority) noexcept;
// [any] The CPU a bus clock and the stream thread it wakes can share: the highest one the calling
// thread may run on (the lower ones take more of the system's own interrupts), or -1 where there
// is only one.
int sharedStreamCpu() noexcept;
// [any] Keeps the calling thread on `cpu`; false when the system refuses.
bool pinCurrentToCpu (int cpu) noexcept;
// [any] A real-time calling thread above `belowMaximum` steps under the highest priority goes
// down to it; any other is left as it is.
void lowerCurrentTo (int belowMaximum) noexcept;
// [any] The same with the FIFO priority itself: a real-time calling thread above `priority` goes
// down to it.
void lowerCurrentToPriority (int priority) noexcept;

// [message, once at the start] Keeps the pages the process has touched, and those it touches from
// now on, in memory (mlockall, lazily for what is not touched yet), so that a sound-system
// callback never waits for the kernel to bring code or a buffer back. Done only where the
// system lets it lock without a limit (RLIMIT_MEMLOCK unlimited, or CAP_IPC_LOCK): under a limit
// a later allocation would fail once the limit was reached. What was done, for the log.
std::string lockMemory();
} // namespace plektra::device
