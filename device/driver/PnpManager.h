#pragma once

#include "device/driver/FunctionDevice.h"
#include "platform/usb/UsbBus.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Plug and Play for the driver: builds a device stack (bus device object + the driver's function
// device) for every interface that arrives on a bus, starts it, and removes it when it goes.
namespace plektra::driver
{
class PnpManager
{
public:
    explicit PnpManager (usb::UsbBus& bus);
    ~PnpManager();

    std::vector<FunctionDevice*> devices() const;

private:
    struct Stack
    {
        std::shared_ptr<usb::UsbLowerDevice> usb;
        std::unique_ptr<wdm::DeviceObject> physical;
        std::unique_ptr<FunctionDevice> function;
    };
    void arrived (std::shared_ptr<usb::UsbLowerDevice> usb);
    void removed (std::shared_ptr<usb::UsbLowerDevice> usb);

    usb::UsbBus& bus;
    mutable std::mutex lock;
    std::vector<std::unique_ptr<Stack>> stacks;
    int nextInstance = 0;
};
} // namespace plektra::driver
