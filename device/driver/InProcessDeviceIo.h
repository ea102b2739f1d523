#pragma once

#include "device/common/DeviceIo.h"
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

private:
    wdm::UserProcessPtr process;
    std::mutex lock;
    std::map<Handle, std::string> handles;
    Handle next = 0x40;
};
} // namespace plektra::driver
