#include "device/common/HidAccess.h"

#include "device/common/DeviceProtocol.h"
#include "device/common/HidAccessHidraw.h"

#include <mutex>

namespace plektra::device
{
namespace
{
std::mutex hidLock;
std::shared_ptr<HidAccess> hidAccess;
std::shared_ptr<HidAccess> (*hidFactory)() = nullptr;
std::shared_ptr<HidAccess> systemHid;
} // namespace

std::shared_ptr<HidAccess> HidAccess::current()
{
    std::lock_guard g (hidLock);
    if (hidAccess == nullptr && hidFactory != nullptr)
        hidAccess = hidFactory();
    if (hidAccess != nullptr)
        return hidAccess;
    // Not kept as the current one: a factory that found nothing (no daemon yet) is asked again.
    if (systemHid == nullptr)
        systemHid = std::make_shared<HidAccessHidraw> (usbVendorId, usbProductId);
    return systemHid;
}

void HidAccess::setCurrent (std::shared_ptr<HidAccess> hid)
{
    std::lock_guard g (hidLock);
    hidAccess = std::move (hid);
}

void HidAccess::setFactory (std::shared_ptr<HidAccess> (*factory)())
{
    std::lock_guard g (hidLock);
    hidFactory = factory;
}
} // namespace plektra::device
