#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A program's subscription to the device daemon's interface arrivals and removals, on a connection
// of its own. Not a thread: the owner polls fd() in its own loop and calls read() when it is
// readable. The set of interfaces told so far is kept here, so that what the daemon tells twice
// around the subscription reaches the owner once, and a daemon that goes away is told as the
// removal of every interface it served.
namespace plektra::daemon
{
struct InterfaceChange
{
    bool arrived = false;      // false: removed
    bool simulated = false;    // the daemon's virtual interface, not one on the USB bus
    bool atSubscribe = false;  // there already when the subscription was made
    std::string link;
};

// When to look for a daemon again while none answers: after waits that double from 250 ms to 2 s.
// Kept as a moment, not a poll time-out, so that other wake-ups of the owner's loop never put the
// next look off.
class ReconnectWait
{
public:
    using Clock = std::chrono::steady_clock;
    // The owner's poll time-out, in ms: 0 when a look is due.
    int msToNextLook (Clock::time_point now = Clock::now()) const
    {
        return static_cast<int> (std::max<std::int64_t> (0, std::chrono::duration_cast<std::chrono::milliseconds> (next - now).count()));
    }
    bool due (Clock::time_point now = Clock::now()) const { return now >= next; }
    void failed (Clock::time_point now = Clock::now())
    {
        next = now + wait;
        wait = std::min (wait * 2, longest);
    }
    void succeeded() { wait = first; }

private:
    static constexpr std::chrono::milliseconds first { 250 }, longest { 2000 };
    std::chrono::milliseconds wait = first;
    Clock::time_point next {};
};

class DaemonSubscription
{
public:
    DaemonSubscription() = default;
    ~DaemonSubscription();
    DaemonSubscription (const DaemonSubscription&) = delete;
    DaemonSubscription& operator= (const DaemonSubscription&) = delete;

    // Connects and subscribes to the interfaces of `interfaceClass` (empty: the driver's own).
    // False when no daemon answers or it refuses; the subscription is then closed.
    bool open (const std::string& socketPath, const std::string& interfaceClass = {});
    // Forgets the connection and the interfaces told, without telling their removal.
    void close();
    bool isOpen() const { return fd >= 0; }
    // The descriptor to poll for input; -1 when closed.
    int descriptor() const { return fd; }

    // Appends what the daemon has told since the last call, without waiting. False when the daemon
    // closed the connection: every interface still known is then appended as removed and the
    // subscription is closed.
    bool read (std::vector<InterfaceChange>& out);

    // The interfaces told present, by link.
    const std::set<std::string>& present() const { return known; }

private:
    int fd = -1;
    std::set<std::string> known;
    std::set<std::string> simulatedLinks;
};
} // namespace plektra::daemon
