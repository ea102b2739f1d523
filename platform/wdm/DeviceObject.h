#pragma once

#include "platform/wdm/Irp.h"

#include <functional>
#include <memory>
#include <string>

// A device object in a device stack. The driver that created it dispatches its requests; the lower
// object is the next one down the stack (the bus's physical device object at the bottom).
namespace plektra::wdm
{
struct DeviceObject
{
    using Dispatch = std::function<NTSTATUS (DeviceObject&, Irp&)>;

    std::string name;
    void* extension = nullptr;            // the driver's per-device record
    DeviceObject* lower = nullptr;        // attached-to device
    DeviceObject* upper = nullptr;        // device attached on top (the stack grows upwards)
    Dispatch dispatch;                    // the owning driver's dispatch routine
    bool initialising = true;
    bool powerPageable = false;
    int references = 0;

    // The top of the stack this object belongs to.
    DeviceObject* top()
    {
        auto* d = this;
        while (d->upper != nullptr)
            d = d->upper;
        return d;
    }
};

// Sends a request to a device object's driver (IoCallDriver); a device with no driver completes it
// with its status unchanged.
inline NTSTATUS callDriver (DeviceObject& device, Irp& irp)
{
    if (! device.dispatch)
        return irp.status;
    return device.dispatch (device, irp);
}
} // namespace plektra::wdm
