#pragma once

#include "platform/wdm/KEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a program reaches the driver: enumerate the interfaces of a class, open one, send control
// requests. Behind it sits the driver in the same process (tests) or the device daemon.
namespace plektra::device
{
class DeviceIo
{
public:
    using Handle = std::uint64_t;   // 0 = none

    virtual ~DeviceIo() = default;

    virtual std::vector<std::string> interfaces (const std::string& classGuid) = 0;
    virtual Handle open (const std::string& path) = 0;
    virtual void close (Handle handle) = 0;
    // One synchronous request: `buffer` is input and output; returns the status word.
    virtual std::uint32_t control (Handle handle, std::uint32_t code, void* buffer, std::uint32_t inputLength,
                                   std::uint32_t outputLength, std::uint32_t* information) = 0;

    // Events of this process, named in the blocks by their handle values.
    static std::uint64_t createEvent (bool manualReset, bool signalled);
    static wdm::KEventPtr event (std::uint64_t handle);
    static void closeEvent (std::uint64_t handle);

    // The process's channel to the driver. Until one is set, a factory installed by the device
    // library picks one; without either, a channel that finds no device.
    static std::shared_ptr<DeviceIo> current();
    static void setCurrent (std::shared_ptr<DeviceIo> io);
    static void setFactory (std::shared_ptr<DeviceIo> (*factory)());
};

// A channel with no device behind it.
class NoDeviceIo : public DeviceIo
{
public:
    std::vector<std::string> interfaces (const std::string&) override { return {}; }
    Handle open (const std::string&) override { return 0; }
    void close (Handle) override {}
    std::uint32_t control (Handle, std::uint32_t, void*, std::uint32_t, std::uint32_t, std::uint32_t* info) override
    {
        if (info != nullptr)
            *info = 0;
        return 0xC0000008;   // STATUS_INVALID_HANDLE
    }
};
} // namespace plektra::device
