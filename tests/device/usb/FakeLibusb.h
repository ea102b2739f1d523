#pragma once

#include "device/usb/LibusbApi.h"
#include "device/usb/SimulatedFunction.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// libusb as the tests see it: one interface behind the table of calls, answering from a simulated
// function (descriptors, class requests, alternate settings, isochronous packets). Everything
// libusb would report through its events (completions, hot-plug) is delivered on the thread
// that handles events, when the test asks for it.
class FakeLibusb
{
public:
    FakeLibusb();
    ~FakeLibusb();

    const plektra::usb::LibusbApi& api() const;

    // The interface: present before the bus is made (the hot-plug enumeration finds it), or
    // plugged and unplugged later through hot-plug events.
    void setFunction (std::shared_ptr<plektra::usb::SimulatedFunction> f) { function = std::move (f); }
    void setHotplugSupported (bool s) { hotplugSupported = s; }
    void setPresent (bool p) { present = p; }   // before the bus is made
    void plug();
    // The interface goes: its transfers end "no device", then the hot-plug callback hears it.
    void unplug();
    // Serves `frames` 1 ms frames: each endpoint's oldest transfer takes one packet per frame
    // and completes after its last one.
    void runFrames (int frames);
    // Waits until the event thread has delivered everything asked for so far.
    void waitDelivered();

    struct Control
    {
        std::uint8_t requestType, request;
        std::uint16_t value, index, length;
    };
    std::vector<Control> controls() const;
    int inFlight() const;
    int allocated() const { return allocations; }
    int configurationSet() const { return configuration; }
    std::set<int> claimedInterfaces() const;
    std::vector<int> lastOutPacketLengths() const;
    std::atomic<int> opens { 0 }, closes { 0 }, inits { 0 };
    // libusb_init fails, as on a system without USB support.
    void setInitFails (bool f) { initFails = f; }

private:
    friend struct FakeCalls;
    void post (std::function<void()> work);
    void completeWith (libusb_transfer* t, libusb_transfer_status status);
    libusb_device* device();

    std::shared_ptr<plektra::usb::SimulatedFunction> function;
    bool hotplugSupported = true;
    bool initFails = false;
    std::atomic<bool> present { false };
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> work;
    int posted = 0, delivered = 0;
    bool interrupted = false;
    libusb_hotplug_callback_fn hotplugCallback = nullptr;
    void* hotplugUser = nullptr;
    std::vector<Control> controlLog;
    std::map<std::uint8_t, std::deque<libusb_transfer*>> queues;   // by endpoint
    std::map<std::uint8_t, int> nextPacket;
    std::set<int> claimed;
    std::vector<int> outLengths;
    int configuration = -1;
    std::atomic<int> allocations { 0 };
};
