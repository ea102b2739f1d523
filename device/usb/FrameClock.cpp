#include "device/usb/FrameClock.h"

namespace plektra::usb
{
FrameClock::FrameClock (std::int64_t p, std::int64_t m) noexcept : period (p > 0 ? p : 1), maxBacklog (m > 0 ? m : 1) {}

void FrameClock::restart (std::int64_t nowNs) noexcept
{
    deadline = nowNs + period;
}

int FrameClock::due (std::int64_t nowNs) noexcept
{
    if (nowNs < deadline)
        return 0;
    std::int64_t frames = (nowNs - deadline) / period + 1;
    if (frames > 1)
        ++late;
    if (frames > largest)
        largest = frames;
    if (frames > maxBacklog)
    {
        // Bursting through seconds of frames would only flood the streams: start again from now.
        skipped += static_cast<std::uint64_t> (frames - maxBacklog);
        deadline = nowNs + period;
        return static_cast<int> (maxBacklog);
    }
    deadline += frames * period;
    return static_cast<int> (frames);
}
} // namespace plektra::usb
