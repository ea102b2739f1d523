#pragma once

#include "platform/usb/UsbTypes.h"

#include <string>

// The USB device as its function driver sees it below itself: every request is sent and waited
// for, except isochronous transfers, which complete through their completion routine.
namespace plektra::usb
{
class UsbLowerDevice
{
public:
    virtual ~UsbLowerDevice() = default;

    // Reads a descriptor; `transferred` is the byte count that came back.
    virtual NTSTATUS getDescriptor (std::uint8_t type, std::uint8_t index, std::uint16_t language,
                                    std::uint8_t* buffer, std::uint32_t length, std::uint32_t& transferred) = 0;
    // Selects the configuration with the interfaces' alternate setting 0; fills their pipes.
    virtual NTSTATUS selectConfiguration (const std::vector<std::uint8_t>& configuration,
                                          std::vector<InterfaceInfo>& interfaces, std::uint64_t& configurationHandle) = 0;
    virtual NTSTATUS deconfigure() = 0;
    virtual NTSTATUS selectInterface (std::uint8_t interfaceNumber, std::uint8_t alternateSetting,
                                      std::uint32_t maximumTransferSize, InterfaceInfo& result) = 0;
    virtual NTSTATUS resetPipe (std::uint64_t pipeHandle) = 0;
    // Class or vendor request on the default pipe, host to device or device to host.
    virtual NTSTATUS controlTransfer (const SetupPacket& setup, std::uint8_t* data) = 0;

    // Queues an isochronous transfer; its completion runs later (also for cancel and unplug).
    virtual NTSTATUS submitIso (IsoTransfer& transfer) = 0;
    // Asks for a queued transfer to come back cancelled.
    virtual void cancelIso (IsoTransfer& transfer) = 0;
    // Interrupt moderation: the completions of the next `frames` frames may be held back and
    // delivered together, in order, as the last of those frames ends. A driver that knows when it
    // next needs to run (a period fills) saves the wake-ups in between; one that never asks gets
    // every completion as its frame ends. Called from a completion routine, it replaces the hold
    // that was asked before. Hardware that completes each transfer on its own ignores it.
    virtual void holdCompletions (std::uint32_t frames) { (void) frames; }

    virtual std::uint16_t vendorId() const = 0;
    virtual std::uint16_t productId() const = 0;
    virtual std::string location() const = 0;
};
} // namespace plektra::usb
