/*
 * Runs the libusb bus, its devices and finally the whole driver against the fake libusb. Calls go
 * from the bus through the fake's table to a simulated interface, whose sound port supplies the
 * captured samples and keeps the played ones. Completions and hot-plug events arrive on the bus's
 * thread, so a test asks for frames or an unplug and then waits for delivery before it reads what
 * the callbacks wrote. Each test makes its bus after the fake has been set up and lets it go
 * before the fake is destroyed.
 */
#include "device/common/DeviceProtocol.h"
#include "device/driver/PnpManager.h"
#include "device/driver/StreamEngine.h"
#include "device/usb/LibusbBus.h"
#include "device/usb/LibusbDevice.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "platform/wdm/NtStatus.h"
#include "tests/device/usb/FakeLibusb.h"

#include <gtest/gtest.h>

using namespace plektra::usb;
using namespace plektra::wdm;
using plektra::device::BufferSoundPort;
using plektra::device::VirtualInterface;

namespace
{
// Every sample differs from its neighbours: frame 0 gives 1 << 8 and 2 << 8, frame 43 starts with
// 87 << 8. The low byte is zero, so nothing is lost in 24 bits, and the + 1 keeps the first sample
// apart from silence.
std::int32_t ramp (std::uint64_t frame, int channel) { return static_cast<std::int32_t> (((frame * 2 + static_cast<std::uint64_t> (channel)) + 1) << 8); }

// The bus under test, telling the test when a removal has been handled (it runs on the bus's
// own thread).
class WatchedBus : public UsbBus
{
public:
    explicit WatchedBus (LibusbBus& b) : inner (b) {}
    void setListener (Listener l) override
    {
        // The wrapper passes each event on first and counts it afterwards, outside the caller's
        // handler. When a wait returns, the driver has finished handling that event.
        inner.setListener ({ [this, l] (std::shared_ptr<UsbLowerDevice> d) {
                                if (l.arrived)
                                    l.arrived (d);
                                std::lock_guard g (lock);
                                ++arrivals;
                                changed.notify_all();
                            },
                             [this, l] (std::shared_ptr<UsbLowerDevice> d) {
                                 if (l.removed)
                                     l.removed (d);
                                 std::lock_guard g (lock);
                                 ++removals;
                                 changed.notify_all();
                             } });
    }
    // The counts run over the life of the object and are never reset, so n is a total and not a
    // number of new events.
    void waitRemovals (int n)
    {
        std::unique_lock g (lock);
        changed.wait (g, [&] { return removals >= n; });
    }
    void waitArrivals (int n)
    {
        std::unique_lock g (lock);
        changed.wait (g, [&] { return arrivals >= n; });
    }

private:
    // Only referred to, so the bus must outlive this wrapper.
    LibusbBus& inner;
    std::mutex lock;
    std::condition_variable changed;
    int removals = 0, arrivals = 0;
};

struct LibusbFixture : ::testing::Test
{
    // Declared in the fixture, so it outlives the bus that a test body creates.
    FakeLibusb fake;
    std::shared_ptr<BufferSoundPort> port = std::make_shared<BufferSoundPort>();
    std::shared_ptr<VirtualInterface> function = std::make_shared<VirtualInterface> (port);

    void SetUp() override
    {
        port->setGenerator (ramp);
        // Keeps the played samples so that a test can compare them with what it sent.
        port->keepOutput (true);
        fake.setFunction (function);
    }

    // The device the bus reports, through its listener.
    static std::shared_ptr<UsbLowerDevice> arrivedOn (LibusbBus& bus)
    {
        std::shared_ptr<UsbLowerDevice> found;
        // A device already present is reported before setListener returns, so found can be read
        // without waiting.
        bus.setListener ({ [&found] (std::shared_ptr<UsbLowerDevice> d) { found = d; }, {} });
        // The first listener refers to a local variable, so it must be replaced before this
        // function returns.
        bus.setListener ({});
        return found;
    }
};

// Puts three little-endian bytes in the upper 24 bits, where the highest byte carries the sign: 01
// 00 00 becomes 256, which is ramp (0, 0).
std::int32_t unpack24 (const std::uint8_t* p) { return static_cast<std::int32_t> ((p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t> (p[2]) << 24)); }
} // namespace

