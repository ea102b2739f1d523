#pragma once

#include "device/common/HidAccess.h"
#include "device/usb/SimulatedBus.h"

#include <map>
#include <mutex>

// The HID functions of the devices on a simulated bus, as the platform's HID access shows them.
namespace plektra::usb
{
class SimulatedHid : public device::HidAccess
{
public:
    explicit SimulatedHid (SimulatedBus& bus);

    std::vector<std::string> devices() override;
    Handle open (const std::string& path) override;
    void close (Handle handle) override;
    bool attributes (Handle handle, Attributes& out) override;
    bool caps (Handle handle, Caps& out) override;
    int writeReport (Handle handle, const std::uint8_t* report, int length) override;
    int readReport (Handle handle, std::uint8_t* buffer, int capacity, int timeoutMs) override;

private:
    std::shared_ptr<SimulatedFunction> functionOf (Handle handle);

    SimulatedBus& bus;
    std::mutex lock;
    std::map<Handle, std::weak_ptr<SimulatedFunction>> handles;
    Handle next = 1;
};
} // namespace plektra::usb
