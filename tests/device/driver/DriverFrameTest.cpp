// The driver's frame as the platform's other drivers meet it: the child device's two interfaces and
// the DMA adapter behind the bus interface, the capabilities, the child's requests that belong to the
// parent, and the power sequence.
#include "tests/device/driver/DriverFixture.h"

#include "device/driver/BusInterface.h"
#include "device/driver/KernelClientInterface.h"
#include "platform/wdm/Irp.h"

#include <cstring>

using namespace plektra;
using namespace plektra::driver;

namespace
{
wdm::Irp pnpRequest (std::uint8_t minor)
{
    wdm::Irp irp;
    irp.major = wdm::IrpMajor::pnp;
    irp.minor = minor;
    return irp;
}

wdm::Irp queryInterface (const char* type, std::uint16_t version, std::uint16_t size, void* record)
{
    auto irp = pnpRequest (wdm::pnp::queryInterface);
    irp.interfaceType = type;
    irp.interfaceVersion = version;
    irp.interfaceSize = size;
    irp.interfaceRecord = record;
    return irp;
}

// A capabilities record of the platform's layout: size at +0, version at +2, flags at +4, the
// system-to-device power table at +16.
struct Capabilities
{
    std::uint8_t bytes[64] {};
    Capabilities (std::uint16_t size, std::uint16_t version)
    {
        std::memcpy (bytes, &size, 2);
        std::memcpy (bytes + 2, &version, 2);
    }
    bool surpriseRemovalOk() const
    {
        std::uint32_t flags;
        std::memcpy (&flags, bytes + 4, 4);
        return (flags & (1u << 9)) != 0;
    }
};

int executions = 0;
void* mapBase = nullptr;
wdm::NTSTATUS execute (void*, void*, void* base, void*)
{
    ++executions;
    mapBase = base;
    return wdm::STATUS_SUCCESS;
}
} // namespace

TEST_F (DriverFixture, KernelClientInterfaceByVersionAndSize)
{
    auto* fdo = pnp->devices().at (0);
    struct Case
    {
        std::uint16_t version, size;
        wdm::NTSTATUS status;
        bool filled;
    };
    // Version 0 is not an answerable request; a later version gets the version this driver has; a
    // record too small for it is refused.
    const Case cases[] = { { 0, 56, wdm::STATUS_NOT_SUPPORTED, false }, { 1, 56, wdm::STATUS_SUCCESS, true },
                           { 2, 56, wdm::STATUS_SUCCESS, true },        { 1, 55, wdm::STATUS_INVALID_PARAMETER, false },
                           { 2, 8, wdm::STATUS_INVALID_PARAMETER, false }, { 1, 200, wdm::STATUS_SUCCESS, true } };
    int references = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "version " << c.version << ", size " << c.size);
        KernelClientRecord record {};
        auto irp = queryInterface (kernelClientInterfaceGuid, c.version, c.size, &record);
        EXPECT_EQ (wdm::callDriver (*fdo->child(), irp), c.status);
        EXPECT_EQ (record.version, c.filled ? 1 : 0);
        EXPECT_EQ (record.size, c.filled ? 56 : 0);
        references += c.filled ? 1 : 0;
        EXPECT_EQ (fdo->interfaceReferences.load(), references);
    }
}