TEST_F (LibusbFixture, FindsThePluggedInterfaceWithOrWithoutHotplugAndReadsItsDescriptors)
{
    // Both ways of finding the device must give the same result. Each round makes a new bus,
    // because the search happens while it starts.
    for (bool hotplug : { true, false })
    {
        SCOPED_TRACE (hotplug ? "hot-plug enumeration" : "device list");
        fake.setHotplugSupported (hotplug);
        fake.setPresent (true);
        LibusbBus bus (fake.api(), plektra::device::usbVendorId, plektra::device::usbProductId);
        ASSERT_TRUE (bus.isValid());
        auto usb = arrivedOn (bus);
        ASSERT_NE (usb, nullptr);
        EXPECT_EQ (usb->vendorId(), plektra::device::usbVendorId);
        EXPECT_EQ (usb->productId(), plektra::device::usbProductId);
        // Built from the bus number 3 and address 7 that the fake reports, each padded to three
        // digits.
        EXPECT_EQ (usb->location(), "usb-003-007");

        std::uint8_t buffer[512] {};
        std::uint32_t got = 0;
        ASSERT_EQ (usb->getDescriptor (descriptorDevice, 0, 0, buffer, 18, got), STATUS_SUCCESS);
        const auto expected = function->deviceDescriptor();
        ASSERT_EQ (got, expected.size());
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), buffer));
        const auto c = fake.controls().back();
        // The request on the wire is a standard read from the device, GET_DESCRIPTOR, with the
        // descriptor type in the high byte of the value and index 0 in the low byte.
        EXPECT_EQ (c.requestType, 0x80);
        EXPECT_EQ (c.request, 6);
        EXPECT_EQ (c.value, 0x0100);
        EXPECT_EQ (c.length, 18);
        // A configuration read asks for the header first, then for the whole.
        ASSERT_EQ (usb->getDescriptor (descriptorConfiguration, 0, 0, buffer, 9, got), STATUS_SUCCESS);
        EXPECT_EQ (got, 9u);
        EXPECT_EQ (fake.controls().back().value, 0x0200);
        // There is no string 9: the fake answers with a stall, which has to reach the caller as an
        // error.
        EXPECT_NE (usb->getDescriptor (descriptorString, 9, 0x409, buffer, 255, got), STATUS_SUCCESS);
    }
}

TEST_F (LibusbFixture, SelectsTheConfigurationInterfacesAndAlternateSettings)
{
    fake.setPresent (true);
    LibusbBus bus (fake.api(), plektra::device::usbVendorId, plektra::device::usbProductId);
    auto usb = arrivedOn (bus);
    ASSERT_NE (usb, nullptr);
    std::vector<InterfaceInfo> interfaces (2);
    interfaces[0].interfaceNumber = 2;
    interfaces[1].interfaceNumber = 3;
    std::uint64_t config = 0;
    ASSERT_EQ (usb->selectConfiguration (function->configurationDescriptor(), interfaces, config), STATUS_SUCCESS);
    // The fake starts at -1, so a 1 proves that the configuration was really set.
    EXPECT_EQ (fake.configurationSet(), 1);
    EXPECT_EQ (fake.claimedInterfaces(), (std::set<int> { 2, 3 }));
    EXPECT_TRUE (interfaces[0].pipes.empty());   // alternate 0 has no endpoint

    InterfaceInfo capture;
    ASSERT_EQ (usb->selectInterface (2, 2, 4096, capture), STATUS_SUCCESS);
    EXPECT_EQ (function->captureAlternate(), 2);
    ASSERT_EQ (capture.pipes.size(), 1u);
    // 0x82 is endpoint 2 in the direction to the host.
    EXPECT_EQ (capture.pipes[0].endpointAddress, 0x82);
    EXPECT_EQ (capture.pipes[0].type, PipeType::isochronous);
    InterfaceInfo none;
    // Interface 2 has no alternate setting 5, so the function refuses it and the call must fail.
    EXPECT_NE (usb->selectInterface (2, 5, 4096, none), STATUS_SUCCESS);

    // The sampling-frequency request of the capture endpoint reaches the function as it was set up.
    std::uint8_t rate[3] { 0x80, 0xBB, 0x00 };
    // 0x22 marks a class request to an endpoint, and the index 0x82 names which one.
    EXPECT_EQ (usb->controlTransfer ({ 0x22, 1, 0x0100, 0x82, 3 }, rate), STATUS_SUCCESS);
    EXPECT_EQ (function->captureRate(), 48000);
    EXPECT_EQ (usb->deconfigure(), STATUS_SUCCESS);
    // Deconfiguring must give back both interfaces claimed above.
    EXPECT_TRUE (fake.claimedInterfaces().empty());
}

