#pragma once

#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/usb/SimulatedHid.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

// Every request a program sends, seen on its way to the driver in this process.
class RecordingDeviceIo : public plektra::device::DeviceIo
{
public:
    std::vector<std::string> interfaces (const std::string& c) override { return inner.interfaces (c); }
    Handle open (const std::string& p) override { return inner.open (p); }
    void close (Handle h) override { inner.close (h); }
    std::uint32_t control (Handle h, std::uint32_t code, void* buffer, std::uint32_t in, std::uint32_t out, std::uint32_t* info) override
    {
        if (buffer != nullptr && in >= 12)
        {
            auto* b = static_cast<plektra::device::CommandBlock*> (buffer);
            std::lock_guard g (lock);
            sent.emplace_back (b->group(), b->sub());
        }
        return inner.control (h, code, buffer, in, out, info);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> commands()
    {
        std::lock_guard g (lock);
        return sent;
    }
    void clear()
    {
        std::lock_guard g (lock);
        sent.clear();
    }

private:
    plektra::driver::InProcessDeviceIo inner;
    std::mutex lock;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent;
};

// Waits for a condition another thread makes true; the deadline only turns a hang into a failure.
inline bool waitFor (const std::function<bool()>& condition, int seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A driver serving one virtual interface on a simulated bus, installed as this process's channel
// to the driver and its HID access, so the library finds it as a program would.
struct ApiFixture : ::testing::Test
{
    std::shared_ptr<plektra::device::BufferSoundPort> port = std::make_shared<plektra::device::BufferSoundPort>();
    std::shared_ptr<plektra::device::VirtualInterface> device = std::make_shared<plektra::device::VirtualInterface> (port);
    plektra::usb::SimulatedBus bus;
    std::unique_ptr<plektra::driver::PnpManager> pnp;
    std::shared_ptr<RecordingDeviceIo> io = std::make_shared<RecordingDeviceIo>();
    int busPort = 0;

    void SetUp() override
    {
        pnp = std::make_unique<plektra::driver::PnpManager> (bus);
        busPort = bus.attach (device);
        plektra::device::DeviceIo::setCurrent (io);
        plektra::device::HidAccess::setCurrent (std::make_shared<plektra::usb::SimulatedHid> (bus));
    }
    void TearDown() override
    {
        plektra::device::DeviceIo::setCurrent (nullptr);
        plektra::device::HidAccess::setCurrent (nullptr);
        pnp.reset();
    }

    plektra::device::StatusArea& status() { return *pnp->devices().at (0)->deviceState()->status(); }

    // Runs the virtual clock until the driver has a period ready in the slot ring.
    void advancePeriod()
    {
        auto& st = status();
        for (int frame = 0; frame < 100; ++frame)
        {
            bus.advance (1);
            if (plektra::device::loadStatus (st.periodsReady) != 0)
                return;
        }
    }
    // Waits until the program has handed back every ready slot.
    bool drained()
    {
        auto& st = status();
        return waitFor ([&st] { return plektra::device::loadStatus (st.periodsReady) == 0; });
    }
};
