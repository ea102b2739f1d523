// Removal of the interface's function device while control requests are still being served: the
// device state goes only once every request in flight has finished with it.
#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/common/SettingsBlock.h"
#include "device/driver/FunctionDevice.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "platform/wdm/DeviceInterfaces.h"
#include "platform/wdm/InProcessUser.h"
#include "platform/wdm/IoCounter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>

namespace
{
using namespace plektra;
using namespace plektra::wdm;

// A short wait for something that must not happen: long enough for a removal that does not wait
// to have finished many times over.
constexpr int notHappeningMs = 500;

template <typename Future>
bool readyWithin (Future& f, int ms)
{
    return f.wait_for (std::chrono::milliseconds (ms)) == std::future_status::ready;
}

TEST (IoCounter, RemovalWaitsForEveryCountButItsOwnAndTheInitialOne)
{
    for (int inFlight : { 0, 1, 3 })
    {
        SCOPED_TRACE (inFlight);
        IoCounter counter;
        for (int i = 0; i < inFlight; ++i)
            ASSERT_TRUE (counter.acquire());
        ASSERT_TRUE (counter.acquire()); // the removal request's own count
        auto removal = std::async (std::launch::async, [&] { counter.releaseAndWaitForRemoval(); });
        for (int i = 0; i < inFlight; ++i)
        {
            EXPECT_FALSE (readyWithin (removal, notHappeningMs)) << "removal went on with " << inFlight - i << " in flight";
            counter.release();
        }
        EXPECT_TRUE (readyWithin (removal, plektra::test::scaledWaitMs (plektra::test::waitSeconds)));
        EXPECT_TRUE (counter.isRemoving());
        EXPECT_FALSE (counter.acquire()); // a request that comes now is turned away
    }
}

// The program that sent a request, with its memory held: the reply the driver writes back waits
// there until the test lets it go, so the request stays in flight.
class HeldProgram : public InProcessUser
{
public:
    void holdNextWrite()
    {
        std::lock_guard g (lock);
        holding = true;
    }
    bool waitUntilHeld()
    {
        std::unique_lock g (lock);
        return changed.wait_for (g, std::chrono::seconds (plektra::test::waitSeconds), [this] { return held; });
    }
    void letGo()
    {
        std::lock_guard g (lock);
        holding = false;
        changed.notify_all();
    }
    std::function<void()> whileHeldEnds;

    bool writeUser (std::uint64_t address, const void* source, std::size_t bytes) override
    {
        {
            std::unique_lock g (lock);
            if (holding)
            {
                held = true;
                changed.notify_all();
                changed.wait (g, [this] { return ! holding; });
                if (whileHeldEnds)
                    whileHeldEnds();
            }
        }
        return InProcessUser::writeUser (address, source, bytes);
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false, held = false;
};

// A virtual interface plugged into a simulated bus: `plugged` is the USB device the bus reported.
struct PluggedInterface
{
    std::shared_ptr<device::BufferSoundPort> port = std::make_shared<device::BufferSoundPort>();
    std::shared_ptr<device::VirtualInterface> iface = std::make_shared<device::VirtualInterface> (port);
    usb::SimulatedBus bus;
    std::shared_ptr<usb::UsbLowerDevice> plugged;

