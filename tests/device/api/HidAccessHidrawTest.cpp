#include "device/api/CHidApp.h"
#include "device/common/DeviceProtocol.h"
#include "device/common/HidAccessHidraw.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using plektra::device::HidAccess;
using plektra::device::HidAccessHidraw;

namespace
{
// A vendor-defined function with one 63-byte input and one 63-byte output report, no report IDs:
// as the interface declares its pedal and foot-switch reports.
const std::vector<std::uint8_t> unnumbered63 { 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                               0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0 };

// The far side of a hidraw node: a SOCK_SEQPACKET socket keeps report boundaries as the node does.
// It answers the state request with the switch and pedal bytes, as hidraw hands reports out:
// without the ID byte when the device numbers none.
struct FakeNode
{
    int ends[2] { -1, -1 };
    std::atomic<int> switches { 0 }, pedal { 0 };
    std::atomic<int> lastWriteLength { 0 };
    int replyLength = 63;
    std::thread device;

    FakeNode()
    {
        EXPECT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    }
    void start()
    {
        device = std::thread ([this] {
            std::uint8_t in[512];
            for (;;)
            {
                const auto n = ::recv (ends[1], in, sizeof in, 0);
                if (n <= 0)
                    return;
                lastWriteLength = static_cast<int> (n);
                std::vector<std::uint8_t> reply (static_cast<std::size_t> (replyLength), 0);
                if (n >= 25 && in[0] == 0 && in[1] == 0x56 && in[23] == 0x60)
                {
                    reply[0] = static_cast<std::uint8_t> (switches.load());
                    reply[1] = 0x81;
                    reply[2] = static_cast<std::uint8_t> (pedal.load());
                }
                else
                    reply[1] = 0x80;
                [[maybe_unused]] auto w = ::send (ends[1], reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        });
    }
    void unplug()
    {
        ::shutdown (ends[1], SHUT_RDWR);
    }
    ~FakeNode()
    {
        unplug();
        if (device.joinable())
            device.join();
        ::close (ends[1]);
        // ends[0] belongs to the access that opened it.
    }
};

HidAccessHidraw::Node node (const std::string& path, std::uint16_t vendor, std::vector<std::uint8_t> descriptor)
{
    HidAccessHidraw::Node n;
    n.path = path;
    n.attributes = { vendor, plektra::device::usbProductId, 0x0100 };
    n.reportDescriptor = std::move (descriptor);
    return n;
}

// The request the device library polls the pedal with, and the (switch << 8) | pedal it makes of
// the answer.
int pollState (CHidApp& app)
{
    std::uint8_t header[5 + 16] { 0x56, 0x44, 0xFB, 0x00, 1 };
    std::uint8_t command[5] { 0x60, 0x20, 0x00, 0x00, 0x00 };
    if (app.hidTransaction (header, command) == 0)
        return -1;
    return (command[1] << 8) | header[5];
}
} // namespace

TEST (HidAccessHidraw, IsTheProcesssHidAccessUnlessAnotherIsInstalled)
{
    HidAccess::setCurrent (nullptr);
    HidAccess::setFactory (nullptr);
    EXPECT_NE (dynamic_cast<HidAccessHidraw*> (HidAccess::current().get()), nullptr);
    // The system's nodes as libudev lists them; this machine may have none, but the listing works.
    for (const auto& n : HidAccessHidraw::udevNodes())
        EXPECT_EQ (n.path.rfind ("/dev/", 0), 0u) << n.path;
}

TEST (HidAccessHidraw, ReportLengthsComeFromTheReportDescriptor)
{
    // Two numbered input reports (8 and 32 bytes) and one numbered 16-byte output report.
    const std::vector<std::uint8_t> numbered { 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x85, 0x01, 0x95, 0x08, 0x81, 0x02,
                                               0x85, 0x02, 0x95, 0x20, 0x81, 0x02, 0x85, 0x03, 0x95, 0x10, 0x91, 0x02, 0xC0 };
    // Push and pop keep the size and count; a 4-byte report count; a long item is passed over.
    const std::vector<std::uint8_t> pushed { 0x75, 0x08, 0x97, 0x05, 0x00, 0x00, 0x00, 0xA4, 0x75, 0x10, 0x95, 0x02, 0x91, 0x02,
                                             0xB4, 0xFE, 0x02, 0x01, 0xAA, 0xBB, 0x81, 0x02 };
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> descriptor;
        std::uint16_t in, out;
        bool numbered;
    };
    const Case cases[] = {
        { "unnumbered 63-byte reports", unnumbered63, 64, 64, false },
        { "numbered, longest counts", numbered, 33, 17, true },
        { "push, pop, long item", pushed, 6, 5, false },
        { "empty", {}, 0, 0, false },
        { "cut inside an item", { 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x97, 0x01 }, 64, 0, false },
    };
    for (const auto& c : cases)
    {
        bool numberedOut = ! c.numbered;
        const auto caps = HidAccessHidraw::capsOf (c.descriptor, numberedOut);
        EXPECT_EQ (caps.inputReportLength, c.in) << c.name;
        EXPECT_EQ (caps.outputReportLength, c.out) << c.name;
        EXPECT_EQ (numberedOut, c.numbered) << c.name;
    }
}

TEST (HidAccessHidraw, PedalAndSwitchesArriveThroughTheInterfacesNode)
{
    FakeNode fake;
    fake.start();
    fake.switches = 0x05;
    fake.pedal = 200;
    std::vector<std::string> opened;
    auto hid = std::make_shared<HidAccessHidraw> (
        plektra::device::usbVendorId, plektra::device::usbProductId,
        [] {
            return std::vector<HidAccessHidraw::Node> { node ("/dev/hidraw0", 0x1234, unnumbered63),
                                                        node ("/dev/hidraw3", plektra::device::usbVendorId, unnumbered63) };
        },
        [&] (const std::string& path) {
            opened.push_back (path);
            return path == "/dev/hidraw3" ? ::dup (fake.ends[0]) : -1;
        });
    // Only the interface's node is listed, so no other device is ever opened.
    EXPECT_EQ (hid->devices(), std::vector<std::string> { "/dev/hidraw3" });
    CHidApp app (hid);
    ASSERT_TRUE (app.findDevice (plektra::device::usbVendorId, plektra::device::usbProductId));
    for (const auto& p : opened)
        EXPECT_EQ (p, "/dev/hidraw3");
    EXPECT_EQ (pollState (app), (0x05 << 8) | 200);
    // The output report goes out whole: report ID 0 and the 63 bytes the descriptor declares.
    EXPECT_EQ (fake.lastWriteLength.load(), 64);
    fake.pedal = 17;
    fake.switches = 0;
    EXPECT_EQ (pollState (app), 17);

    // A node that goes away fails the write; the device is searched again next time. (A socket
    // whose far end is gone also raises SIGPIPE, which a hidraw node does not.)
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction (SIGPIPE, &ignore, &old);
    fake.unplug();
    EXPECT_EQ (pollState (app), -1);
    ::sigaction (SIGPIPE, &old, nullptr);
    EXPECT_FALSE (app.isFound());
    ::close (fake.ends[0]);
}

TEST (HidAccessHidraw, ANumberedReportKeepsItsIdAndAReadTimesOut)
{
    const std::vector<std::uint8_t> numbered { 0x75, 0x08, 0x85, 0x02, 0x95, 0x07, 0x81, 0x02, 0x95, 0x07, 0x91, 0x02 };
    int ends[2];
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    HidAccessHidraw hid (
        plektra::device::usbVendorId, plektra::device::usbProductId,
        [&] { return std::vector<HidAccessHidraw::Node> { node ("/dev/hidraw1", plektra::device::usbVendorId, numbered) }; },
        [&] (const std::string&) { return ::dup (ends[0]); });
    ASSERT_EQ (hid.devices().size(), 1u);
    const auto h = hid.open ("/dev/hidraw1");
    ASSERT_NE (h, 0u);
    HidAccess::Caps caps;
    ASSERT_TRUE (hid.caps (h, caps));
    EXPECT_EQ (caps.inputReportLength, 8);
    std::uint8_t buffer[8] {};
    EXPECT_EQ (hid.readReport (h, buffer, 8, 5), 0);
    const std::uint8_t report[8] { 2, 10, 11, 12, 13, 14, 15, 16 };
    ASSERT_EQ (::send (ends[1], report, sizeof report, 0), 8);
    ASSERT_EQ (hid.readReport (h, buffer, 8, 1000), 8);
    EXPECT_EQ (std::vector<std::uint8_t> (buffer, buffer + 8), std::vector<std::uint8_t> (report, report + 8));
    // Only listed paths open.
    EXPECT_EQ (hid.open ("/dev/sda"), 0u);
    hid.close (h);
    ::close (ends[0]);
    ::close (ends[1]);
}
