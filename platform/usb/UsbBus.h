#pragma once

#include "platform/usb/UsbLowerDevice.h"

#include <functional>
#include <memory>

// A source of USB devices: arrival and removal of devices, which the Plug and Play side turns into
// device stacks.
namespace plektra::usb
{
class UsbBus
{
public:
    virtual ~UsbBus() = default;

    struct Listener
    {
        std::function<void (std::shared_ptr<UsbLowerDevice>)> arrived;
        std::function<void (std::shared_ptr<UsbLowerDevice>)> removed;
    };
    // Reports every device already present through `arrived` before returning.
    virtual void setListener (Listener listener) = 0;
};
} // namespace plektra::usb
