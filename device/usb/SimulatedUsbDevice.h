#pragma once

#include "device/usb/SimulatedFunction.h"
#include "platform/usb/UsbLowerDevice.h"

#include <atomic>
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
    void holdCompletions (std::uint32_t frames) override;
    std::uint16_t vendorId() const override;
    std::uint16_t productId() const override;
    std::string location() const override;

    // Serves one frame of every isochronous pipe (called by the bus's clock).
    void runFrame (std::uint64_t frame);
    // Unplugged: every queued transfer comes back "device not connected".
    void unplug();
    // [bus clock] The last frame that the clock may run before it must wake, when `next` is the
    // next frame to run: the end of the hold the driver asked for, `next` itself without one, and
    // no limit while nothing is queued.
    std::uint64_t lastFrameToBatch (std::uint64_t next);

    std::shared_ptr<SimulatedFunction> getFunction() const { return function; }

private:
    void complete (IsoTransfer& t, NTSTATUS status, USBD_STATUS urbStatus);

    SimulatedBus& bus;
    std::shared_ptr<SimulatedFunction> function;
    int port;
    std::mutex lock;
    bool gone = false;
    bool configured = false;
    // The transfers queued on one endpoint, oldest first: a ring that grows only when a driver
    // queues more than ever before, so that the resubmissions of a stream allocate nothing.
    struct Queue
    {
        std::uint8_t endpoint = 0;
        std::vector<IsoTransfer*> ring = std::vector<IsoTransfer*> (16);
        std::size_t head = 0, count = 0;
        std::uint32_t nextPacket = 0;

        bool empty() const { return count == 0; }
        IsoTransfer* front() const { return ring[head]; }
        IsoTransfer*& at (std::size_t i) { return ring[(head + i) % ring.size()]; }
        void push (IsoTransfer* t);
        void popFront();
        bool remove (IsoTransfer* t);   // true when it was queued
    };
    std::vector<Queue> queues;
    std::vector<IsoTransfer*> finished;   // of one frame, reused
    std::uint64_t packetCounter = 0;
    std::atomic<std::uint64_t> holdEnd { 0 };   // first frame after the hold; 0: none
};
} // namespace plektra::usb