    PluggedInterface()
    {
        bus.setListener ({ [this] (auto d) { plugged = std::move (d); }, [] (auto) {} });
        bus.attach (iface);
    }
};

TEST (FunctionDeviceRemoval, WaitsForAControlRequestInFlightBeforeTheStateGoes)
{
    PluggedInterface usb;
    ASSERT_NE (usb.plugged, nullptr);

    DeviceObject physical;
    physical.dispatch = [] (DeviceObject&, Irp& irp) { return irp.status = STATUS_SUCCESS; };
    driver::FunctionDevice function (usb.plugged, physical, "0900");
    Irp start;
    start.major = IrpMajor::pnp;
    start.minor = pnp::start;
    ASSERT_EQ (callDriver (function.deviceObject(), start), STATUS_SUCCESS);
    ASSERT_NE (function.deviceState(), nullptr);

    // The kept settings are read back into the program's memory, which holds the write.
    auto program = std::make_shared<HeldProgram>();
    std::atomic<bool> stateThereAtTheEnd { false };
    program->whileHeldEnds = [&] { stateThereAtTheEnd = function.deviceState() != nullptr; };
    program->holdNextWrite();
    device::SettingsBlock settings {};
    auto settingsRequest = [&] {
        auto block = device::CommandBlock::make (3, 1);
        block.setU64 (16, reinterpret_cast<std::uint64_t> (&settings));
        Irp irp;
        irp.major = IrpMajor::deviceControl;
        irp.ioControlCode = device::controlCode;
        irp.systemBuffer = block.bytes;
        irp.inputLength = irp.outputLength = sizeof block.bytes;
        irp.requestor = program;
        return callDriver (function.deviceObject(), irp);
    };
    auto request = std::async (std::launch::async, settingsRequest);
    ASSERT_TRUE (program->waitUntilHeld());

    auto removal = std::async (std::launch::async, [&] {
        Irp irp;
        irp.major = IrpMajor::pnp;
        irp.minor = pnp::remove;
        return callDriver (function.deviceObject(), irp);
    });
    EXPECT_FALSE (readyWithin (removal, notHappeningMs)) << "the removal did not wait for the request in flight";
    EXPECT_NE (function.deviceState(), nullptr);

    program->letGo();
    const auto waitMs = plektra::test::scaledWaitMs (plektra::test::waitSeconds);
    ASSERT_TRUE (readyWithin (request, waitMs));
    ASSERT_TRUE (readyWithin (removal, waitMs));
    EXPECT_TRUE (stateThereAtTheEnd.load());
    EXPECT_EQ (request.get(), STATUS_SUCCESS);
    EXPECT_EQ (settings.sampleRate, 44100u);
    EXPECT_EQ (removal.get(), STATUS_SUCCESS);
    EXPECT_EQ (function.deviceState(), nullptr);
    EXPECT_EQ (function.pnpState(), driver::PnpState::removed);

    // Once removal has begun, a request is turned away.
    EXPECT_EQ (settingsRequest(), STATUS_DELETE_PENDING);
}

// The cancels and the surprise removal go down the device's stack: the lower device sees each
// request, with a cancel the state comes back only once the lower device has taken it, and a
// surprise removal reaches it marked done after the state and the interface are gone.
TEST (FunctionDevicePnp, CancelsAndSurpriseRemovalReachTheLowerDevice)
{
    PluggedInterface usb;
    ASSERT_NE (usb.plugged, nullptr);

    // The lower device: counts what reaches it, notes how it arrived, answers as it is told.
    std::map<std::uint8_t, int> reached;
    std::vector<NTSTATUS> arrivedWith;
    NTSTATUS answer = STATUS_SUCCESS;
    driver::FunctionDevice* watched = nullptr;
    bool stateGoneOnArrival = false, interfaceOffOnArrival = false;
    DeviceObject physical;
    physical.dispatch = [&] (DeviceObject&, Irp& irp) {
        ++reached[irp.minor];
        arrivedWith.push_back (irp.status);
        if (irp.minor == pnp::surpriseRemoval && watched != nullptr)
        {
            stateGoneOnArrival = watched->deviceState() == nullptr;
            const auto links = DeviceInterfaces::system().enabledLinks (device::interfaceClassGuid);
            interfaceOffOnArrival = std::find (links.begin(), links.end(), watched->interfaceLink()) == links.end();
        }
        return irp.status = irp.minor == pnp::start ? STATUS_SUCCESS : answer;
    };
    driver::FunctionDevice function (usb.plugged, physical, "0901");
    watched = &function;
    const auto send = [&] (std::uint8_t minor) {
        Irp irp;
        irp.major = IrpMajor::pnp;
        irp.minor = minor;
        irp.status = STATUS_NOT_SUPPORTED; // as a request arrives from the system
        return callDriver (function.deviceObject(), irp);
    };
    ASSERT_EQ (send (pnp::start), STATUS_SUCCESS);
    ASSERT_EQ (function.pnpState(), driver::PnpState::started);

    const struct
    {
        std::uint8_t query, cancel;
        driver::PnpState pending;
    } pairs[] = { { pnp::queryRemove, pnp::cancelRemove, driver::PnpState::removePending },
                  { pnp::queryStop, pnp::cancelStop, driver::PnpState::stopPending } };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (static_cast<int> (pair.cancel));
        reached.clear();
        // The lower device refuses the cancel: the device stays pending and says why.
        answer = STATUS_SUCCESS;
        ASSERT_EQ (send (pair.query), STATUS_SUCCESS);
        EXPECT_EQ (function.pnpState(), pair.pending);
        answer = STATUS_UNSUCCESSFUL;
        EXPECT_EQ (send (pair.cancel), STATUS_UNSUCCESSFUL);
        EXPECT_EQ (function.pnpState(), pair.pending);
        // Taken back below: started again.
        answer = STATUS_SUCCESS;
        EXPECT_EQ (send (pair.cancel), STATUS_SUCCESS);
        EXPECT_EQ (function.pnpState(), driver::PnpState::started);
        EXPECT_NE (function.deviceState(), nullptr);
        // Nothing pending: passed down, and the state stays.
        EXPECT_EQ (send (pair.cancel), STATUS_SUCCESS);
        EXPECT_EQ (function.pnpState(), driver::PnpState::started);
        EXPECT_EQ (reached[pair.query], 1);
        EXPECT_EQ (reached[pair.cancel], 3);
    }

    arrivedWith.clear();
    answer = STATUS_SUCCESS;
    EXPECT_EQ (send (pnp::surpriseRemoval), STATUS_SUCCESS);
    EXPECT_EQ (reached[pnp::surpriseRemoval], 1);
    ASSERT_EQ (arrivedWith.size(), 1u);
    EXPECT_EQ (arrivedWith[0], STATUS_SUCCESS) << "passed down without being marked done";
    EXPECT_TRUE (stateGoneOnArrival);
    EXPECT_TRUE (interfaceOffOnArrival);
    EXPECT_EQ (function.pnpState(), driver::PnpState::surpriseRemoved);
    EXPECT_EQ (send (pnp::remove), STATUS_SUCCESS);
    EXPECT_EQ (function.pnpState(), driver::PnpState::removed);
}
} // namespace
