#pragma once

#include <thread>

// Real-time scheduling for the threads that carry audio periods (the bus clock, the daemon's
// connections, the stream workers): SCHED_FIFO when the system allows it, otherwise the thread
// keeps its normal class without complaint.
namespace plektra::device
{
// [any] `belowMaximum` steps under the highest FIFO priority; true when granted.
bool raiseToRealtime (std::thread& thread, int belowMaximum) noexcept;
// [any] The same for the calling thread.
bool raiseCurrentToRealtime (int belowMaximum) noexcept;
} // namespace plektra::device
