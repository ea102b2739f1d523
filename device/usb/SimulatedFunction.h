#pragma once

#include "platform/usb/UsbTypes.h"

#include <cstdint>
#include <vector>

// The device side of a USB function on the simulated bus: its descriptors, its answers to control
// requests, its isochronous endpoints once per 1 ms frame and its HID reports.
namespace plektra::usb
{
class SimulatedFunction
{
public:
    virtual ~SimulatedFunction() = default;

    virtual std::vector<std::uint8_t> deviceDescriptor() = 0;
    virtual std::vector<std::uint8_t> configurationDescriptor() = 0;
    virtual std::vector<std::uint8_t> stringDescriptor (std::uint8_t index) = 0;   // empty when none
    virtual bool setInterface (std::uint8_t interfaceNumber, std::uint8_t alternateSetting) = 0;
    virtual NTSTATUS control (const SetupPacket& setup, std::uint8_t* data) = 0;

    // Called once per frame before the endpoints are served.
    virtual void frameStart (std::uint64_t frame) {}
    // Fills one IN packet; returns its length (at most `capacity`).
    virtual std::uint32_t isoIn (std::uint8_t endpoint, std::uint8_t* buffer, std::uint32_t capacity) = 0;
    // Takes one OUT packet.
    virtual void isoOut (std::uint8_t endpoint, const std::uint8_t* data, std::uint32_t length) = 0;

    // HID function: report lengths 0 when the device has none.
    virtual std::uint16_t hidInputReportLength() const { return 0; }
    virtual std::uint16_t hidOutputReportLength() const { return 0; }
    virtual bool hidWrite (const std::uint8_t* report, int length) { return false; }
    // The next pending input report (0 when none is pending).
    virtual int hidRead (std::uint8_t* buffer, int capacity) { return 0; }
};
} // namespace plektra::usb
