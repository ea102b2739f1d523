#pragma once

#include "device/common/DeviceIo.h"
#include "platform/wdm/NtStatus.h"
#include "platform/wdm/UserProcess.h"

#include <map>
#include <mutex>

// The channel to the driver when it runs in this process: handles name device-interface links, and
// every request goes through the I/O manager path (an IRP to the top of the device's stack).
namespace plektra::driver
{
class InProcessDeviceIo : public device::DeviceIo
{
public:
    explicit InProcessDeviceIo (wdm::UserProcessPtr process = nullptr);
    ~InProcessDeviceIo() override;   // closes the handles still open

    std::vector<std::string> interfaces (const std::string& classGuid) override;
    Handle open (const std::string& path) override;
    void close (Handle handle) override;
    std::uint32_t control (Handle handle, std::uint32_t code, void* buffer, std::uint32_t inputLength,
                           std::uint32_t outputLength, std::uint32_t* information) override;

    // The same as open and close, with the driver's status for a program on the other end of a
    // channel: an unknown or empty name, a create the device refused, a handle never opened.
    wdm::NTSTATUS openDevice (const std::string& path, Handle& handle);
    wdm::NTSTATUS closeDevice (Handle handle);

private:
    wdm::UserProcessPtr process;
    std::mutex lock;
    std::map<Handle, std::string> handles;
    Handle next = 0x40;
};
} // namespace plektra::driver