TEST_F (LibusbFixture, IsochronousTransfersKeepTheDriversPacketLayoutAndAreReused)
{
    fake.setPresent (true);
    LibusbBus bus (fake.api(), plektra::device::usbVendorId, plektra::device::usbProductId);
    auto usb = arrivedOn (bus);
    ASSERT_NE (usb, nullptr);
    std::vector<InterfaceInfo> interfaces (2);
    interfaces[0].interfaceNumber = 2;
    interfaces[1].interfaceNumber = 3;
    std::uint64_t config = 0;
    ASSERT_EQ (usb->selectConfiguration (function->configurationDescriptor(), interfaces, config), STATUS_SUCCESS);
    InterfaceInfo capture, playback;
    ASSERT_EQ (usb->selectInterface (2, 2, 4096, capture), STATUS_SUCCESS);
    ASSERT_EQ (usb->selectInterface (3, 2, 4096, playback), STATUS_SUCCESS);

    // Capture: one packet sized for 48 frames of 2 x 24 bits; playback: two 44-frame packets,
    // the second one frame longer, as at the tenth millisecond at 44.1 kHz.
    std::vector<std::uint8_t> in (288), out (534);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t> (i * 7);
    int inDone = 0, outDone = 0;
    IsoTransfer rx, tx;
    rx.pipeHandle = capture.pipes.at (0).handle;
    rx.buffer = in.data();
    rx.length = 288;
    rx.numberOfPackets = 1;
    rx.packets.resize (2);
    // Each success sends the same request again from inside its callback until five have come
    // back. The counter is a plain int, because the test reads it only after waitDelivered has
    // synchronised with the event thread.
    rx.completion = [&] (IsoTransfer& t) {
        ++inDone;
        if (t.status == STATUS_SUCCESS && inDone < 5)
            usb->submitIso (t);
    };
    tx.pipeHandle = playback.pipes.at (0).handle;
    tx.buffer = out.data();
    tx.length = 534;
    tx.numberOfPackets = 2;
    tx.packets.resize (3);
    // Packet lengths follow from the offsets: packet 0 runs from 0 to 264, and packet 1 takes the
    // remaining 270 of the 534 bytes.
    tx.packets[1].offset = 264;
    tx.completion = [&] (IsoTransfer& t) {
        ++outDone;
        if (t.status == STATUS_SUCCESS && outDone < 2)
            usb->submitIso (t);
    };
    EXPECT_EQ (usb->submitIso (rx), STATUS_PENDING);
    EXPECT_EQ (usb->submitIso (tx), STATUS_PENDING);
    // One frame moves one packet per endpoint, which completes the capture transfer and half of
    // the playback one.
    fake.runFrames (1);
    fake.waitDelivered();
    ASSERT_EQ (inDone, 1);
    EXPECT_EQ (rx.status, STATUS_SUCCESS);
    EXPECT_EQ (rx.packets[0].status, USBD_STATUS_SUCCESS);
    // The packet had room for 288 bytes, but at 44.1 kHz the function delivers 44 frames, and the
    // request must report the 264 bytes that arrived.
    EXPECT_EQ (rx.packets[0].length, 44u * 6);
    EXPECT_EQ (unpack24 (in.data()), ramp (0, 0) & ~0xFF);
    EXPECT_EQ (unpack24 (in.data() + 3), ramp (0, 1) & ~0xFF);
    // Byte 6 * 43 is the start of the last frame received, so the packet is intact to its end.
    EXPECT_EQ (unpack24 (in.data() + 6 * 43), ramp (43, 0) & ~0xFF);
    EXPECT_EQ (outDone, 0);   // its second packet goes in the next frame

    // That makes ten frames in all. Capture completes in each of the first five and then stops;
    // playback takes two frames a transfer and completes after the second and the fourth.
    fake.runFrames (9);
    fake.waitDelivered();
    EXPECT_EQ (inDone, 5);
    EXPECT_EQ (outDone, 2);
    EXPECT_EQ (fake.lastOutPacketLengths(), (std::vector<int> { 264, 270 }));
    EXPECT_EQ (port->framesPlayed(), 2u * 89);
    // The shift drops the low byte, which a 24-bit sample does not carry.
    EXPECT_EQ (unpack24 (out.data()) >> 8, port->output (0).at (0) >> 8);
    // One libusb transfer per request, whatever the number of resubmissions.
    EXPECT_EQ (fake.allocated(), 2);
    EXPECT_EQ (fake.inFlight(), 0);

    // A cancelled transfer comes back cancelled, and a cancelled request is not sent again.
    rx.completion = [&] (IsoTransfer&) { ++inDone; };
    usb->submitIso (rx);
    // No frame has run since the submission, so the transfer is still queued and can be cancelled.
    usb->cancelIso (rx);
    fake.waitDelivered();
    EXPECT_EQ (rx.status, STATUS_CANCELLED);
    usb->submitIso (rx);
    EXPECT_EQ (rx.status, STATUS_CANCELLED);
    // An empty queue shows that the second submission never reached libusb.
    EXPECT_EQ (fake.inFlight(), 0);
}

