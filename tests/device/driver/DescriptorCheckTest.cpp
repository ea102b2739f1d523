/*
 * Checks how the driver treats a device whose descriptors are bad or hard to read. Attaching the
 * virtual interface to a bus that a PnpManager already watches makes the driver read and judge the
 * descriptors, so faults and altered bytes are put in place before the attach.
 */
#include "device/common/DeviceProtocol.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/VirtualInterface.h"

#include <gtest/gtest.h>

using namespace plektra;

namespace
{
// The virtual interface's configuration with one byte of its last format descriptor (the one that
// counts, as later formats override earlier ones) changed.
std::vector<std::uint8_t> withFormatByte (int byteIndex, std::uint8_t value)
{
    device::VirtualInterface probe (nullptr);
    auto c = probe.configurationDescriptor();
    std::size_t last = 0;
    // Skips the 9-byte configuration header, then steps by each descriptor's own length byte; type
    // 0x24 with subtype 2 marks a format.
    for (std::size_t i = 9; i + 2 < c.size(); i += c[i])
        if (c[i + 1] == 0x24 && c[i + 2] == 2)
            last = i;
    c[last + static_cast<std::size_t> (byteIndex)] = value;
    return c;
}
} // namespace

TEST (StreamEngine, FormatsThatDoNotFitTheBuffersRefuseTheStart)
{
    // Offset 4 is the channel count and offset 6 the bits per sample, so 40 means five bytes.
    struct Case { const char* what; int byte; std::uint8_t value; };
    for (auto c : { Case { "zero sample size", 6, 0 }, Case { "eight channels", 4, 8 }, Case { "five-byte samples", 6, 40 } })
    {
        SCOPED_TRACE (c.what);
        auto vi = std::make_shared<device::VirtualInterface> (nullptr);
        vi->overrideConfiguration (withFormatByte (c.byte, c.value));
        usb::SimulatedBus bus;
        driver::PnpManager pnp (bus);
        bus.attach (vi);
        ASSERT_EQ (pnp.devices().size(), 1u);
        EXPECT_EQ (pnp.devices()[0]->pnpState(), driver::PnpState::notStarted);
        EXPECT_TRUE (driver::InProcessDeviceIo().interfaces (device::interfaceClassGuid).empty());
    }
}

TEST (StreamEngine, DescriptorReadsRetryThreeTimes)
{
    auto vi = std::make_shared<device::VirtualInterface> (nullptr);
    usb::SimulatedBus bus;
    usb::SimulatedBus::Faults f;
    // Two failures leave the third and last attempt to succeed.
    f.failDescriptorReads = 2;
    bus.setFaults (f);
    driver::PnpManager pnp (bus);
    bus.attach (vi);
    EXPECT_EQ (pnp.devices().at (0)->pnpState(), driver::PnpState::started);
    EXPECT_EQ (vi->featureRequests(), 6);
}
