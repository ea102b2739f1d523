#include "device/daemon/DaemonDeviceIo.h"

#include "device/common/CommandBlock.h"
#include "device/common/RealtimeThread.h"
#include "device/daemon/DaemonHidAccess.h"
#include "device/daemon/DaemonProtocol.h"
#include "device/daemon/DeviceDaemon.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plektra::daemon
{
namespace
{
constexpr std::uint32_t statusPipeBroken = 0xC000009D;   // device not connected

// Where a block names user memory, and how much: the daemon reads and writes only these copies.
struct RegionField
{
    std::uint32_t group, sub;
    int offset;
    std::uint32_t bytes;
    bool holdsAddress;   // the driver writes one of its mapping addresses into it
};
constexpr RegionField regionFields[] = {
    { 3, 1, 16, 412, false }, { 3, 2, 16, 412, false }, { 3, 10, 16, 412, false }, { 5, 2, 16, 16, false },
    { 5, 3, 24, 552, false }, { 2, 5, 72, 8, true },    { 5, 7, 72, 8, true },
};
// Where a block names an event of the program.
struct EventField
{
    std::uint32_t group, sub;
    int offset;
};
constexpr EventField eventFields[] = { { 2, 1, 16 }, { 3, 8, 72 }, { 5, 4, 32 } };
} // namespace

DaemonDeviceIo::DaemonDeviceIo (std::string path)
    : socketPath (std::move (path)), request (std::make_unique<Request>()), reply (std::make_unique<Reply>())
{
    connect();
}

void DaemonDeviceIo::connect()
{
    fd = connectToDaemon (socketPath);
    if (fd >= 0)
        limitWaitsForDaemon (fd);
}

DaemonDeviceIo::~DaemonDeviceIo()
{
    dropConnection();
    for (auto& m : retired)
        ::munmap (m.base, m.bytes);
}

void DaemonDeviceIo::dropConnection()
{
    if (box != nullptr)
        ::munmap (box, sizeof (PostBox));
    box = nullptr;
    boxAsked = false;
    if (doorbell >= 0)
        ::close (doorbell);
    doorbell = -1;
    // Sections of the ended daemon stay mapped: a stream of the program may still read its status
    // or samples there until its owner hears of the removal and lets go.
    for (auto& [address, m] : mappings)
        retired.push_back (m);
    mappings.clear();
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

bool DaemonDeviceIo::exchangeOrReconnect()
{
    if (exchange (*request, *reply, -1))
        return true;
    dropConnection();
    handles.nextConnection();
    connect();
    return exchange (*request, *reply, -1);
}

void DaemonDeviceIo::useDaemon()
{
    setFactory ([]() -> std::shared_ptr<DeviceIo> {
        auto io = std::make_shared<DaemonDeviceIo> (DeviceDaemon::defaultPath());
        if (! io->isConnected())
            return nullptr;
        return io;
    });
    // The pedal and foot switches come from the interface the daemon serves, virtual or real.
    device::HidAccess::setFactory ([]() -> std::shared_ptr<device::HidAccess> {
        auto hid = std::make_shared<DaemonHidAccess> (DeviceDaemon::defaultPath());
        if (! hid->isConnected())
            return nullptr;
        return hid;
    });
}

bool DaemonDeviceIo::exchange (Request& request, Reply& reply, int passFd)
{
    if (fd < 0)
        return false;
    iovec iov { &request, sizeof request };
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int) * maxMaps)];
    if (passFd >= 0)
    {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE (sizeof (int));
        auto* c = CMSG_FIRSTHDR (&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN (sizeof (int));
        std::memcpy (CMSG_DATA (c), &passFd, sizeof (int));
    }
    // A request that went out half-answered leaves the connection out of step: the connection goes,
    // and with it every reply that could still come.
    if (! sendRequest (fd, msg))
    {
        dropConnection();
        return false;
    }
    iovec in { &reply, sizeof reply };
    msghdr r {};
    r.msg_iov = &in;
    r.msg_iovlen = 1;
    r.msg_control = control;
    r.msg_controllen = sizeof control;
    const auto n = receiveReply (fd, r);
    received.clear();
    for (auto* c = CMSG_FIRSTHDR (&r); c != nullptr; c = CMSG_NXTHDR (&r, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
        {
            const auto count = (c->cmsg_len - CMSG_LEN (0)) / sizeof (int);
            for (std::size_t i = 0; i < count; ++i)
            {
                int f;
                std::memcpy (&f, CMSG_DATA (c) + i * sizeof (int), sizeof (int));
                received.push_back (f);
            }
        }
    if (n != static_cast<ssize_t> (sizeof reply) || reply.mapCount > maxMaps || reply.unmapCount > maxUnmaps
        || reply.regionCount > maxRegions || received.size() != reply.mapCount)
    {
        for (int f : received)
            ::close (f);
        received.clear();
        dropConnection();
        return false;
    }
    return true;
}

void DaemonDeviceIo::openPostBox()
{
    boxAsked = true;
    *request = Request {};
    *reply = Reply {};
    request->op = Op::postBox;
    if (! exchange (*request, *reply, -1))
        return;
    if (reply->status == 0 && received.size() == 2 && reply->maps[0].bytes == sizeof (PostBox))
    {
        void* p = ::mmap (nullptr, sizeof (PostBox), PROT_READ | PROT_WRITE, MAP_SHARED, received[0], 0);
        ::close (received[0]);
        if (p != MAP_FAILED)
        {
            box = static_cast<PostBox*> (p);
            doorbell = received[1];
            // The first hand-back comes from the stream thread: it joins the bus clock's CPU,
            // under the clock, which is never held up by the program's audio work. Behind a
            // real-time sound server the clock is under the server's threads, and so is the
            // program's audio work, wherever it runs.
            const bool pinned = box->cpu >= 0 && device::pinCurrentToCpu (box->cpu);
            if (const int clock = box->clockPriority; clock > 0)
                device::lowerCurrentToPriority (std::max (1, clock - 1));
            else if (pinned)
                device::lowerCurrentTo (device::busClockBelowMaximum + 1);
        }
        else
            ::close (received[1]);
    }
    else
        for (int f : received)
            ::close (f);
    received.clear();
}

bool DaemonDeviceIo::post (const Request& r)
{
    if (fd < 0)
        return false;
    if (box != nullptr)
    {
        const auto written = box->written.load (std::memory_order_relaxed);
        if (written - box->taken.load (std::memory_order_acquire) < postBoxEntries)
        {
            auto& e = box->entries[written % postBoxEntries];
            e.handle = r.handle;
            e.code = r.code;
            e.inputLength = r.inputLength;
            e.outputLength = r.outputLength;
            e.pad = 0;
            std::memcpy (e.block, r.block, 128);
            box->written.store (written + 1, std::memory_order_release);
            if (box->ringDoorbell.load (std::memory_order_acquire) != 0)
            {
                const std::uint64_t one = 1;
                return ::write (doorbell, &one, sizeof one) == sizeof one;
            }
            return true;
        }
    }
    // The box is full (the daemon fell behind): the socket, whose request takes the box first. The
    // stream thread never waits there: a socket that is full too belongs to a daemon that has
    // stopped reading, dozens of periods behind, and the period is lost either way.
    ssize_t n;
    do
        n = ::send (fd, &r, sizeof r, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t> (sizeof r);
}

std::vector<std::string> DaemonDeviceIo::interfaces (const std::string& classGuid)
{
    std::lock_guard g (lock);
    *request = Request {};
    *reply = Reply {};
    request->op = Op::interfaces;
    std::strncpy (request->path, classGuid.c_str(), sizeof request->path - 1);
    std::vector<std::string> out;
    if (! exchangeOrReconnect())
        return out;
    reply->text[sizeof reply->text - 1] = 0;
    std::string text (reply->text);
    for (std::size_t start = 0, end; (end = text.find ('\n', start)) != std::string::npos; start = end + 1)
        out.push_back (text.substr (start, end - start));
    return out;
}

DaemonDeviceIo::Handle DaemonDeviceIo::open (const std::string& path)
{
    std::lock_guard g (lock);
    *request = Request {};
    *reply = Reply {};
    request->op = Op::open;
    std::strncpy (request->path, path.c_str(), sizeof request->path - 1);
    return exchangeOrReconnect() && reply->status == 0 ? handles.tag (reply->handle) : 0;
}

void DaemonDeviceIo::close (Handle handle)
{
    std::lock_guard g (lock);
    *request = Request {};
    *reply = Reply {};
    request->op = Op::close;
    // One of an ended daemon's: it went with that daemon.
    if (! handles.untag (handle, request->handle))
        return;
    exchange (*request, *reply, -1);
}

std::uint64_t DaemonDeviceIo::toDaemon (std::uint64_t local) const
{
    for (const auto& [address, m] : mappings)
    {
        const auto base = reinterpret_cast<std::uint64_t> (m.base);
        if (local >= base && local < base + m.bytes)
            return address + (local - base);
    }
    // Not memory the daemon gave us: an address it will refuse.
    return local == 0 ? 0 : 1;
}

std::uint64_t DaemonDeviceIo::toLocal (std::uint64_t daemonAddress) const
{
    auto it = mappings.upper_bound (daemonAddress);
    if (it == mappings.begin())
        return 0;
    --it;
    if (daemonAddress - it->first >= it->second.bytes)
        return 0;
    return reinterpret_cast<std::uint64_t> (it->second.base) + (daemonAddress - it->first);
}

void DaemonDeviceIo::applyMappings (const Reply& reply, const std::vector<int>& fds)
{
    for (std::uint32_t i = 0; i < reply.unmapCount; ++i)
        if (auto it = mappings.find (reply.unmaps[i]); it != mappings.end())
        {
            ::munmap (it->second.base, it->second.bytes);
            mappings.erase (it);
        }
    for (std::uint32_t i = 0; i < reply.mapCount; ++i)
    {
        const auto& m = reply.maps[i];
        void* p = ::mmap (nullptr, m.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fds[i], static_cast<off_t> (m.offset));
        ::close (fds[i]);
        if (p != MAP_FAILED)
            mappings[m.address] = { p, m.bytes };
    }
}

std::uint32_t DaemonDeviceIo::control (Handle handle, std::uint32_t code, void* buffer, std::uint32_t in, std::uint32_t out,
                                       std::uint32_t* information)
{
    if (information != nullptr)
        *information = 0;
    if (buffer == nullptr || in < 128 || out < 128)
        return 0xC0000023;   // the block is 128 bytes each way
    std::lock_guard g (lock);
    *request = Request {};
    auto& block = *static_cast<device::CommandBlock*> (buffer);
    request->op = Op::control;
    if (! handles.untag (handle, request->handle))
        return 0xC0000008;   // STATUS_INVALID_HANDLE: none, or an ended daemon's
    request->code = code;
    request->inputLength = in;
    request->outputLength = out;
    device::CommandBlock sent = block;
    const auto group = block.group(), sub = block.sub();

    // User memory named by the block goes along as regions under the daemon's addresses.
    struct Local
    {
        const RegionField* field;
        std::uint64_t address;
    } locals[maxRegions];
    int regionCount = 0;
    for (const auto& f : regionFields)
        if (f.group == group && f.sub == sub && regionCount < maxRegions)
        {
            const auto local = block.u64 (f.offset);
            if (local == 0)
                continue;
            auto& r = request->regions[regionCount];
            r.address = regionBase + static_cast<std::uint64_t> (regionCount) * regionStride;
            r.bytes = f.bytes;
            std::memcpy (r.data, reinterpret_cast<const void*> (local), f.bytes);
            sent.setU64 (f.offset, r.address);
            locals[regionCount++] = { &f, local };
        }
    request->regionCount = static_cast<std::uint32_t> (regionCount);
    // Addresses inside mapped sections are named by the daemon's address for them.
    if (group == 3 && sub == 3 && block.u32 (12) != 1)
        sent.setU64 (24, toDaemon (block.u64 (24)));
    if (group == 2 && sub == 3)
        sent.setU64 (48, toDaemon (block.u64 (48)));
    // An event travels as its descriptor with the handle value that names it.
    int passFd = -1;
    for (const auto& f : eventFields)
        if (f.group == group && f.sub == sub && block.u64 (f.offset) != 0)
            if (auto e = DeviceIo::event (block.u64 (f.offset)))
            {
                passFd = e->getFd();
                request->eventHandle = block.u64 (f.offset);
            }
    std::memcpy (request->block, sent.bytes, 128);

    if (group == 5 && sub == 9 && regionCount == 0 && passFd < 0)
    {
        if (! boxAsked)
        {
            // The request is reused for asking: keep the hand-back aside.
            const Request handBack = *request;
            openPostBox();
            *request = handBack;
        }
        request->flags = requestPosted;
        if (! post (*request))
            return statusPipeBroken;
        if (information != nullptr)
            *information = 128;
        return 0;
    }
    *reply = Reply {};
    if (! exchange (*request, *reply, passFd))
        return statusPipeBroken;
    applyMappings (*reply, received);
    received.clear();

    device::CommandBlock answer;
    std::memcpy (answer.bytes, reply->block, 128);
    // Our own addresses go back where we put the daemon's.
    for (int i = 0; i < regionCount; ++i)
    {
        answer.setU64 (locals[i].field->offset, locals[i].address);
        const auto& r = reply->regions[i];
        if (static_cast<std::uint32_t> (i) >= reply->regionCount || r.bytes != locals[i].field->bytes)
            continue;
        if (locals[i].field->holdsAddress)
        {
            std::uint64_t value;
            std::memcpy (&value, r.data, 8);
            value = toLocal (value);
            if (value != 0)
                std::memcpy (reinterpret_cast<void*> (locals[i].address), &value, 8);
        }
        else
            std::memcpy (reinterpret_cast<void*> (locals[i].address), r.data, r.bytes);
    }
    if (group == 3 && sub == 3)
        answer.setU64 (24, block.u32 (12) == 1 ? toLocal (answer.u64 (24)) : block.u64 (24));
    if (group == 2 && sub == 3)
        answer.setU64 (48, block.u64 (48));
    block = answer;
    if (information != nullptr)
        *information = reply->information;
    return reply->status;
}
} // namespace plektra::daemon
