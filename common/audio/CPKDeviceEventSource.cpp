#include "common/audio/CPKDeviceEventSource.h"

#include "common/audio/CPKDaemonEventSource.h"
#include "common/audio/CPKDeviceInterfaceEventSource.h"
#include "common/audio/CPKPollingEventSource.h"
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DeviceDaemon.h"

#include <vector>

namespace
{
// Several sources as one. A source that cannot start is logged, and the device stack is then
// polled in its place: a working source beside it may not hear of the same interfaces (the
// in-process driver's notices say nothing of a real interface on the USB bus).
class CombinedEventSource : public CPKDeviceEventSource
{
public:
    explicit CombinedEventSource (std::unique_ptr<CPKDeviceEventSource> pollingFallback) : fallback (std::move (pollingFallback)) {}

    void add (std::unique_ptr<CPKDeviceEventSource> s) { sources.push_back (std::move (s)); }

    bool start (Sink sink) override
    {
        bool anyFailed = false;
        for (auto& s : sources)
            if (! s->start (sink))
                anyFailed = true;
        if (anyFailed)
        {
            logDeviceEventProblem ("a device-change notification source could not start; polling for the interface instead");
            polling = fallback != nullptr && fallback->start (sink);
            return polling;
        }
        return true;
    }
    void stop() override
    {
        for (auto& s : sources)
            s->stop();
        if (polling)
            fallback->stop();
        polling = false;
    }

private:
    std::vector<std::unique_ptr<CPKDeviceEventSource>> sources;
    std::unique_ptr<CPKDeviceEventSource> fallback;
    bool polling = false;
};
} // namespace

std::unique_ptr<CPKDeviceEventSource> combineDeviceEventSources (std::vector<std::unique_ptr<CPKDeviceEventSource>> sources,
                                                                  std::unique_ptr<CPKDeviceEventSource> pollingFallback)
{
    auto combined = std::make_unique<CombinedEventSource> (std::move (pollingFallback));
    for (auto& s : sources)
        combined->add (std::move (s));
    return combined;
}

std::unique_ptr<CPKDeviceEventSource> createDefaultDeviceEventSource()
{
    std::vector<std::unique_ptr<CPKDeviceEventSource>> sources;
    sources.push_back (std::make_unique<CPKDeviceInterfaceEventSource> (plektra::device::interfaceClassGuid));
    // The program reaches the interface, real or virtual, only through the daemon, so the daemon
    // tells when it is there. The system's USB events are not asked: one comes before the daemon
    // serves the interface, and the device, taking that for the arrival, would not open the
    // interface and would ignore the daemon's arrival after it.
    sources.push_back (std::make_unique<CPKDaemonEventSource> (plektra::daemon::DeviceDaemon::defaultPath(), plektra::device::interfaceClassGuid));
    return combineDeviceEventSources (std::move (sources),
                                      std::make_unique<CPKPollingEventSource> (plektra::device::interfaceClassGuid));
}
