#pragma once

#include "device/usb/BusPacer.h"
#include "device/usb/FrameClock.h"
#include "device/usb/SimulatedFunction.h"
#include "platform/usb/UsbBus.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A USB bus in software: functions are plugged in and out, isochronous endpoints are served one
// packet per 1 ms frame, and the frame clock is either advanced by hand (tests: a virtual clock)
// or by a real-time thread. Faults can be injected into the requests. The real-time thread sleeps on
// absolute 1 ms deadlines, runs every frame that came due while it overslept, and sleeps without a
// deadline while no isochronous transfer is queued on the bus.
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
    // Real-time clock: one frame per millisecond on a thread of the bus (SCHED_FIFO when allowed).
    // The thread wakes when a driver next needs its completions (see holdCompletions) and runs
    // the frames up to then in one go, as a host controller that moderates its interrupts; a
    // driver that asks for no hold is woken every frame. With `framesPerWake` above 1 the thread
    // never wakes more often than every that many milliseconds, so that periods arrive up to
    // framesPerWake - 1 ms later.
    void startRealtime (int framesPerWake = 1);
    void stopRealtime();
    std::uint64_t frameNumber() const { return frame.load(); }
    // What the real-time clock saw: wake-ups that found more frames due than it had planned to
    // run (it woke late; largestBacklog counts the frames late plus one), and frames skipped after
    // a stall longer than a second.
    std::uint64_t lateWakeUps() const { return clockLate.load(); }
    std::uint64_t skippedFrames() const { return clockSkipped.load(); }
    std::int64_t largestBacklog() const { return clockLargest.load(); }
    // Wake-ups of the real-time clock that came stallRecordFrames - 1 or more frames late (the
    // thread was not run in time; `frames` is the lateness plus one), with the CLOCK_MONOTONIC time in ns; at most 64 are kept. Read after
    // stopRealtime().
    struct Stall
    {
        std::int64_t atNs;
        int frames;
    };
    static constexpr int stallRecordFrames = 4;
    std::vector<Stall> stalls() const;
    // Frames the real-time clock runs at its next wake-up: from the drivers' holds, at least
    // framesPerWake and at most maxBatchFrames.
    static constexpr int maxBatchFrames = 16;
    int framesToBatch();
    // [message] Work the real-time clock does before each batch of frames (the daemon takes the
    // programs' posted hand-backs there). Set it before startRealtime.
    void setBatchHook (std::function<void()> hook) { batchHook = std::move (hook); }
    // [message] Keeps the real-time clock on one CPU (-1: wherever the system puts it). Set it
    // before startRealtime.
    void setClockCpu (int cpu) { clockCpu = cpu; }
    // [message] Before startRealtime: the sound system's periods pace the real-time clock instead
    // of the monotonic clock, until the pacer says it has stopped. Null: the monotonic clock.
    void setPacer (std::shared_ptr<BusPacer> p) { pacer = std::move (p); }
    // Whether the real-time clock still goes by the pacer.
    bool pacedBySoundSystem() const { return paced.load(); }
    // Isochronous transfers queued on the bus's devices.
    int queuedTransfers() const { return queued.load(); }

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
    void refreshPresent();   // the caller holds frameLock
    void clockLoop();
    bool pacedLoop();   // false: the pacer stopped, the monotonic clock takes over
    // [any] Kept by the devices as they queue and finish transfers; the first queued one wakes an
    // idle clock.
    void transferQueued();
    void transferDone (int count) { queued.fetch_sub (count); }

    mutable std::mutex lock;
    std::recursive_mutex frameLock;   // one frame at a time, whichever clock drives it
    std::map<int, std::shared_ptr<SimulatedUsbDevice>> devices;
    // The devices as the frame clock walks them, rebuilt only after a plug or unplug, so that a
    // frame allocates nothing.
    std::vector<std::shared_ptr<SimulatedUsbDevice>> present;
    bool presentChanged = true;
    Listener listener;
    int nextPort = 1;
    std::atomic<std::uint64_t> frame { 0 };
    Faults faults;
    std::thread clockThread;
    std::atomic<bool> realtime { false };
    std::atomic<int> queued { 0 };
    int wakeFrames = 1;
    std::function<void()> batchHook;
    std::shared_ptr<BusPacer> pacer;
    std::atomic<bool> paced { false };
    int clockCpu = -1;
    std::mutex idleLock;
    std::condition_variable idleWake;
    std::atomic<std::uint64_t> clockLate { 0 }, clockSkipped { 0 };
    std::atomic<std::int64_t> clockLargest { 0 };
    Stall stallLog[64] {};
    std::atomic<int> stallCount { 0 };
};
} // namespace plektra::usb
