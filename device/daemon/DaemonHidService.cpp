/*
 * Runs one HID request of a connection against the daemon's HID access and fills in the reply.
 * Listing devices and opening one need no handle; the other calls run only on a handle found in
 * the connection's `opened` list, which open adds to and close and closeAll take from. The caller
 * keeps that list, so the service holds no state per connection.
 */
#include "device/daemon/DaemonHidService.h"

#include "device/daemon/DaemonProtocol.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace plektra::daemon
{
namespace
{
constexpr std::uint32_t statusInvalidHandle = 0xC0000008;
constexpr std::uint32_t statusInvalidParameter = 0xC000000D;
constexpr std::uint32_t statusUnsuccessful = 0xC0000001;

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void put16 (std::uint8_t* at, std::uint16_t v)
{
    at[0] = static_cast<std::uint8_t> (v & 0xFF);
    at[1] = static_cast<std::uint8_t> (v >> 8);
}
} // namespace

DaemonHidService::DaemonHidService (std::shared_ptr<device::HidAccess> h) : hid (std::move (h)) {}

void DaemonHidService::serve (const Request& request, Reply& reply, std::vector<device::HidAccess::Handle>& opened)
{
    const auto call = static_cast<HidCall> (request.code);
    const auto handle = request.handle;
    const bool owned = std::find (opened.begin(), opened.end(), handle) != opened.end();
    reply.status = 0;
    switch (call)
    {
        case HidCall::devices:
        {
            std::string text;
            // The strict bound leaves a byte for the closing zero: with 1000 bytes gathered, a
            // path of 22 fits and one of 23 is left out. A path holding a newline would read as
            // two.
            for (const auto& path : hid->devices())
                if (text.size() + path.size() + 1 < sizeof reply.text && path.find ('\n') == std::string::npos)
                    text += path + "\n";
            std::memcpy (reply.text, text.c_str(), text.size() + 1);
            return;
        }
        case HidCall::open:
        {
            char path[sizeof request.path];
            std::memcpy (path, request.path, sizeof path);
            path[sizeof path - 1] = 0;
            reply.handle = hid->open (path);
            if (reply.handle == 0)
                reply.status = statusUnsuccessful;
            else
                opened.push_back (reply.handle);
            return;
        }
        default: break;
    }
    if (! owned)
    {
        // Another program's handle, or none: never passed on.
        reply.status = statusInvalidHandle;
        reply.information = static_cast<std::uint32_t> (-1);
        return;
    }
    switch (call)
    {
        case HidCall::close:
            hid->close (handle);
            // Taken off the list, or closeAll would close it a second time.
            std::erase (opened, handle);
            break;
        case HidCall::attributes:
        {
            device::HidAccess::Attributes a;
            if (! hid->attributes (handle, a))
                reply.status = statusUnsuccessful;
            put16 (reply.block, a.vendorId);
            put16 (reply.block + 2, a.productId);
            put16 (reply.block + 4, a.version);
            break;
        }
        case HidCall::caps:
        {
            device::HidAccess::Caps c;
            if (! hid->caps (handle, c))
                reply.status = statusUnsuccessful;
            put16 (reply.block, c.inputReportLength);
            put16 (reply.block + 2, c.outputReportLength);
            break;
        }
        case HidCall::write:
        {
            // The smallest of the three, so that no byte beyond the region's data is sent: a
            // claimed 64 with 32 in the region writes 32.
            const auto length = std::min<std::uint32_t> ({ request.inputLength, request.regions[0].bytes, maxRegionBytes });
            const int n = length == 0 ? -1 : hid->writeReport (handle, request.regions[0].data, static_cast<int> (length));
            reply.information = static_cast<std::uint32_t> (n);
            if (n < 0)
                reply.status = statusUnsuccessful;
            break;
        }
        case HidCall::read:
        {
            const auto room = std::min<std::uint32_t> (request.inputLength, maxRegionBytes);
            // Limited while still unsigned, so a huge time-out becomes 1000 ms and not a negative
            // int. The connection's `busy` lock is held for the whole wait.
            const int wait = static_cast<int> (std::min<std::uint32_t> (request.outputLength, maxHidReadWaitMs));
            const int n = room == 0 ? -1 : hid->readReport (handle, reply.regions[0].data, static_cast<int> (room), wait);
            reply.information = static_cast<std::uint32_t> (n);
            if (n < 0)
                reply.status = statusUnsuccessful;
            else
            {
                // A time-out (0 bytes) is a success too and names an empty region; a failed read
                // names none.
                reply.regionCount = 1;
                reply.regions[0].bytes = static_cast<std::uint32_t> (n);
            }
            break;
        }
        default: reply.status = statusInvalidParameter; break;
    }
}

void DaemonHidService::closeAll (std::vector<device::HidAccess::Handle>& opened)
{
    for (auto h : opened)
        hid->close (h);
    opened.clear();
}
} // namespace plektra::daemon
