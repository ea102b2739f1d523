/*
 * Answers libusb calls from a simulated function, without hardware or real time. The calls are
 * static functions that find the living fake through one pointer. A submitted transfer waits in
 * the queue of its endpoint until a frame, a cancel or an unplug takes it out. Work asked for by
 * the test is queued and run by the thread that calls handleEvents, with the lock released, so
 * that callbacks can call back into the fake. Two running counts, posted and delivered, let the
 * test wait until that work is done.
 */
#include "tests/device/usb/FakeLibusb.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

using plektra::usb::LibusbApi;

namespace
{
// Set by the constructor and cleared by the destructor, so one fake can exist at a time. Whatever
// uses the table must be gone before the fake is, because the calls follow this pointer unchecked.
FakeLibusb* current = nullptr;
// Only the addresses of these matter: they serve as distinct, non-null handles and are never read
// as libusb objects.
char contextToken, deviceToken, handleToken;
} // namespace

// The table's entries: plain functions that reach the fake in use.
struct FakeCalls
{
    static FakeLibusb& f() { return *current; }

    static int init (libusb_context** c)
    {
        // Counted before the failure is decided, so failed attempts count too.
        ++f().inits;
        if (f().initFails)
            return LIBUSB_ERROR_OTHER;
        *c = reinterpret_cast<libusb_context*> (&contextToken);
        return 0;
    }
    static void exit (libusb_context*) {}
    static int hasCapability (std::uint32_t c) { return c == LIBUSB_CAP_HAS_HOTPLUG && f().hotplugSupported ? 1 : 0; }
    static int hotplugRegister (libusb_context* c, int, int flags, int, int, int, libusb_hotplug_callback_fn fn, void* user,
                                libusb_hotplug_callback_handle* h)
    {
        {
            // The lock covers just the registration. The arrival callback below runs without it,
            // since it may make calls that take the same lock, and a std::mutex cannot be locked
            // twice by one thread.
            std::lock_guard g (f().lock);
            f().hotplugCallback = fn;
            f().hotplugUser = user;
        }
        *h = 1;
        // As libusb does, the interfaces already there are reported before this returns.
        if ((flags & LIBUSB_HOTPLUG_ENUMERATE) != 0 && f().present)
            fn (c, f().device(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, user);
        return 0;
    }
    static void hotplugDeregister (libusb_context*, libusb_hotplug_callback_handle)
    {
        std::lock_guard g (f().lock);
        // Plug and unplug work that runs after this finds no callback and skips the notice.
        f().hotplugCallback = nullptr;
    }
    static int handleEvents (libusb_context*, timeval* tv, int*)
    {
        auto& x = f();
        std::unique_lock g (x.lock);
        const auto wait = std::chrono::seconds (tv->tv_sec) + std::chrono::microseconds (tv->tv_usec);
        // The condition is tested before sleeping, so work or an interrupt that came earlier ends
        // the wait at once. Otherwise it lasts at most the time given in tv.
        x.changed.wait_for (g, wait, [&x] { return ! x.work.empty() || x.interrupted; });
        // One interrupt ends one wait; left set, it would turn the caller's event loop into a busy
        // loop.
        x.interrupted = false;
        // Work added while an item runs, such as a cancellation made in a callback, is still
        // delivered in this same call.
        while (! x.work.empty())
        {
            auto w = std::move (x.work.front());
            x.work.pop_front();
            // The item runs unlocked because its callbacks submit and cancel transfers, which take
            // the lock.
            g.unlock();
            w();
            g.lock();
            // Counted only after the item has returned, so a thread released by waitDelivered sees
            // all its effects.
            ++x.delivered;
            x.changed.notify_all();
        }
        return 0;
    }
    static void interrupt (libusb_context*)
    {
        std::lock_guard g (f().lock);
        f().interrupted = true;
        f().changed.notify_all();
    }
    static ssize_t getDeviceList (libusb_context*, libusb_device*** list)
    {
        // Two zeroed slots hold the one device and the null that ends the list. With no device the
        // list is the null alone and the count is 0.
        auto** l = static_cast<libusb_device**> (std::calloc (2, sizeof (libusb_device*)));
        ssize_t n = 0;
        if (f().present)
            l[n++] = f().device();
        *list = l;
        return n;
    }
    static void freeDeviceList (libusb_device** list, int) { std::free (list); }
    static int getDeviceDescriptor (libusb_device*, libusb_device_descriptor* d)
    {
        const auto bytes = f().function->deviceDescriptor();
        std::memset (d, 0, sizeof *d);
        // Descriptor fields are little-endian: bytes 0x34 0x12 give 0x1234. The fields not set
        // here stay zero.
        d->idVendor = static_cast<std::uint16_t> (bytes[8] | (bytes[9] << 8));
        d->idProduct = static_cast<std::uint16_t> (bytes[10] | (bytes[11] << 8));
        return 0;
    }
    static std::uint8_t busNumber (libusb_device*) { return 3; }
    static std::uint8_t address (libusb_device*) { return 7; }
    static libusb_device* ref (libusb_device* d) { return d; }
    static void unref (libusb_device*) {}
    static int open (libusb_device*, libusb_device_handle** h)
    {
        ++f().opens;
        *h = reinterpret_cast<libusb_device_handle*> (&handleToken);
        return 0;
    }
    static void close (libusb_device_handle*) { ++f().closes; }
    static int autoDetach (libusb_device_handle*, int) { return 0; }
    static int setConfiguration (libusb_device_handle*, int c)
    {
        std::lock_guard g (f().lock);
        f().configuration = c;
        return f().present ? 0 : LIBUSB_ERROR_NO_DEVICE;
    }
    static int claim (libusb_device_handle*, int n)
    {
        std::lock_guard g (f().lock);
        f().claimed.insert (n);
        return 0;
    }
    static int release (libusb_device_handle*, int n)
    {
        std::lock_guard g (f().lock);
        f().claimed.erase (n);
        return 0;
    }
    static int altSetting (libusb_device_handle*, int n, int alt)
    {
        if (! f().present)
            return LIBUSB_ERROR_NO_DEVICE;
        return f().function->setInterface (static_cast<std::uint8_t> (n), static_cast<std::uint8_t> (alt)) ? 0 : LIBUSB_ERROR_NOT_FOUND;
    }
    static int clearHalt (libusb_device_handle*, unsigned char) { return f().present ? 0 : LIBUSB_ERROR_NO_DEVICE; }
    static int control (libusb_device_handle*, std::uint8_t type, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                        unsigned char* data, std::uint16_t length, unsigned int)
    {
        auto& x = f();
        {
            std::lock_guard g (x.lock);
            // Logged before the presence check, so a request to an absent device is recorded as
            // well.
            x.controlLog.push_back ({ type, request, value, index, length });
            if (! x.present)
                return LIBUSB_ERROR_NO_DEVICE;
        }
        // Only the standard device-level read is answered here. Class requests have other type
        // bits and go on to the function even if the request number is the same.
        if (type == LIBUSB_ENDPOINT_IN && request == LIBUSB_REQUEST_GET_DESCRIPTOR)
        {
            // The high byte of the value is the descriptor type and the low byte its index: 0x0302
            // asks for string 2.
            const int kind = value >> 8;
            const auto bytes = kind == 1 ? x.function->deviceDescriptor()
                             : kind == 2 ? x.function->configurationDescriptor()
                             : kind == 3 ? x.function->stringDescriptor (static_cast<std::uint8_t> (value & 0xFF))
                                         : std::vector<std::uint8_t> {};
            // An unknown descriptor ends as a stall, which libusb reports as a pipe error.
            if (bytes.empty())
                return LIBUSB_ERROR_PIPE;
            // A shorter request gets the beginning only, as when the first 9 bytes of a
            // configuration are read to learn its full length.
            const auto n = std::min<std::size_t> (length, bytes.size());
            std::memcpy (data, bytes.data(), n);
            return static_cast<int> (n);
        }
        plektra::usb::SetupPacket s { type, request, value, index, length };
        return x.function->control (s, data) == 0 ? static_cast<int> (length) : static_cast<int> (LIBUSB_ERROR_PIPE);
    }
    static libusb_transfer* alloc (int packets)
    {
        ++f().allocations;
        // The packet descriptors lie directly behind the transfer in one zeroed block, as libusb
        // lays them out, so a single free releases both.
        return static_cast<libusb_transfer*> (
            std::calloc (1, sizeof (libusb_transfer) + static_cast<std::size_t> (packets) * sizeof (libusb_iso_packet_descriptor)));
    }
    // The queues hold bare pointers, so a transfer may be freed only after it has left them.
    static void freeTransfer (libusb_transfer* t) { std::free (t); }
    static int submit (libusb_transfer* t)
    {
        std::lock_guard g (f().lock);
        if (! f().present)
            return LIBUSB_ERROR_NO_DEVICE;
        f().queues[t->endpoint].push_back (t);
        return 0;
    }
    static int cancel (libusb_transfer* t)
    {
        auto& x = f();
        std::lock_guard g (x.lock);
        auto& q = x.queues[t->endpoint];
        auto it = std::find (q.begin(), q.end(), t);
        // A transfer that was completed or cancelled before is no longer queued and gets no second
        // callback.
        if (it == q.end())
            return LIBUSB_ERROR_NOT_FOUND;
        // Only the front transfer can be partly served. Without the reset its successor would
        // start in the middle, at the packet the cancelled one had reached.
        if (it == q.begin())
            x.nextPacket[t->endpoint] = 0;
        q.erase (it);
        // The cancelled transfer comes back later, through the events.
        x.work.push_back ([t] { f().completeWith (t, LIBUSB_TRANSFER_CANCELLED); });
        ++x.posted;
        x.changed.notify_all();
        return 0;
    }
};

FakeLibusb::FakeLibusb()
{
    current = this;
}

FakeLibusb::~FakeLibusb()
{
    current = nullptr;
}

const LibusbApi& FakeLibusb::api() const
{
    // The entries are matched by position, so their order must be that of the fields in LibusbApi.
    // The table holds no state and serves every fake in turn.
    static const LibusbApi table {
        FakeCalls::init,       FakeCalls::exit,         FakeCalls::hasCapability, FakeCalls::hotplugRegister,
        FakeCalls::hotplugDeregister, FakeCalls::handleEvents, FakeCalls::interrupt, FakeCalls::getDeviceList,
        FakeCalls::freeDeviceList, FakeCalls::getDeviceDescriptor, FakeCalls::busNumber, FakeCalls::address,
        FakeCalls::ref,        FakeCalls::unref,        FakeCalls::open,          FakeCalls::close,
        FakeCalls::autoDetach, FakeCalls::setConfiguration, FakeCalls::claim,     FakeCalls::release,
        FakeCalls::altSetting, FakeCalls::clearHalt,    FakeCalls::control,       FakeCalls::alloc,
        FakeCalls::freeTransfer, FakeCalls::submit,     FakeCalls::cancel,
    };
    return table;
}

libusb_device* FakeLibusb::device() { return reinterpret_cast<libusb_device*> (&deviceToken); }

void FakeLibusb::post (std::function<void()> w)
{
    std::lock_guard g (lock);
    work.push_back (std::move (w));
    // Raised under the same lock as the push, so a waiter cannot miss an item that is already
    // queued.
    ++posted;
    changed.notify_all();
}

// Needs a thread that handles events, or it waits for ever. Work running on that thread must not
// call it, since its own item is counted only after it returns.
void FakeLibusb::waitDelivered()
{
    std::unique_lock g (lock);
    changed.wait (g, [this] { return delivered >= posted; });
}

void FakeLibusb::completeWith (libusb_transfer* t, libusb_transfer_status status)
{
    t->status = status;
    // The callback may submit or free the transfer, so call this without the lock and do not touch
    // t afterwards.
    t->callback (t);
}

void FakeLibusb::plug()
{
    present = true;
    post ([this] {
        libusb_hotplug_callback_fn fn;
        void* user;
        {
            std::lock_guard g (lock);
            fn = hotplugCallback;
            user = hotplugUser;
        }
        if (fn != nullptr)
            fn (reinterpret_cast<libusb_context*> (&contextToken), device(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, user);
    });
}

void FakeLibusb::unplug()
{
    post ([this] {
        std::vector<libusb_transfer*> pending;
        libusb_hotplug_callback_fn fn;
        void* user;
        {
            std::lock_guard g (lock);
            // Cleared under the lock that submit takes: a transfer is either queued in time to be
            // collected below or refused, so none is left behind.
            present = false;
            for (auto& [endpoint, q] : queues)
            {
                pending.insert (pending.end(), q.begin(), q.end());
                q.clear();
                nextPacket[endpoint] = 0;
            }
            fn = hotplugCallback;
            user = hotplugUser;
        }
        // Completed from a copy, because the callbacks may change the queues, and without the
        // lock.
        for (auto* t : pending)
            completeWith (t, LIBUSB_TRANSFER_NO_DEVICE);
        if (fn != nullptr)
            fn (reinterpret_cast<libusb_context*> (&contextToken), device(), LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, user);
    });
}

void FakeLibusb::runFrames (int frames)
{
    post ([this, frames] {
        for (int frame = 0; frame < frames; ++frame)
        {
            std::vector<libusb_transfer*> done;
            {
                std::lock_guard g (lock);
                // Each endpoint advances by one packet per frame, independently of the others. The
                // function is called with the lock held, so it must not call back into the fake.
                for (auto& [endpoint, q] : queues)
                {
                    if (q.empty())
                        continue;
                    auto* t = q.front();
                    int& k = nextPacket[endpoint];
                    int offset = 0;
                    // Packets lie end to end in the buffer, so a packet starts at the sum of the
                    // lengths before it: with lengths 264 and 270, packet 1 starts at byte 264.
                    for (int i = 0; i < k; ++i)
                        offset += static_cast<int> (t->iso_packet_desc[i].length);
                    auto& p = t->iso_packet_desc[k];
                    // The top bit of an endpoint address marks the direction into the host. Such a
                    // packet may return less than its room.
                    if ((endpoint & 0x80) != 0)
                        p.actual_length = function->isoIn (endpoint, t->buffer + offset, p.length);
                    else
                    {
                        function->isoOut (endpoint, t->buffer + offset, p.length);
                        p.actual_length = p.length;
                    }
                    p.status = LIBUSB_TRANSFER_COMPLETED;
                    // A transfer of two packets therefore takes two frames. The counter goes back
                    // to 0 for the next transfer in the queue.
                    if (++k >= t->num_iso_packets)
                    {
                        if ((endpoint & 0x80) == 0)
                        {
                            outLengths.clear();
                            for (int i = 0; i < t->num_iso_packets; ++i)
                                outLengths.push_back (static_cast<int> (t->iso_packet_desc[i].length));
                        }
                        k = 0;
                        q.pop_front();
                        done.push_back (t);
                    }
                }
            }
            // A transfer submitted again by its callback joins the back of its queue and gets its
            // first packet in the next frame at the earliest.
            for (auto* t : done)
                completeWith (t, LIBUSB_TRANSFER_COMPLETED);
        }
    });
}

std::vector<FakeLibusb::Control> FakeLibusb::controls() const
{
    std::lock_guard g (lock);
    return controlLog;
}

// A cancelled transfer leaves this count at once, although its callback is still to come.
int FakeLibusb::inFlight() const
{
    std::lock_guard g (lock);
    int n = 0;
    for (auto& [endpoint, q] : queues)
        n += static_cast<int> (q.size());
    return n;
}

std::set<int> FakeLibusb::claimedInterfaces() const
{
    std::lock_guard g (lock);
    return claimed;
}

std::vector<int> FakeLibusb::lastOutPacketLengths() const
{
    std::lock_guard g (lock);
    return outLengths;
}
