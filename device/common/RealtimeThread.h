#pragma once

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
// [any] The CPU a bus clock and the stream thread it wakes can share: the highest one the calling
// thread may run on (the lower ones take more of the system's own interrupts), or -1 where there
// is only one.
int sharedStreamCpu() noexcept;
// [any] Keeps the calling thread on `cpu`; false when the system refuses.
bool pinCurrentToCpu (int cpu) noexcept;
// [any] A real-time calling thread above `belowMaximum` steps under the highest priority goes
// down to it; any other is left as it is.
void lowerCurrentTo (int belowMaximum) noexcept;
} // namespace plektra::device
