#pragma once

#include <cstdint>

// The deadlines of a 1 ms frame clock on an absolute time line (nanoseconds of a monotonic
// clock). A thread that overslept learns how many frames are due and runs them all, so that no
// frame is lost to a late wake-up; only a backlog longer than `maxBacklog` frames (the process was
// stopped, or the machine suspended) is skipped, and counted.
namespace plektra::usb
{
class FrameClock
{
public:
    explicit FrameClock (std::int64_t periodNs = 1'000'000, std::int64_t maxBacklog = 1000) noexcept;

    // The first deadline is one period after `nowNs`.
    void restart (std::int64_t nowNs) noexcept;
    // Frames whose deadline has passed at `nowNs`; the next deadline moves past them.
    int due (std::int64_t nowNs) noexcept;
    std::int64_t nextDeadline() const noexcept { return deadline; }
    std::uint64_t skippedFrames() const noexcept { return skipped; }
    std::uint64_t lateWakeUps() const noexcept { return late; }   // calls that found more than one frame due
    std::int64_t largestBacklog() const noexcept { return largest; }   // most frames due at one call

private:
    std::int64_t period;
    std::int64_t maxBacklog;
    std::int64_t deadline = 0;
    std::uint64_t skipped = 0;
    std::uint64_t late = 0;
    std::int64_t largest = 0;
};
} // namespace plektra::usb
