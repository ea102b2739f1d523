#include "device/daemon/DaemonHidAccess.h"

#include "device/daemon/DaemonProtocol.h"

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace plektra::daemon
{
namespace
{
std::uint16_t get16 (const std::uint8_t* at)
{
    return static_cast<std::uint16_t> (at[0] | (at[1] << 8));
}
} // namespace

DaemonHidAccess::DaemonHidAccess (std::string path)
    : socketPath (std::move (path)), request (std::make_unique<Request>()), reply (std::make_unique<Reply>())
{
    connect();
}

void DaemonHidAccess::connect()
{
    fd = connectToDaemon (socketPath);
    if (fd >= 0)
        limitWaitsForDaemon (fd);
}

DaemonHidAccess::~DaemonHidAccess()
{
    // The daemon closes what this connection left open.
    if (fd >= 0)
        ::close (fd);
}

bool DaemonHidAccess::call (std::uint32_t hidCall)
{
    if (fd < 0)
        return false;
    request->op = Op::hid;
    request->code = hidCall;
    iovec out { request.get(), sizeof (Request) };
    msghdr sent {};
    sent.msg_iov = &out;
    sent.msg_iovlen = 1;
    iovec in { reply.get(), sizeof (Reply) };
    msghdr answer {};
    answer.msg_iov = &in;
    answer.msg_iovlen = 1;
    if (sendRequest (fd, sent) && receiveReply (fd, answer) == static_cast<ssize_t> (sizeof (Reply)))
        return true;
    // A reply that may still come would answer the next call: the connection goes, and the next
    // call that names no handle makes a new one.
    ::close (fd);
    fd = -1;
    return false;
}

bool DaemonHidAccess::callOrReconnect (std::uint32_t hidCall)
{
    if (call (hidCall))
        return true;
    if (fd >= 0)
        ::close (fd);
    handles.nextConnection();
    connect();
    return call (hidCall);
}

bool DaemonHidAccess::useHandle (Handle h)
{
    return handles.untag (h, request->handle);
}

std::vector<std::string> DaemonHidAccess::devices()
{
    std::lock_guard g (lock);
    *request = Request {};
    std::vector<std::string> out;
    if (! callOrReconnect (static_cast<std::uint32_t> (HidCall::devices)) || reply->status != 0)
        return out;
    reply->text[sizeof reply->text - 1] = 0;
    std::string text = reply->text;
    for (std::size_t start = 0, end; (end = text.find ('\n', start)) != std::string::npos; start = end + 1)
        out.push_back (text.substr (start, end - start));
    return out;
}

DaemonHidAccess::Handle DaemonHidAccess::open (const std::string& path)
{
    std::lock_guard g (lock);
    *request = Request {};
    if (path.size() >= sizeof request->path)
        return 0;
    std::memcpy (request->path, path.c_str(), path.size() + 1);
    if (! callOrReconnect (static_cast<std::uint32_t> (HidCall::open)) || reply->status != 0)
        return 0;
    return handles.tag (reply->handle);
}

void DaemonHidAccess::close (Handle h)
{
    std::lock_guard g (lock);
    *request = Request {};
    if (useHandle (h))
        call (static_cast<std::uint32_t> (HidCall::close));
}

bool DaemonHidAccess::attributes (Handle h, Attributes& out)
{
    std::lock_guard g (lock);
    *request = Request {};
    if (! useHandle (h) || ! call (static_cast<std::uint32_t> (HidCall::attributes)) || reply->status != 0)
        return false;
    out.vendorId = get16 (reply->block);
    out.productId = get16 (reply->block + 2);
    out.version = get16 (reply->block + 4);
    return true;
}

bool DaemonHidAccess::caps (Handle h, Caps& out)
{
    std::lock_guard g (lock);
    *request = Request {};
    if (! useHandle (h) || ! call (static_cast<std::uint32_t> (HidCall::caps)) || reply->status != 0)
        return false;
    out.inputReportLength = get16 (reply->block);
    out.outputReportLength = get16 (reply->block + 2);
    return true;
}

int DaemonHidAccess::writeReport (Handle h, const std::uint8_t* report, int length)
{
    std::lock_guard g (lock);
    if (length <= 0 || length > maxRegionBytes)
        return -1;
    *request = Request {};
    if (! useHandle (h))
        return -1;
    request->inputLength = static_cast<std::uint32_t> (length);
    request->regionCount = 1;
    request->regions[0].bytes = static_cast<std::uint32_t> (length);
    std::memcpy (request->regions[0].data, report, static_cast<std::size_t> (length));
    if (! call (static_cast<std::uint32_t> (HidCall::write)))
        return -1;
    return static_cast<int> (reply->information);
}

int DaemonHidAccess::readReport (Handle h, std::uint8_t* buffer, int capacity, int timeoutMs)
{
    std::lock_guard g (lock);
    if (capacity <= 0)
        return -1;
    *request = Request {};
    if (! useHandle (h))
        return -1;
    request->inputLength = static_cast<std::uint32_t> (std::min (capacity, maxRegionBytes));
    request->outputLength = static_cast<std::uint32_t> (std::clamp (timeoutMs, 0, maxHidReadWaitMs));
    if (! call (static_cast<std::uint32_t> (HidCall::read)))
        return -1;
    const int n = static_cast<int> (reply->information);
    if (n <= 0)
        return n < 0 ? -1 : 0;
    // Never more than was asked for, whatever the reply claims.
    const int copied = std::min ({ n, capacity, static_cast<int> (std::min<std::uint32_t> (reply->regions[0].bytes, maxRegionBytes)) });
    std::memcpy (buffer, reply->regions[0].data, static_cast<std::size_t> (copied));
    return copied;
}
} // namespace plektra::daemon
