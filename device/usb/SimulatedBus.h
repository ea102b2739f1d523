#pragma once

#include "device/usb/SimulatedFunction.h"
#include "platform/usb/UsbBus.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A USB bus in software: functions are plugged in and out, isochronous endpoints are served one
// packet per 1 ms frame, and the frame clock is either advanced by hand (tests: a virtual clock)
// or by a real-time thread. Faults can be injected into the requests.
namespace plektra::usb
{
class SimulatedUsbDevice;

class SimulatedBus : public UsbBus
{
public:
    SimulatedBus();
    ~SimulatedBus() override;

    void setListener (Listener listener) override;

    // [any] Plugs a function in; returns its port number.
    int attach (std::shared_ptr<SimulatedFunction> function);
    // [any] Unplugs it: its transfers come back "device not connected", the listener hears removal.
    void detach (int port);

    // [any] Virtual clock: runs `frames` frames now, on the calling thread.
    void advance (int frames);
    // Real-time clock: one frame per millisecond on a thread of the bus.
    void startRealtime();
    void stopRealtime();
    std::uint64_t frameNumber() const { return frame.load(); }

    struct Faults
    {
        int failDescriptorReads = 0;    // the next n descriptor reads fail
        int shortDescriptorReads = 0;   // the next n come back one byte short
        int packetErrorEvery = 0;       // every n-th packet has an error status
        bool notResponding = false;     // IN transfers end with "device not responding"
        bool failSelectInterface = false;
    };
    void setFaults (const Faults& f);
    Faults getFaults() const;

    // The functions plugged in, for the HID side.
    std::vector<std::shared_ptr<SimulatedFunction>> functions() const;

private:
    friend class SimulatedUsbDevice;
    void runFrame();

    mutable std::mutex lock;
    std::recursive_mutex frameLock;   // one frame at a time, whichever clock drives it
    std::map<int, std::shared_ptr<SimulatedUsbDevice>> devices;
    Listener listener;
    int nextPort = 1;
    std::atomic<std::uint64_t> frame { 0 };
    Faults faults;
    std::thread clockThread;
    std::atomic<bool> realtime { false };
};
} // namespace plektra::usb
