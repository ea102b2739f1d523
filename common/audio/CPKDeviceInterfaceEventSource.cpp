#include "common/audio/CPKDeviceInterfaceEventSource.h"

#include "platform/wdm/DeviceInterfaces.h"

#include <mutex>

// The registry calls copies of its listeners outside its lock, so a call can still arrive after
// removal: the sink sits behind a flag that `stop` clears under the same lock.
struct CPKDeviceInterfaceEventSource::Shared
{
    std::mutex lock;
    Sink sink;
};

CPKDeviceInterfaceEventSource::CPKDeviceInterfaceEventSource (std::string cls)
    : shared (std::make_shared<Shared>()), interfaceClass (std::move (cls))
{
}

CPKDeviceInterfaceEventSource::~CPKDeviceInterfaceEventSource() { stop(); }

bool CPKDeviceInterfaceEventSource::start (Sink sink)
{
    stop();
    {
        std::lock_guard g (shared->lock);
        shared->sink = std::move (sink);
    }
    auto s = shared;
    const auto wanted = interfaceClass;
    listenerId = plektra::wdm::DeviceInterfaces::system().addListener (
        [s, wanted] (const std::string& cls, const std::string&, bool enabled) {
            if (cls != wanted)
                return;
            std::lock_guard g (s->lock);
            if (s->sink)
                s->sink (enabled);
        });
    return listenerId != 0;
}

void CPKDeviceInterfaceEventSource::stop()
{
    if (listenerId != 0)
        plektra::wdm::DeviceInterfaces::system().removeListener (listenerId);
    listenerId = 0;
    std::lock_guard g (shared->lock);
    shared->sink = nullptr;
}
