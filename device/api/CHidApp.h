#pragma once

#include "device/common/HidAccess.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The interface's HID side: finds it by vendor and product ID and runs request/response
// transactions of 64-byte output reports and short input reports (pedal and foot switches).
class CHidApp
{
public:
    CHidApp();
    explicit CHidApp (std::shared_ptr<plektra::device::HidAccess> hid);
    virtual ~CHidApp();
    CHidApp (const CHidApp&) = delete;
    CHidApp& operator= (const CHidApp&) = delete;

    bool findDevice (int vendorId, int productId);   // [any]
    // header: 5 header bytes then up to 16 data bytes (in and out); command: 5 bytes (in and out).
    int hidTransaction (std::uint8_t* header, std::uint8_t* command);   // [any] 1 success, 0 failure
    int writeReport (const std::uint8_t* bytes);     // [any]
    int readReport (std::uint8_t* bytes);            // [any]
    void sendAbortReport();                          // [any]
    void closeHandles();
    void reset();
    bool isFound() const { return found != 0; }

    static constexpr int readTimeoutMs = 32;

private:
    std::shared_ptr<plektra::device::HidAccess> hid;
    // Made without an access of its own: each search asks for the process's current one, which
    // may have become the daemon's since this object was made.
    bool followsCurrent = false;
    int found = 0;
    plektra::device::HidAccess::Handle queryHandle = 0;
    plektra::device::HidAccess::Handle writeHandle = 0;
    plektra::device::HidAccess::Handle readHandle = 0;
    plektra::device::HidAccess::Attributes attributes {};
    std::string devicePath;
    plektra::device::HidAccess::Caps caps {};
    // Input reports are read at the length the device declares, never into a fixed smaller buffer.
    std::vector<std::uint8_t> input;
    std::recursive_mutex lock;
};
