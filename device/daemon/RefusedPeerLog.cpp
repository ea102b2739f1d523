/*
 * Turns each refusal into text for the caller to write, keeping the counters and the time of the
 * last line under one mutex.
 */
#include "device/daemon/RefusedPeerLog.h"

namespace plektra::daemon
{
std::string RefusedPeerLog::refused (long uid, long pid, long ownUid, Clock::time_point now)
{
    std::lock_guard g (lock);
    ++total;
    const auto serves = "this daemon serves user " + std::to_string (ownUid) + " only\n";
    const auto who = "user " + std::to_string (uid) + " (process " + std::to_string (pid) + ")";
    if (total <= static_cast<std::uint64_t> (saidOneByOne))
    {
        lastSaid = now;
        return "plekdrvd: refused a program of " + who + ": " + serves;
    }
    // Counted before the time check, so the line includes this refusal: a sixth 10 s after the
    // fifth is held back, a seventh at 61 s says "2 more" and "7 in all".
    ++unsaid;
    if (now - lastSaid < between)
        return {};
    const auto count = unsaid;
    unsaid = 0;
    lastSaid = now;
    return "plekdrvd: refused " + std::to_string (count) + " more program" + (count == 1 ? "" : "s")
           + " of other users since the last such line (" + std::to_string (total) + " in all), the latest of " + who + ": " + serves;
}
} // namespace plektra::daemon
