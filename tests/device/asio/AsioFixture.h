/*
 * Runs the driver, its bus and one or more virtual interfaces inside the test process, and keeps a
 * copy of the command blocks sent through the device channel. The fixture attaches the interfaces
 * to the bus, then makes the recorder the current DeviceIo. A control call is copied first and
 * forwarded afterwards; a test then picks out blocks by group and sub, or clears them between
 * steps.
 */
#pragma once

#include "device/asio/AsioDirectSound.h"
#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Every block a program sends, kept whole, on its way to the driver in this process.
class BlockRecorder : public plektra::device::DeviceIo
{
public:
    std::vector<std::string> interfaces (const std::string& c) override { return inner.interfaces (c); }
    Handle open (const std::string& p) override { return inner.open (p); }
    void close (Handle h) override { inner.close (h); }
    std::uint32_t control (Handle h, std::uint32_t code, void* buffer, std::uint32_t in, std::uint32_t out, std::uint32_t* info) override
    {
        // The copy reads a whole CommandBlock, so a null or shorter buffer is passed on without
        // being recorded. It is taken before the call because the same buffer may carry the answer
        // back.
        if (buffer != nullptr && in >= 128)
        {
            std::lock_guard g (lock);
            sent.push_back ({ h, *static_cast<plektra::device::CommandBlock*> (buffer) });
        }
        // The lock is already released here, so a request that waits in the driver does not hold
        // up of() or clear() on another thread.
        return inner.control (h, code, buffer, in, out, info);
    }
    struct Sent
    {
        Handle handle;
        plektra::device::CommandBlock block;
    };
    std::vector<Sent> of (std::uint32_t group, std::uint32_t sub)
    {
        std::lock_guard g (lock);
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.block.group() == group && s.block.sub() == sub)
                out.push_back (s);
        return out;
    }
    void clear()
    {
        std::lock_guard g (lock);
        sent.clear();
    }

private:
    plektra::driver::InProcessDeviceIo inner;
    std::mutex lock;
    std::vector<Sent> sent;
};

inline bool waitUntil (const std::function<bool()>& condition, int seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // wait of 0 seconds.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The driver serving one virtual interface (or `interfaces` of them) on a bus with a virtual
// clock, reached through a recording channel, as a host process would reach it.
struct AsioFixture : ::testing::Test
{
    std::shared_ptr<plektra::device::BufferSoundPort> port = std::make_shared<plektra::device::BufferSoundPort>();
    plektra::usb::SimulatedBus bus;
    std::unique_ptr<plektra::driver::PnpManager> pnp;
    std::shared_ptr<BlockRecorder> io = std::make_shared<BlockRecorder>();
    // SetUp reads this, so a test class needing several interfaces must set it earlier, for
    // instance in its constructor.
    int interfaceCount = 1;

    void SetUp() override
    {
        pnp = std::make_unique<plektra::driver::PnpManager> (bus);
        for (int i = 0; i < interfaceCount; ++i)
            bus.attach (std::make_shared<plektra::device::VirtualInterface> (port));
        plektra::device::DeviceIo::setCurrent (io);
    }
    void TearDown() override
    {
        // The channel is withdrawn before the manager is destroyed, and the manager goes while the
        // bus it was given still exists.
        plektra::device::DeviceIo::setCurrent (nullptr);
        pnp.reset();
    }

    plektra::device::StatusArea& status() { return *pnp->devices().at (0)->deviceState()->status(); }
};
