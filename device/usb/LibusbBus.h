#pragma once

#include "device/usb/LibusbApi.h"
#include "platform/usb/UsbBus.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The real USB bus through libusb: the interfaces with the given vendor and product IDs arrive
// and leave through libusb's hot-plug callbacks (or one enumeration where the system has none),
// and one event thread (SCHED_FIFO when allowed) runs libusb's events and so every transfer
// completion. A hot-plug callback only notes the event: a second thread opens and reports the
// device, as libusb allows no device I/O inside the callback, and a removal waits for the
// device's transfers to come back, which only the event thread can deliver.
namespace plektra::usb
{
class LibusbDevice;

class LibusbBus : public UsbBus
{
public:
    LibusbBus (const LibusbApi& api, std::uint16_t vendorId, std::uint16_t productId);
    ~LibusbBus() override;

    // false when libusb could not be set up (no USB support on the system); the bus is then empty.
    bool isValid() const { return context != nullptr; }
    void setListener (Listener listener) override;

    std::vector<std::shared_ptr<LibusbDevice>> devices() const;
    // [message] Once: work the event thread does each time it has handled libusb's events (the
    // daemon takes the programs' posted hand-backs there, as it does on the simulated bus's clock).
    void setBatchHook (std::function<void()> hook);

private:
    struct Event
    {
        libusb_device* device;   // referenced
        bool arrived;
    };
    static int LIBUSB_CALL hotplug (libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user);
    void note (libusb_device* device, bool arrived);
    void processEvents();
    void arrive (libusb_device* device);
    void leave (libusb_device* device);
    void eventLoop();
    void plugLoop();

    const LibusbApi& api;
    std::uint16_t vendor, product;
    libusb_context* context = nullptr;
    libusb_hotplug_callback_handle hotplugHandle = 0;
    bool hasHotplug = false;
    mutable std::mutex lock;
    Listener listener;
    std::vector<std::shared_ptr<LibusbDevice>> present;
    std::mutex eventLock;
    std::condition_variable eventsNoted;
    std::vector<Event> events;
    std::mutex processLock;   // one thread turns events into devices at a time
    std::atomic<bool> running { false };
    std::function<void()> batchHook;
    std::atomic<bool> hasBatchHook { false };
    std::thread eventThread, plugThread;
};
} // namespace plektra::usb
