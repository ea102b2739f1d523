#include "common/audio/CPKDeviceEventSource.h"

#include "common/audio/CPKDeviceInterfaceEventSource.h"
#include "common/audio/CPKUdevEventSource.h"
#include "device/common/DeviceProtocol.h"

#include <vector>

namespace
{
// Several sources as one: it runs when at least one of them could start.
class CombinedEventSource : public CPKDeviceEventSource
{
public:
    void add (std::unique_ptr<CPKDeviceEventSource> s) { sources.push_back (std::move (s)); }

    bool start (Sink sink) override
    {
        bool any = false;
        for (auto& s : sources)
            any = s->start (sink) || any;
        return any;
    }
    void stop() override
    {
        for (auto& s : sources)
            s->stop();
    }

private:
    std::vector<std::unique_ptr<CPKDeviceEventSource>> sources;
};
} // namespace

std::unique_ptr<CPKDeviceEventSource> createDefaultDeviceEventSource()
{
    auto combined = std::make_unique<CombinedEventSource>();
    combined->add (std::make_unique<CPKDeviceInterfaceEventSource> (plektra::device::interfaceClassGuid));
    combined->add (std::make_unique<CPKUdevEventSource> (plektra::device::usbVendorId, plektra::device::usbProductId));
    return combined;
}
