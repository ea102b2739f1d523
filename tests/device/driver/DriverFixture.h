/*
 * Brings up the whole driver stack for a test: the manager watches the bus, the attached interface
 * is started, and a handle is opened on its single published link. Commands then travel through
 * that handle, while the accessors look straight into the driver's state.
 */
#pragma once

#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"

#include <gtest/gtest.h>

// A driver serving one virtual interface on a simulated bus, reached through the in-process channel.
struct DriverFixture : ::testing::Test
{
    std::shared_ptr<plektra::device::BufferSoundPort> port = std::make_shared<plektra::device::BufferSoundPort>();
    std::shared_ptr<plektra::device::VirtualInterface> device = std::make_shared<plektra::device::VirtualInterface> (port);
    plektra::usb::SimulatedBus bus;
    std::unique_ptr<plektra::driver::PnpManager> pnp;
    plektra::driver::InProcessDeviceIo io;
    plektra::device::DeviceIo::Handle handle = 0;
    int busPort = 0;

    void SetUp() override
    {
        pnp = std::make_unique<plektra::driver::PnpManager> (bus);
        busPort = bus.attach (device);
        auto links = io.interfaces (plektra::device::interfaceClassGuid);
        ASSERT_EQ (links.size(), 1u);
        handle = io.open (links[0]);
        ASSERT_NE (handle, 0u);
    }
    // The handle closes while the driver still exists, and the driver goes before the bus it
    // refers to.
    void TearDown() override
    {
        io.close (handle);
        pnp.reset();
    }

    // One 128-byte block serves as both input and output.
    std::uint32_t send (plektra::device::CommandBlock& b, std::uint32_t* info = nullptr)
    {
        return io.control (handle, plektra::device::controlCode, b.bytes, 128, 128, info);
    }
    // Usable only while the device is started: a stopped device has a null deviceState().
    plektra::driver::StreamEngine& engine() { return *pnp->devices().at (0)->deviceState()->engine; }
    plektra::device::StatusArea& status() { return *pnp->devices().at (0)->deviceState()->status(); }
};
