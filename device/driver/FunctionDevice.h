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
    // Power states as the platform numbers them: system 1 working, device 1 D0 to 4 D3.
    std::uint32_t devicePowerState() const { return devicePower.load(); }
    std::uint32_t systemPowerState() const { return systemPower.load(); }
    // The capabilities the stack below answered with (the query-capabilities record, 64 bytes).
    static constexpr std::uint16_t capabilitiesBytes = 64;
    const std::uint8_t* deviceCapabilities() const { return capabilities; }
    DeviceState* deviceState() const { return devState; }
    GsifPort& gsif() { return gsifPort; }
    const std::string& interfaceLink() const { return link; }
    wdm::DeviceObject* child() { return childDevice.get(); }
    std::atomic<int> interfaceReferences { 0 };

private:
    wdm::NTSTATUS pnp (wdm::Irp& irp);
    wdm::NTSTATUS childPnp (wdm::Irp& irp);
    wdm::NTSTATUS childQueryInterface (wdm::Irp& irp);
    // A request of the child device sent through the parent's stack, with its answer taken back.
    wdm::NTSTATUS forwardToParent (wdm::Irp& irp);
    std::uint32_t deviceStateFor (std::uint32_t systemState) const;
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
    std::atomic<std::uint32_t> devicePower { 1 }, systemPower { 1 };
    std::uint8_t capabilities[capabilitiesBytes] {};
    std::string link;
    wdm::DriverKey key;
    DeviceState* devState = nullptr;
    std::unique_ptr<DeviceState> ownedState;
    GsifPort gsifPort { devState };
    std::mutex openLock;
    std::map<const wdm::UserProcess*, int> openHandles;   // open handles per program
};
} // namespace plektra::driver