TEST_F (DriverFixture, BusInterfaceHandsOutTheDmaAdapter)
{
    auto* fdo = pnp->devices().at (0);
    BusInterfaceRecord record {};
    auto irp = queryInterface (busInterfaceStandardGuid, 1, sizeof record, &record);
    ASSERT_EQ (wdm::callDriver (*fdo->child(), irp), wdm::STATUS_SUCCESS);
    EXPECT_EQ (record.size, 64);
    EXPECT_EQ (record.version, 1);
    EXPECT_EQ (record.context, fdo->child());
    record.reference (record.context);
    record.dereference (record.context);
    EXPECT_EQ (fdo->interfaceReferences.load(), 0) << "the bus interface holds no reference of the kernel client's";
    // A caller without a record is answered; one with a record too small is refused.
    auto noRecord = queryInterface (busInterfaceStandardGuid, 1, 0, nullptr);
    EXPECT_EQ (wdm::callDriver (*fdo->child(), noRecord), wdm::STATUS_SUCCESS);
    BusInterfaceRecord small {};
    auto tooSmall = queryInterface (busInterfaceStandardGuid, 1, 32, &small);
    EXPECT_EQ (wdm::callDriver (*fdo->child(), tooSmall), wdm::STATUS_INVALID_PARAMETER);
    EXPECT_EQ (small.getDmaAdapter, nullptr);

    std::uint32_t mapRegisters = 0;
    auto* adapter = record.getDmaAdapter (record.context, nullptr, &mapRegisters);
    ASSERT_NE (adapter, nullptr);
    EXPECT_EQ (adapter, &DmaAdapter::shared());
    EXPECT_EQ (adapter->version, 1);
    EXPECT_EQ (adapter->size, 16);
    const auto& ops = *adapter->operations;
    EXPECT_EQ (ops.size, 128u);

    std::uint64_t logical = 77;
    auto* common = static_cast<std::uint8_t*> (ops.allocateCommonBuffer (adapter, 4000, &logical, true));
    ASSERT_NE (common, nullptr);
    EXPECT_EQ (logical, 0u);
    EXPECT_EQ (DmaAdapter::lastBuffer(), common);
    common[3999] = 1; // the whole length is ours
    ops.freeCommonBuffer (adapter, 4000, 0, common, true);
    EXPECT_EQ (DmaAdapter::lastBuffer(), nullptr);

    executions = 0;
    EXPECT_EQ (ops.allocateAdapterChannel (adapter, fdo->child(), 3, execute, nullptr), wdm::STATUS_SUCCESS);
    EXPECT_EQ (executions, 1);
    ASSERT_NE (mapBase, nullptr);
    EXPECT_EQ (DmaAdapter::lastBuffer(), mapBase);
    static_cast<std::uint8_t*> (mapBase)[3 * 4096 - 1] = 1; // three map registers of 4096 bytes
    EXPECT_TRUE (ops.flushAdapterBuffers (adapter, nullptr, mapBase, nullptr, 0, true));
    ops.freeAdapterChannel (adapter);
    EXPECT_EQ (DmaAdapter::lastBuffer(), nullptr);
    std::uint32_t length = 0;
    EXPECT_EQ (ops.mapTransfer (adapter, nullptr, nullptr, nullptr, &length, true), 0u);
    EXPECT_EQ (ops.getDmaAlignment (adapter), 0u);
    EXPECT_EQ (ops.readDmaCounter (adapter), 0u);
}

TEST_F (DriverFixture, CapabilitiesAndTheChildsRequestsForItsParent)
{
    auto* fdo = pnp->devices().at (0);
    struct Case
    {
        std::uint16_t size, version;
        wdm::NTSTATUS status;
    };
    for (const auto& c : { Case { 64, 1, wdm::STATUS_SUCCESS }, Case { 64, 0, wdm::STATUS_UNSUCCESSFUL }, Case { 63, 1, wdm::STATUS_UNSUCCESSFUL },
                           Case { 80, 2, wdm::STATUS_SUCCESS } })
    {
        SCOPED_TRACE (testing::Message() << "size " << c.size << ", version " << c.version);
        Capabilities caps (c.size, c.version);
        auto irp = pnpRequest (wdm::pnp::queryCapabilities);
        irp.capabilities = caps.bytes;
        EXPECT_EQ (wdm::callDriver (fdo->deviceObject(), irp), c.status);
        EXPECT_EQ (caps.surpriseRemovalOk(), c.status == wdm::STATUS_SUCCESS);
    }
    // The child's capabilities are its parent's.
    Capabilities caps (64, 1);
    auto irp = pnpRequest (wdm::pnp::queryCapabilities);
    irp.capabilities = caps.bytes;
    irp.status = wdm::STATUS_SUCCESS;
    EXPECT_EQ (wdm::callDriver (*fdo->child(), irp), wdm::STATUS_SUCCESS);
    EXPECT_TRUE (caps.surpriseRemovalOk());
    EXPECT_EQ (std::memcmp (fdo->deviceCapabilities(), caps.bytes, 4), 0);

    // An interface neither the child nor its parent's stack offers keeps the request's status.
    int unknown = 0;
    auto other = queryInterface ("{00000000-0000-0000-0000-000000000001}", 1, sizeof unknown, &unknown);
    other.status = wdm::STATUS_INVALID_DEVICE_REQUEST;
    EXPECT_EQ (wdm::callDriver (*fdo->child(), other), wdm::STATUS_INVALID_DEVICE_REQUEST);

    // A code later than the platform's last known one is not the child's to complete.
    auto later = pnpRequest (25);
    later.status = wdm::STATUS_INVALID_DEVICE_REQUEST;
    EXPECT_EQ (wdm::callDriver (*fdo->child(), later), wdm::STATUS_INVALID_DEVICE_REQUEST);

    // The target relation names the child itself; other relations are not the child's.
    std::vector<wdm::DeviceObject*> relations;
    auto target = pnpRequest (wdm::pnp::queryDeviceRelations);
    target.relationType = wdm::pnp::targetDeviceRelation;
    target.relations = &relations;
    EXPECT_EQ (wdm::callDriver (*fdo->child(), target), wdm::STATUS_SUCCESS);
    EXPECT_EQ (relations, std::vector<wdm::DeviceObject*> { fdo->child() });
    auto bus = pnpRequest (wdm::pnp::queryDeviceRelations);
    bus.relationType = wdm::pnp::busRelations;
    bus.relations = &relations;
    bus.status = wdm::STATUS_NOT_SUPPORTED;
    EXPECT_EQ (wdm::callDriver (*fdo->child(), bus), wdm::STATUS_NOT_SUPPORTED);
}

