/*
 * Compares the presence of a device interface with the last known state at a fixed interval and
 * calls the sink when it differs. start takes the first state and launches the thread; stop wakes
 * the thread and joins it. The mutex guards just the stopping flag, and the sink runs on the
 * polling thread.
 */
#include "common/audio/CPKPollingEventSource.h"

#include "device/common/DeviceIo.h"

#include <cstdio>

void logDeviceEventProblem (const char* text) { std::fprintf (stderr, "Plektra: %s\n", text); }

CPKPollingEventSource::CPKPollingEventSource (std::string cls, std::chrono::milliseconds every)
    : interfaceClass (std::move (cls)), interval (every)
{
}

CPKPollingEventSource::~CPKPollingEventSource() { stop(); }

bool CPKPollingEventSource::interfacePresent() const
{
    // A yes or no for the whole class: with two interfaces present, losing one changes nothing.
    return ! plektra::device::DeviceIo::current()->interfaces (interfaceClass).empty();
}

bool CPKPollingEventSource::start (Sink s)
{
    stop();
    {
        std::lock_guard g (lock);
        stopping = false;
    }
    sink = std::move (s);
    // The state is taken here, not when the thread first runs: a change made right after start
    // returns is a change, however late the thread gets going.
    const bool present = interfacePresent();
    poller = std::thread ([this, present] { run (present); });
    return true;
}

void CPKPollingEventSource::stop()
{
    if (! poller.joinable())
        return;
    {
        std::lock_guard g (lock);
        // Set under the lock so that the change cannot slip in between the thread's test of the
        // flag and its sleep, which would lose the wake-up.
        stopping = true;
    }
    wake.notify_all();
    // The sink must not call stop: a thread cannot join itself.
    poller.join();
}

void CPKPollingEventSource::run (bool present)
{
    for (;;)
    {
        {
            std::unique_lock g (lock);
            // True means stop was requested, at once and not after the full interval; false means
            // the interval has passed and it is time to ask again.
            if (wake.wait_for (g, interval, [this] { return stopping; }))
                return;
        }
        const bool now = interfacePresent();
        if (now != present)
        {
            present = now;
            sink (now);
        }
    }
}
