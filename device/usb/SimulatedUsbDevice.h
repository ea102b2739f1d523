#pragma once

#include "device/usb/SimulatedFunction.h"
#include "platform/usb/UsbLowerDevice.h"

#include <deque>
#include <memory>
#include <mutex>

namespace plektra::usb
{
class SimulatedBus;

// One plugged-in function as its driver sees it: the lower device of the driver's stack.
class SimulatedUsbDevice : public UsbLowerDevice
{
public:
    SimulatedUsbDevice (SimulatedBus& bus, std::shared_ptr<SimulatedFunction> function, int port);

    NTSTATUS getDescriptor (std::uint8_t type, std::uint8_t index, std::uint16_t language, std::uint8_t* buffer,
                            std::uint32_t length, std::uint32_t& transferred) override;
    NTSTATUS selectConfiguration (const std::vector<std::uint8_t>& configuration, std::vector<InterfaceInfo>& interfaces,
                                  std::uint64_t& configurationHandle) override;
    NTSTATUS deconfigure() override;
    NTSTATUS selectInterface (std::uint8_t interfaceNumber, std::uint8_t alternateSetting,
                              std::uint32_t maximumTransferSize, InterfaceInfo& result) override;
    NTSTATUS resetPipe (std::uint64_t pipeHandle) override;
    NTSTATUS controlTransfer (const SetupPacket& setup, std::uint8_t* data) override;
    NTSTATUS submitIso (IsoTransfer& transfer) override;
    void cancelIso (IsoTransfer& transfer) override;
    std::uint16_t vendorId() const override;
    std::uint16_t productId() const override;
    std::string location() const override;

    // Serves one frame of every isochronous pipe (called by the bus's clock).
    void runFrame (std::uint64_t frame);
    // Unplugged: every queued transfer comes back "device not connected".
    void unplug();

    std::shared_ptr<SimulatedFunction> getFunction() const { return function; }

private:
    InterfaceInfo pipesOf (std::uint8_t interfaceNumber, std::uint8_t alternateSetting, std::uint32_t maxTransfer);
    void complete (IsoTransfer& t, NTSTATUS status, USBD_STATUS urbStatus);

    SimulatedBus& bus;
    std::shared_ptr<SimulatedFunction> function;
    int port;
    std::mutex lock;
    bool gone = false;
    bool configured = false;
    struct Queue
    {
        std::uint8_t endpoint;
        std::deque<IsoTransfer*> transfers;
        std::uint32_t nextPacket = 0;
    };
    std::vector<Queue> queues;
    std::uint64_t packetCounter = 0;
};
} // namespace plektra::usb
