#pragma once

#include "device/common/HidAccess.h"

#include <map>
#include <mutex>

// Several HID accesses shown as one: the devices of each, in order. The daemon uses it to offer the
// virtual interface's HID function and a real interface's hidraw node side by side, whichever of
// them is present.
namespace plektra::device
{
class HidAccessCombined : public HidAccess
{
public:
    explicit HidAccessCombined (std::vector<std::shared_ptr<HidAccess>> parts);

    std::vector<std::string> devices() override;
    Handle open (const std::string& path) override;
    void close (Handle handle) override;
    bool attributes (Handle handle, Attributes& out) override;
    bool caps (Handle handle, Caps& out) override;
    int writeReport (Handle handle, const std::uint8_t* report, int length) override;
    int readReport (Handle handle, std::uint8_t* buffer, int capacity, int timeoutMs) override;

private:
    struct Inner
    {
        HidAccess* part = nullptr;
        Handle handle = 0;
    };
    Inner find (Handle handle);

    std::vector<std::shared_ptr<HidAccess>> parts;
    std::mutex lock;
    std::map<std::string, std::size_t> owners;   // path -> part, from the last listing
    std::map<Handle, Inner> handles;
    Handle next = 1;
};
} // namespace plektra::device
