/*
 * Finds the hidraw nodes of one vendor and product, opens them and moves reports whose first byte
 * is the report ID. devices() must run before open(), which accepts only paths from the last
 * listing. open() works out report lengths and numbering from the descriptor, and readReport()
 * depends on that numbering. The mutex guards the found nodes, the open handles and the counter;
 * reads and writes use a copied entry without holding it, so a waiting read does not block other
 * calls.
 */
#include "device/common/HidAccessHidraw.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plektra::device
{
namespace
{
std::uint16_t hexAttribute (udev_device* d, const char* name)
{
    // The attributes are hex text without a prefix: "2e7a" becomes 0x2E7A. A missing one gives 0.
    const char* v = udev_device_get_sysattr_value (d, name);
    return v != nullptr ? static_cast<std::uint16_t> (std::strtoul (v, nullptr, 16)) : 0;
}

int openNode (const std::string& path)
{
    // O_NONBLOCK makes read and write return EAGAIN instead of waiting, which leaves the waiting
    // to poll() and its time limits.
    return ::open (path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
}

// The node's own report descriptor, when the descriptor is a hidraw node.
std::vector<std::uint8_t> askDescriptor (int fd)
{
    int size = 0;
    // On a descriptor that is not a hidraw node the ioctl fails, and the empty result makes open()
    // fall back to the descriptor found at enumeration.
    if (::ioctl (fd, HIDIOCGRDESCSIZE, &size) != 0 || size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE)
        return {};
    hidraw_report_descriptor d {};
    d.size = static_cast<__u32> (size);
    if (::ioctl (fd, HIDIOCGRDESC, &d) != 0)
        return {};
    return { d.value, d.value + size };
}
} // namespace

HidAccessHidraw::HidAccessHidraw (std::uint16_t v, std::uint16_t p) : HidAccessHidraw (v, p, &HidAccessHidraw::udevNodes, &openNode) {}

HidAccessHidraw::HidAccessHidraw (std::uint16_t v, std::uint16_t p, Enumerator e, Opener o)
    : vendor (v), product (p), enumerator (std::move (e)), opener (std::move (o))
{
}

HidAccessHidraw::~HidAccessHidraw()
{
    for (auto& [h, n] : handles)
        ::close (n.fd);
}

std::vector<HidAccessHidraw::Node> HidAccessHidraw::udevNodes()
{
    std::vector<Node> out;
    udev* u = udev_new();
    if (u == nullptr)
        return out;
    udev_enumerate* e = udev_enumerate_new (u);
    if (e != nullptr && udev_enumerate_add_match_subsystem (e, "hidraw") >= 0 && udev_enumerate_scan_devices (e) >= 0)
    {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach (entry, udev_enumerate_get_list_entry (e))
        {
            udev_device* raw = udev_device_new_from_syspath (u, udev_list_entry_get_name (entry));
            if (raw == nullptr)
                continue;
            // Parents belong to the child: they are not unreferenced here.
            udev_device* usbDevice = udev_device_get_parent_with_subsystem_devtype (raw, "usb", "usb_device");
            udev_device* hid = udev_device_get_parent_with_subsystem_devtype (raw, "hid", nullptr);
            const char* node = udev_device_get_devnode (raw);
            if (usbDevice != nullptr && node != nullptr)
            {
                Node n;
                n.path = node;
                n.attributes.vendorId = hexAttribute (usbDevice, "idVendor");
                n.attributes.productId = hexAttribute (usbDevice, "idProduct");
                n.attributes.version = hexAttribute (usbDevice, "bcdDevice");
                if (hid != nullptr)
                {
                    // Binary: read from the file, not as a (text) attribute value.
                    std::ifstream in (std::string (udev_device_get_syspath (hid)) + "/report_descriptor", std::ios::binary);
                    n.reportDescriptor.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
                }
                out.push_back (std::move (n));
            }
            udev_device_unref (raw);
        }
    }
    if (e != nullptr)
        udev_enumerate_unref (e);
    udev_unref (u);
    return out;
}

// Walks the descriptor's items, sums size times count per report ID for input and output
// separately, and takes the largest sum of each. One input item of size 8 and count 64 gives 512
// bits, so 64 bytes, and 65 with the ID byte.
HidAccess::Caps HidAccessHidraw::capsOf (const std::vector<std::uint8_t>& d, bool& numbered)
{
    numbered = false;
    struct Globals
    {
        std::uint32_t size = 0, count = 0, id = 0;
    };
    Globals g;
    // Push and Pop items save and restore size, count and ID together; a Pop with nothing saved is
    // ignored.
    std::vector<Globals> stack;
    std::map<std::uint32_t, std::uint64_t> inBits, outBits;   // by report ID
    std::size_t i = 0;
    while (i < d.size())
    {
        const std::uint8_t prefix = d[i];
        if (prefix == 0xFE)   // long item: its data size, its tag, its data
        {
            if (i + 1 >= d.size())
                break;
            // A data size of 5 moves on by 8 bytes: prefix, size and tag, then the data.
            i += 3u + d[i + 1];
            continue;
        }
        // The low two bits of the prefix code a data length of 0, 1, 2 or 4 bytes, so code 3 means
        // 4. Prefix 0x75 splits into code 1, type 1 and tag 7: a report size with one data byte.
        const std::size_t bytes = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // A truncated last item ends the walk; the sums gathered so far still count.
        if (i + 1 + bytes > d.size())
            break;
        std::uint32_t value = 0;
        // Data is little-endian: the bytes 00 02 give 0x0200.
        for (std::size_t b = 0; b < bytes; ++b)
            value |= static_cast<std::uint32_t> (d[i + 1 + b]) << (8 * b);
        const int type = (prefix >> 2) & 3, tag = prefix >> 4;
        if (type == 0 && tag == 0x8)
            inBits[g.id] += static_cast<std::uint64_t> (g.size) * g.count;
        else if (type == 0 && tag == 0x9)
            outBits[g.id] += static_cast<std::uint64_t> (g.size) * g.count;
        else if (type == 1 && tag == 0x7)
            g.size = value;
        else if (type == 1 && tag == 0x9)
            g.count = value;
        else if (type == 1 && tag == 0x8)
        {
            g.id = value;
            numbered = true;
        }
        else if (type == 1 && tag == 0xA)
            stack.push_back (g);
        else if (type == 1 && tag == 0xB && ! stack.empty())
        {
            g = stack.back();
            stack.pop_back();
        }
        i += 1 + bytes;
    }
    // Rounds up to whole bytes: 12 bits give 19 / 8 = 2 bytes, and 3 with the ID byte.
    const auto longest = [] (const std::map<std::uint32_t, std::uint64_t>& bits) -> std::uint16_t {
        std::uint64_t most = 0;
        for (auto& [id, n] : bits)
            most = std::max (most, n);
        // The report ID byte is counted whether or not the device numbers its reports.
        return most == 0 ? 0 : static_cast<std::uint16_t> (std::min<std::uint64_t> ((most + 7) / 8 + 1, 0xFFFF));
    };
    return { longest (inBits), longest (outBits) };
}

std::vector<std::string> HidAccessHidraw::devices()
{
    auto nodes = enumerator();
    std::vector<std::string> out;
    std::lock_guard g (lock);
    // A new listing replaces the old one, so a path that has gone can no longer be opened; handles
    // already open are unaffected.
    found.clear();
    for (auto& n : nodes)
    {
        // Only the interface's own nodes: opening every HID device of the machine would fail on
        // most (they are not the user's) and has no business with them anyway.
        if (n.attributes.vendorId != vendor || n.attributes.productId != product)
            continue;
        out.push_back (n.path);
        found[n.path] = std::move (n);
    }
    return out;
}

HidAccess::Handle HidAccessHidraw::open (const std::string& path)
{
    Node node;
    {
        std::lock_guard g (lock);
        auto it = found.find (path);
        if (it == found.end())
            return 0;   // only what devices() listed
        // Copied, since another devices() call may clear the map while the node is being opened.
        node = it->second;
    }
    const int fd = opener (path);
    if (fd < 0)
        return 0;
    OpenNode n;
    n.fd = fd;
    n.attributes = node.attributes;
    hidraw_devinfo info {};
    // The IDs the open node reports win over the listed ones, which stay when the ioctl fails. The
    // version comes from the listing either way.
    if (::ioctl (fd, HIDIOCGRAWINFO, &info) == 0)
    {
        n.attributes.vendorId = static_cast<std::uint16_t> (info.vendor);
        n.attributes.productId = static_cast<std::uint16_t> (info.product);
    }
    auto descriptor = askDescriptor (fd);
    if (descriptor.empty())
        descriptor = node.reportDescriptor;
    n.caps = capsOf (descriptor, n.numbered);
    std::lock_guard g (lock);
    handles[next] = n;
    return next++;
}

void HidAccessHidraw::close (Handle h)
{
    std::lock_guard g (lock);
    auto it = handles.find (h);
    if (it == handles.end())
        return;
    ::close (it->second.fd);
    handles.erase (it);
}

// Returns -1 for an unknown handle; otherwise copies the entry out, so that the caller can use it
// after the lock is released.
int HidAccessHidraw::fdOf (Handle h, OpenNode& out)
{
    std::lock_guard g (lock);
    auto it = handles.find (h);
    if (it == handles.end())
        return -1;
    out = it->second;
    return out.fd;
}

bool HidAccessHidraw::attributes (Handle h, Attributes& out)
{
    OpenNode n;
    if (fdOf (h, n) < 0)
        return false;
    out = n.attributes;
    return true;
}

bool HidAccessHidraw::caps (Handle h, Caps& out)
{
    OpenNode n;
    if (fdOf (h, n) < 0 || n.caps.inputReportLength == 0)
        return false;
    out = n.caps;
    return true;
}

int HidAccessHidraw::writeReport (Handle h, const std::uint8_t* report, int length)
{
    OpenNode n;
    if (fdOf (h, n) < 0 || length <= 0)
        return -1;
    // hidraw takes the report ID first, 0 for a device without numbered reports: as given.
    for (;;)
    {
        const auto w = ::write (n.fd, report, static_cast<std::size_t> (length));
        if (w >= 0)
            return static_cast<int> (w);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return -1;
        // A node that cannot take the report now is waited on for up to 100 ms, then the write is
        // tried again; a time-out or a failed poll gives -1.
        pollfd p { n.fd, POLLOUT, 0 };
        if (::poll (&p, 1, 100) <= 0)
            return -1;
    }
}

int HidAccessHidraw::readReport (Handle h, std::uint8_t* buffer, int capacity, int timeoutMs)
{
    OpenNode n;
    if (fdOf (h, n) < 0 || capacity < 2)
        return -1;
    pollfd p { n.fd, POLLIN, 0 };
    int ready;
    // A signal restarts the wait with the full time-out. A negative time-out becomes 0, because
    // poll() would take it as waiting forever.
    while ((ready = ::poll (&p, 1, std::max (timeoutMs, 0))) < 0 && errno == EINTR) {}
    if (ready < 0 || (p.revents & (POLLERR | POLLNVAL)) != 0)
        return -1;
    if (ready == 0)
        return 0;
    // An unnumbered report arrives without the ID byte that the reader expects first.
    std::uint8_t* into = n.numbered ? buffer : buffer + 1;
    // With a capacity of 65, an unnumbered device reads at most 64 bytes from buffer[1] on;
    // buffer[0] then gets ID 0 and a full read returns 65.
    const int room = n.numbered ? capacity : capacity - 1;
    const auto r = ::read (n.fd, into, static_cast<std::size_t> (room));
    // Another reader may have taken the report between poll and read; that counts as a time-out,
    // not as a failure.
    if (r < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    if (r == 0)
        return -1;   // the node went away
    if (n.numbered)
        return static_cast<int> (r);
    buffer[0] = 0;
    return static_cast<int> (r) + 1;
}
} // namespace plektra::device
