#include "device/usb/SimulatedBus.h"

#include "device/common/RealtimeThread.h"
#include "device/usb/SimulatedUsbDevice.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <iterator>

namespace plektra::usb
{
namespace
{
std::int64_t monotonicNs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t> (t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void sleepUntil (std::int64_t ns) noexcept
{
    timespec t {};
    t.tv_sec = static_cast<time_t> (ns / 1'000'000'000);
    t.tv_nsec = static_cast<long> (ns % 1'000'000'000);
    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR)
    {
    }
}

void sleepFor (std::int64_t ns) noexcept
{
    timespec t { 0, static_cast<long> (ns) };
    while (clock_nanosleep (CLOCK_MONOTONIC, 0, &t, &t) == EINTR)
    {
    }
}

// The bus clock is the hardware's frame timer: it runs above the threads that wait for periods.
constexpr int busPriorityBelowMaximum = device::busClockBelowMaximum;
// Frames that came due while the clock overslept run a few at a time with short rests between,
// so that the programs can take the periods as they come; all at once, a stall of 25 ms would
// hand them nine periods in one burst and overrun the slot ring that a program empties in time.
constexpr int catchUpBurst = 3;
constexpr std::int64_t catchUpRestNs = 200'000;
} // namespace

SimulatedBus::SimulatedBus()
{
    present.reserve (8);
}

SimulatedBus::~SimulatedBus()
{
    stopRealtime();
}

void SimulatedBus::setListener (Listener l)
{
    std::vector<std::shared_ptr<SimulatedUsbDevice>> present;
    {
        std::lock_guard g (lock);
        listener = std::move (l);
        for (auto& [port, d] : devices)
            present.push_back (d);
    }
    for (auto& d : present)
        if (listener.arrived)
            listener.arrived (d);
}

int SimulatedBus::attach (std::shared_ptr<SimulatedFunction> function)
{
    std::shared_ptr<SimulatedUsbDevice> device;
    Listener l;
    int port;
    {
        std::lock_guard g (lock);
        port = nextPort++;
        device = std::make_shared<SimulatedUsbDevice> (*this, std::move (function), port);
        devices[port] = device;
        presentChanged = true;
        l = listener;
    }
    if (l.arrived)
        l.arrived (device);
    return port;
}

void SimulatedBus::detach (int port)
{
    std::shared_ptr<SimulatedUsbDevice> device;
    Listener l;
    {
        std::lock_guard g (lock);
        auto it = devices.find (port);
        if (it == devices.end())
            return;
        device = it->second;
        devices.erase (it);
        presentChanged = true;
        l = listener;
    }
    {
        std::lock_guard f (frameLock);
        device->unplug();
    }
    if (l.removed)
        l.removed (device);
}

void SimulatedBus::advance (int frames)
{
    for (int i = 0; i < frames; ++i)
        runFrame();
}

void SimulatedBus::refreshPresent()
{
    std::lock_guard g (lock);
    if (presentChanged)
    {
        present.clear();
        for (auto& [port, d] : devices)
            present.push_back (d);
        presentChanged = false;
    }
}

void SimulatedBus::runFrame()
{
    std::lock_guard f (frameLock);
    refreshPresent();
    const auto n = frame.fetch_add (1);
    for (auto& d : present)
    {
        d->getFunction()->frameStart (n);
        d->runFrame (n);
    }
}

void SimulatedBus::transferQueued()
{
    if (queued.fetch_add (1) == 0)
    {
        std::lock_guard g (idleLock);
        idleWake.notify_one();
    }
}

int SimulatedBus::framesToBatch()
{
    std::lock_guard f (frameLock);
    refreshPresent();
    const auto next = frame.load();
    auto last = UINT64_MAX;
    for (auto& d : present)
        last = std::min (last, d->lastFrameToBatch (next));
    const auto wanted = last == UINT64_MAX ? 1 : last - next + 1;
    return static_cast<int> (std::clamp<std::uint64_t> (wanted, static_cast<std::uint64_t> (wakeFrames), maxBatchFrames));
}

bool SimulatedBus::pacedLoop()
{
    // While transfers are queued the sound system's periods carry the frames, which are taken in
    // step with them.
    constexpr std::int64_t waitNs = 100'000'000;
    constexpr std::int64_t frameNs = 1'000'000;
    while (realtime.load())
    {
        if (queued.load() == 0)
        {
            // Nothing to serve: the clock sleeps instead of waking at every period of the sound
            // system, and the frame number follows the time that passed, as on the monotonic clock.
            pacer->setIdle (true);
            const auto idleFrom = monotonicNs();
            {
                std::unique_lock g (idleLock);
                idleWake.wait (g, [this] { return queued.load() > 0 || ! realtime.load(); });
            }
            frame.fetch_add (static_cast<std::uint64_t> ((monotonicNs() - idleFrom) / frameNs));
            pacer->setIdle (false);
            continue;
        }
        const int frames = pacer->waitFrames (waitNs);
        if (frames < 0)
            return false;
        if (frames == 0)
            continue;
        if (batchHook)
            batchHook();
        for (int i = 0; i < frames; ++i)
            runFrame();
    }
    return true;
}

void SimulatedBus::clockLoop()
{
    if (pacer != nullptr && pacer->clockPriority() > 0)
        device::setCurrentRealtimePriority (pacer->clockPriority());
    else
        device::raiseCurrentToRealtime (busPriorityBelowMaximum);
    if (clockCpu >= 0)
        device::pinCurrentToCpu (clockCpu);
    if (pacer != nullptr)
    {
        paced = true;
        const bool ended = pacedLoop();
        paced = false;
        if (ended)
            return;
        // The sound system went away: the clock is the interface's frame timer again.
        device::raiseCurrentToRealtime (busPriorityBelowMaximum);
    }
    constexpr std::int64_t frameNs = 1'000'000;
    FrameClock clock (frameNs, 1000);
    clock.restart (monotonicNs());
    std::uint64_t late = 0;
    std::int64_t largest = 0;
    while (realtime.load())
    {
        if (queued.load() == 0)
        {
            // Nothing to serve: no wake-ups until a transfer is queued. The frame number still
            // follows the time that passed.
            const auto idleFrom = monotonicNs();
            {
                std::unique_lock g (idleLock);
                idleWake.wait (g, [this] { return queued.load() > 0 || ! realtime.load(); });
            }
            if (! realtime.load())
                break;
            const auto now = monotonicNs();
            frame.fetch_add (static_cast<std::uint64_t> ((now - idleFrom) / frameNs));
            clock.restart (now);
        }
        const int planned = framesToBatch();
        sleepUntil (clock.nextDeadline() + (planned - 1) * frameNs);
        if (batchHook)
            batchHook();
        // Every frame that came due runs, also after a late wake-up: a skipped frame would be a
        // packet the interface never sent.
        const auto now = monotonicNs();
        int frames = clock.due (now);
        if (frames > planned)
        {
            ++late;
            largest = std::max<std::int64_t> (largest, frames - planned + 1);
        }
        if (frames >= planned + stallRecordFrames - 1)
        {
            const int n = stallCount.load (std::memory_order_relaxed);
            if (n < static_cast<int> (std::size (stallLog)))
            {
                stallLog[n] = { now, frames - planned + 1 };
                stallCount.store (n + 1, std::memory_order_release);
            }
        }
        while (frames > 0 && realtime.load())
        {
            // A batch the drivers asked for runs whole; a backlog beyond it runs in short bursts.
            const int most = std::max (catchUpBurst, planned);
            const int burst = std::min (frames, most);
            for (int i = 0; i < burst; ++i)
                runFrame();
            frames -= burst;
            if (frames > 0)
                sleepFor (catchUpRestNs);
        }
        clockLate.store (late, std::memory_order_relaxed);
        clockSkipped.store (clock.skippedFrames(), std::memory_order_relaxed);
        clockLargest.store (largest, std::memory_order_relaxed);
    }
}

void SimulatedBus::startRealtime (int framesPerWake)
{
    if (realtime.exchange (true))
        return;
    wakeFrames = framesPerWake < 1 ? 1 : (framesPerWake > 16 ? 16 : framesPerWake);
    clockThread = std::thread ([this] { clockLoop(); });
}

void SimulatedBus::stopRealtime()
{
    if (! realtime.exchange (false))
        return;
    {
        std::lock_guard g (idleLock);
        idleWake.notify_all();
    }
    if (clockThread.joinable())
        clockThread.join();
}

std::vector<SimulatedBus::Stall> SimulatedBus::stalls() const
{
    const int n = stallCount.load (std::memory_order_acquire);
    return std::vector<Stall> (stallLog, stallLog + n);
}

void SimulatedBus::setFaults (const Faults& f)
{
    std::lock_guard g (lock);
    faults = f;
}

SimulatedBus::Faults SimulatedBus::getFaults() const
{
    std::lock_guard g (lock);
    return faults;
}

std::vector<std::shared_ptr<SimulatedFunction>> SimulatedBus::functions() const
{
    std::lock_guard g (lock);
    std::vector<std::shared_ptr<SimulatedFunction>> out;
    for (auto& [port, d] : devices)
        out.push_back (d->getFunction());
    return out;
}
} // namespace plektra::usb
