#include "device/usb/SimulatedBus.h"

#include "device/usb/SimulatedUsbDevice.h"

#include <chrono>

namespace plektra::usb
{
SimulatedBus::SimulatedBus() = default;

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

void SimulatedBus::runFrame()
{
    std::lock_guard f (frameLock);
    std::vector<std::shared_ptr<SimulatedUsbDevice>> present;
    {
        std::lock_guard g (lock);
        for (auto& [port, d] : devices)
            present.push_back (d);
    }
    const auto n = frame.fetch_add (1);
    for (auto& d : present)
    {
        d->getFunction()->frameStart (n);
        d->runFrame (n);
    }
}

void SimulatedBus::startRealtime()
{
    if (realtime.exchange (true))
        return;
    clockThread = std::thread ([this] {
        using clock = std::chrono::steady_clock;
        auto next = clock::now();
        while (realtime.load())
        {
            next += std::chrono::milliseconds (1);
            runFrame();
            std::this_thread::sleep_until (next);
            // After a stall, catch up at most 20 frames instead of bursting through a long backlog.
            if (clock::now() - next > std::chrono::milliseconds (20))
                next = clock::now();
        }
    });
}

void SimulatedBus::stopRealtime()
{
    if (! realtime.exchange (false))
        return;
    if (clockThread.joinable())
        clockThread.join();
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