namespace
{
// The virtual interface, counting the reads of its device descriptor: each set-up of the device
// by the driver reads it once.
class CountingInterface : public device::VirtualInterface
{
public:
    using VirtualInterface::VirtualInterface;
    std::vector<std::uint8_t> deviceDescriptor() override
    {
        ++reads;
        return VirtualInterface::deviceDescriptor();
    }
    std::atomic<int> reads { 0 };
};

wdm::Irp powerRequest (std::uint8_t minor, std::uint32_t type, std::uint32_t state)
{
    wdm::Irp irp;
    irp.major = wdm::IrpMajor::power;
    irp.minor = minor;
    irp.powerType = type;
    irp.powerState = state;
    irp.status = wdm::STATUS_SUCCESS;
    return irp;
}
} // namespace

TEST (DriverPower, SleepAndWakeGoThroughTheDeviceAndSetTheInterfaceUpOnce)
{
    using namespace wdm::power;
    auto iface = std::make_shared<CountingInterface> (std::make_shared<device::BufferSoundPort>());
    usb::SimulatedBus bus;
    PnpManager pnp (bus);
    bus.attach (iface);
    auto* fdo = pnp.devices().at (0);
    ASSERT_EQ (fdo->devicePowerState(), 1u);
    ASSERT_EQ (fdo->systemPowerState(), 1u);
    const int afterStart = iface->reads.load();

    // A query changes nothing.
    auto query = powerRequest (queryPower, systemPowerState, 4);
    EXPECT_EQ (wdm::callDriver (fdo->deviceObject(), query), wdm::STATUS_SUCCESS);
    EXPECT_EQ (fdo->systemPowerState(), 1u);
    EXPECT_EQ (fdo->devicePowerState(), 1u);

    // Sleeping: the system state S3 takes the interface to D3 first.
    auto sleep = powerRequest (setPower, systemPowerState, 4);
    EXPECT_EQ (wdm::callDriver (fdo->deviceObject(), sleep), wdm::STATUS_SUCCESS);
    EXPECT_EQ (fdo->systemPowerState(), 4u);
    EXPECT_EQ (fdo->devicePowerState(), 4u);
    EXPECT_EQ (iface->reads.load(), afterStart);

    // Waking: back to D0, and the interface is set up again exactly once.
    auto wake = powerRequest (setPower, systemPowerState, 1);
    EXPECT_EQ (wdm::callDriver (fdo->deviceObject(), wake), wdm::STATUS_SUCCESS);
    EXPECT_EQ (fdo->systemPowerState(), 1u);
    EXPECT_EQ (fdo->devicePowerState(), 1u);
    EXPECT_EQ (iface->reads.load(), afterStart + 1);

    // D0 again while in D0 sets nothing up.
    auto d0 = powerRequest (setPower, devicePowerState, 1);
    EXPECT_EQ (wdm::callDriver (fdo->deviceObject(), d0), wdm::STATUS_SUCCESS);
    EXPECT_EQ (iface->reads.load(), afterStart + 1);
}
