#pragma once

#include "common/audio/CPKDeviceEventSource.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

struct udev;
struct udev_monitor;

// Arrival and removal of the real interface: a libudev monitor on the USB devices of the system,
// read on a thread of its own, filtered by the interface's vendor and product IDs.
class CPKUdevEventSource : public CPKDeviceEventSource
{
public:
    CPKUdevEventSource (uint16_t vendorId, uint16_t productId);
    ~CPKUdevEventSource() override;

    // False when no udev monitor can be created (no udev in a container, for example).
    bool start (Sink sink) override;
    void stop() override;

    // What one uevent means for the interface: an arrival, a removal, or nothing. `product` is the
    // event's PRODUCT property ("vendor/product/release" in hexadecimal, as the kernel writes it).
    static std::optional<bool> classify (const char* action, const char* product, uint16_t vendorId, uint16_t productId);

private:
    void run();

    const uint16_t vendor, productCode;
    Sink sink;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    int wakeFd = -1;
    std::thread reader;
};
