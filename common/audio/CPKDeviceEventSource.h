#pragma once

#include <functional>
#include <memory>
#include <vector>

// Where the audio device learns that the guitar interface was plugged in or out. The device's
// notification thread starts one source and handles its events in order; tests inject their own.
class CPKDeviceEventSource
{
public:
    // true: the interface arrived; false: it was removed. May be called on any thread, also after
    // `stop` has begun; it must return quickly.
    using Sink = std::function<void (bool arrived)>;

    virtual ~CPKDeviceEventSource() = default;

    // Starts watching; false when the registration failed (the device then hears of no change).
    virtual bool start (Sink sink) = 0;
    // After this returns the sink is not called again.
    virtual void stop() = 0;
};

// The program's source: the device interfaces of a driver that runs in this process, and the
// device daemon's notices of the interfaces it serves.
std::unique_ptr<CPKDeviceEventSource> createDefaultDeviceEventSource();

// Runs every source; when one cannot start, that is logged and `pollingFallback` runs besides the
// others. The whole fails to start only when the fallback cannot start either.
std::unique_ptr<CPKDeviceEventSource> combineDeviceEventSources (std::vector<std::unique_ptr<CPKDeviceEventSource>> sources,
                                                                  std::unique_ptr<CPKDeviceEventSource> pollingFallback);
