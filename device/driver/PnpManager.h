#pragma once

#include "device/driver/FunctionDevice.h"
#include "device/driver/StreamEngine.h"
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

    // [any] The buffer client's round trip through the first interface that streams to one: the
    // frames from the interface's input to its output (StreamEngine::handBackRoundTrip), with the
    // period and rate it was seen at. All 0 while no such stream runs. `shortest` is the least the
    // design lets it be: the captured period, the playback half and the output requests in flight;
    // the figure is that, or one period more while the output queue holds its spare period.
    struct RoundTrip
    {
        int frames = 0, period = 0, rate = 0;
        int shortest = 0;
    };
    RoundTrip handBackRoundTrip() const;
    // [any] The hand-back queue's drops and underruns, summed over the interfaces present.
    StreamEngine::HandBackCounts handBackCounts() const;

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
