#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The platform's HID functions as the device library uses them: find HID devices, read their
// attributes and capabilities, write output reports and read input reports.
namespace plektra::device
{
class HidAccess
{
public:
    using Handle = std::uint64_t;   // 0 = none

    struct Attributes
    {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        std::uint16_t version = 0;
    };
    struct Caps
    {
        std::uint16_t inputReportLength = 0;
        std::uint16_t outputReportLength = 0;
    };

    virtual ~HidAccess() = default;
    virtual std::vector<std::string> devices() = 0;
    virtual Handle open (const std::string& path) = 0;
    virtual void close (Handle handle) = 0;
    virtual bool attributes (Handle handle, Attributes& out) = 0;
    virtual bool caps (Handle handle, Caps& out) = 0;
    // Bytes written, or -1 on failure.
    virtual int writeReport (Handle handle, const std::uint8_t* report, int length) = 0;
    // Bytes read; 0 on time-out; -1 on failure.
    virtual int readReport (Handle handle, std::uint8_t* buffer, int capacity, int timeoutMs) = 0;

    // The process's HID access. Until one is set, a factory installed by the device library picks
    // one (the daemon's HID functions when the program reaches the driver through the daemon); without
    // either, or when the factory finds nothing, the system's hidraw nodes of the interface.
    static std::shared_ptr<HidAccess> current();
    static void setCurrent (std::shared_ptr<HidAccess> hid);
    static void setFactory (std::shared_ptr<HidAccess> (*factory)());
};
} // namespace plektra::device