TEST_F (LibusbFixture, TheDriverStreamsOverLibusbAndLetsGoWhenTheInterfaceIsUnplugged)
{
    // The nested scopes fix the order of the end: first the driver, then the watching wrapper,
    // then the bus, and only then are the handles counted.
    fake.setPresent (true);
    {
        LibusbBus bus (fake.api(), plektra::device::usbVendorId, plektra::device::usbProductId);
        WatchedBus watched (bus);
        {
            plektra::driver::PnpManager pnp (watched);
            // The interface was there from the start, so the manager already has its device once
            // it is constructed.
            ASSERT_EQ (pnp.devices().size(), 1u);
            auto* state = pnp.devices()[0]->deviceState();
            ASSERT_NE (state, nullptr);
            auto& engine = *state->engine;
            ASSERT_EQ (engine.startDeviceStreams(), STATUS_SUCCESS);
            // Starting the streams must queue transfers at once, since frames only serve what is
            // already waiting.
            EXPECT_GT (fake.inFlight(), 0);
            fake.runFrames (100);
            fake.waitDelivered();
            EXPECT_GT (engine.takeCompletedPeriods(), 0u);
            EXPECT_GT (port->framesPlayed(), 0u);
            // A hundred frames of 1 ms hold 4410 sample frames at 44.1 kHz, so 4000 leaves some
            // room for the start.
            EXPECT_GT (function->framesCaptured(), 4000u);

            // Unplugged while streaming: every request ends, the driver removes the device
            // without waiting for anything that will not come back, and nothing is left with
            // libusb.
            fake.unplug();
            fake.waitDelivered();
            // Delivery covers the transfers and the hot-plug callback. The removal is waited for
            // separately, because the manager's list may be checked only after its handler has
            // returned.
            watched.waitRemovals (1);
            EXPECT_TRUE (pnp.devices().empty());
            EXPECT_EQ (fake.inFlight(), 0);
            EXPECT_TRUE (bus.devices().empty());

            // Plugged in again, it comes back as a new device.
            fake.plug();
            fake.waitDelivered();
            // The total is two because the device present at the start was the first arrival.
            watched.waitArrivals (2);
            EXPECT_EQ (pnp.devices().size(), 1u);
        }
    }
    // Every handle the bus opened was closed.
    EXPECT_EQ (fake.opens.load(), 2);
    EXPECT_EQ (fake.closes.load(), 2);
}
