#pragma once

#include <cstdint>

// What paces the simulated bus's real-time clock when the monotonic clock should not: the
// computer's sound system. Its period is the bus's clock, so the interface and the sound card
// never drift apart.
namespace plektra::usb
{
class BusPacer
{
public:
    virtual ~BusPacer() = default;

    // [bus clock] Waits at most `timeoutNs` for the pacer's next period; returns the 1 ms frames
    // that came due with it (0: none in that time), or -1 once the pacer has stopped for good
    // (the sound system went away): the clock then goes by the monotonic clock.
    virtual int waitFrames (std::int64_t timeoutNs) = 0;
    // [bus clock] No transfer is queued, and the clock sleeps until one is (true), or it runs
    // again (false): an idle pacer need not wake it, and the frames of the pause are not due.
    virtual void setIdle (bool idle) {}
    // [any] The FIFO priority the clock takes while this pacer paces it, 0 for the bus's own. A
    // real-time sound server's threads must never wait for the clock, which only follows their
    // periods: the clock then stays under them.
    virtual int clockPriority() const { return 0; }
};
} // namespace plektra::usb
