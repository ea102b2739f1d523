#pragma once

#include "device/driver/DeviceState.h"
#include "device/driver/GsifPort.h"
#include "platform/usb/UsbLowerDevice.h"
#include "platform/wdm/DeviceObject.h"
#include "platform/wdm/DriverKey.h"
#include "platform/wdm/IoCounter.h"

#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <string>

// The driver's function device on top of one interface: Plug and Play, power, the device interface,
// the child device for a kernel-mode audio driver, and the control requests.
namespace plektra::driver
{
enum class PnpState : std::uint32_t { notStarted = 0, started = 1, stopPending = 2, removePending = 3, surpriseRemoved = 4, removed = 5 };

class FunctionDevice
{
public:
    FunctionDevice (std::shared_ptr<usb::UsbLowerDevice> usb, wdm::DeviceObject& physical, std::string instance);
    ~FunctionDevice();

    wdm::NTSTATUS dispatch (wdm::Irp& irp);
    wdm::DeviceObject& deviceObject() { return self; }
    PnpState pnpState() const { return state.load(); }
    DeviceState* deviceState() const { return devState; }
    GsifPort& gsif() { return gsifPort; }
    const std::string& interfaceLink() const { return link; }
    wdm::DeviceObject* child() { return childDevice.get(); }
    std::atomic<int> interfaceReferences { 0 };

private:
    wdm::NTSTATUS pnp (wdm::Irp& irp);
    wdm::NTSTATUS childPnp (wdm::Irp& irp);
    wdm::NTSTATUS power (wdm::Irp& irp);
    wdm::NTSTATUS deviceControl (wdm::Irp& irp);
    wdm::NTSTATUS createOrClose (wdm::Irp& irp);
    wdm::NTSTATUS createDeviceState();
    void freeDeviceState();

    std::shared_ptr<usb::UsbLowerDevice> usb;
    wdm::DeviceObject self;
    std::unique_ptr<wdm::DeviceObject> childDevice;
    wdm::IoCounter counter;
    std::atomic<PnpState> state { PnpState::notStarted };
    PnpState previousState = PnpState::notStarted;
    std::uint32_t devicePower = 1, systemPower = 1;
    std::string link;
    wdm::DriverKey key;
    DeviceState* devState = nullptr;
    std::unique_ptr<DeviceState> ownedState;
    GsifPort gsifPort { devState };
    std::mutex openLock;
    std::map<const wdm::UserProcess*, int> openHandles;   // open handles per program
};
} // namespace plektra::driver
