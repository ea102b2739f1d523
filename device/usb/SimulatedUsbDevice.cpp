/*
 * Plays the driver's lower device for a simulated function: descriptor and control requests are
 * answered at once, while isochronous transfers wait in one queue per endpoint. Each bus frame
 * serves one packet of the front transfer of each queue, and a transfer leaves its queue after its
 * last packet, by cancel or by unplug. Whoever takes it out also lowers the bus's count and runs
 * its completion. Completions run with the device's lock released, because a driver may resubmit
 * from inside them.
 */
#include "device/usb/SimulatedUsbDevice.h"

#include "device/usb/SimulatedBus.h"

#include <algorithm>
#include <cstring>

namespace plektra::usb
{
using namespace plektra::wdm;

SimulatedUsbDevice::SimulatedUsbDevice (SimulatedBus& b, std::shared_ptr<SimulatedFunction> f, int p)
    : bus (b), function (std::move (f)), port (p)
{
    // A queue finishes at most one transfer per frame, so with up to four endpoints neither list
    // has to grow while frames run.
    queues.reserve (4);
    finished.reserve (8);
}

void SimulatedUsbDevice::Queue::push (IsoTransfer* t)
{
    // Entries are copied oldest first to the start of a ring twice the size, which is why head
    // returns to 0. The ring must start with at least one slot, as doubling 0 would add no room.
    if (count == ring.size())
    {
        std::vector<IsoTransfer*> bigger (ring.size() * 2);
        for (std::size_t i = 0; i < count; ++i)
            bigger[i] = at (i);
        ring.swap (bigger);
        head = 0;
    }
    at (count++) = t;
}

void SimulatedUsbDevice::Queue::popFront()
{
    head = (head + 1) % ring.size();
    --count;
}

bool SimulatedUsbDevice::Queue::remove (IsoTransfer* t)
{
    for (std::size_t i = 0; i < count; ++i)
        if (at (i) == t)
        {
            for (std::size_t k = i; k + 1 < count; ++k)
                at (k) = at (k + 1);
            --count;
            return true;
        }
    return false;
}

NTSTATUS SimulatedUsbDevice::getDescriptor (std::uint8_t type, std::uint8_t index, std::uint16_t, std::uint8_t* buffer,
                                            std::uint32_t length, std::uint32_t& transferred)
{
    transferred = 0;
    {
        std::lock_guard g (lock);
        if (gone)
            return STATUS_DEVICE_NOT_CONNECTED;
    }
    {
        std::lock_guard g (bus.lock);
        if (bus.faults.failDescriptorReads > 0)
        {
            --bus.faults.failDescriptorReads;
            return STATUS_UNSUCCESSFUL;
        }
    }
    std::vector<std::uint8_t> d;
    if (type == descriptorDevice)
        d = function->deviceDescriptor();
    else if (type == descriptorConfiguration)
        d = function->configurationDescriptor();
    else if (type == descriptorString)
        d = function->stringDescriptor (index);
    if (d.empty())
        return STATUS_UNSUCCESSFUL;
    transferred = std::min<std::uint32_t> (length, static_cast<std::uint32_t> (d.size()));
    {
        std::lock_guard g (bus.lock);
        // A read of 18 bytes from an 18-byte descriptor reports 17 here and still succeeds. The
        // fault is used up only when there is a byte to drop.
        if (bus.faults.shortDescriptorReads > 0 && transferred > 0)
        {
            --bus.faults.shortDescriptorReads;
            --transferred;
        }
    }
    std::memcpy (buffer, d.data(), transferred);
    return STATUS_SUCCESS;
}

NTSTATUS SimulatedUsbDevice::selectConfiguration (const std::vector<std::uint8_t>& configuration,
                                                  std::vector<InterfaceInfo>& interfaces, std::uint64_t& handle)
{
    if (configuration.size() < 9)
        return STATUS_INVALID_PARAMETER;
    // Only the size of the caller's descriptor is checked; the pipes come from the function's own.
    // If an interface is refused, the entries before it are already filled in and the configured
    // flag stays as it was.
    const auto descriptor = function->configurationDescriptor();
    for (auto& i : interfaces)
    {
        if (! function->setInterface (i.interfaceNumber, 0))
            return STATUS_UNSUCCESSFUL;
        i = interfacePipes (descriptor, i.interfaceNumber, 0, 4096);
    }
    std::lock_guard g (lock);
    configured = true;
    handle = 0xC0F1;
    return STATUS_SUCCESS;
}

NTSTATUS SimulatedUsbDevice::deconfigure()
{
    // Queued transfers stay queued: runFrame passes the device by until it is configured again,
    // though they can still be cancelled.
    std::lock_guard g (lock);
    configured = false;
    return STATUS_SUCCESS;
}

NTSTATUS SimulatedUsbDevice::selectInterface (std::uint8_t number, std::uint8_t alternate, std::uint32_t maxTransfer,
                                              InterfaceInfo& result)
{
    {
        std::lock_guard g (bus.lock);
        if (bus.faults.failSelectInterface)
            return STATUS_UNSUCCESSFUL;
    }
    {
        std::lock_guard g (lock);
        if (gone)
            return STATUS_DEVICE_NOT_CONNECTED;
    }
    if (! function->setInterface (number, alternate))
        return STATUS_INVALID_PARAMETER;
    result = interfacePipes (function->configurationDescriptor(), number, alternate, maxTransfer);
    return STATUS_SUCCESS;
}

NTSTATUS SimulatedUsbDevice::resetPipe (std::uint64_t)
{
    std::lock_guard g (lock);
    return gone ? STATUS_DEVICE_NOT_CONNECTED : STATUS_SUCCESS;
}

NTSTATUS SimulatedUsbDevice::controlTransfer (const SetupPacket& setup, std::uint8_t* data)
{
    {
        std::lock_guard g (lock);
        if (gone)
            return STATUS_DEVICE_NOT_CONNECTED;
    }
    // The lock is not held here, so a control request can overlap the isoIn or isoOut of a frame
    // run by another thread.
    return function->control (setup, data);
}

// The outcome comes through the completion alone: the call returns pending even when a gone device
// or a cancelled transfer was completed before it returns.
NTSTATUS SimulatedUsbDevice::submitIso (IsoTransfer& t)
{
    bool completeNow = false;
    NTSTATUS why = STATUS_SUCCESS;
    {
        std::lock_guard g (lock);
        if (gone)
        {
            completeNow = true;
            why = STATUS_DEVICE_NOT_CONNECTED;
        }
        else if (t.cancelRequested)
        {
            completeNow = true;
            why = STATUS_CANCELLED;
        }
        else
        {
            const auto ep = endpointOfHandle (t.pipeHandle);
            auto q = std::find_if (queues.begin(), queues.end(), [ep] (auto& x) { return x.endpoint == ep; });
            if (q == queues.end())
            {
                queues.emplace_back();
                q = queues.end() - 1;
                q->endpoint = ep;
            }
            q->push (&t);
            // Counted while the lock is held, so that runFrame cannot finish the transfer and
            // lower the count before it was raised.
            bus.transferQueued();
        }
    }
    if (completeNow)
        complete (t, why, why == STATUS_CANCELLED ? USBD_STATUS_CANCELED : USBD_STATUS_DEVICE_GONE);
    return STATUS_PENDING;
}

void SimulatedUsbDevice::cancelIso (IsoTransfer& t)
{
    bool found = false;
    {
        std::lock_guard g (lock);
        t.cancelRequested = true;
        for (auto& q : queues)
        {
            // Checked before the removal, which changes the front. If the front transfer is
            // cancelled after 3 of its 8 packets, the next one must begin at its own packet 0, not
            // at 3.
            const bool first = ! q.empty() && q.front() == &t;
            if (q.remove (&t))
            {
                if (first)
                    q.nextPacket = 0;
                found = true;
            }
        }
    }
    if (found)
        bus.transferDone (1);
    // A transfer that is not queued is inside its completion right now; its resubmission sees the
    // cancel flag and comes back cancelled.
    if (found)
        complete (t, STATUS_CANCELLED, USBD_STATUS_CANCELED);
}

void SimulatedUsbDevice::holdCompletions (std::uint32_t frames)
{
    // Inside a completion the bus's counter already names the frame after the one being run.
    holdEnd.store (frames == 0 ? 0 : bus.frameNumber() + frames, std::memory_order_relaxed);
}

// Names the last frame the clock may run in one go before this device's driver needs its
// completions; UINT64_MAX means the device sets no limit. A hold of 4 made in a completion of
// frame 100 sees the counter at 101 and ends at 105, so for next = 101 the answer is 104 and four
// frames run together. A hold that has run out gives just the next frame.
std::uint64_t SimulatedUsbDevice::lastFrameToBatch (std::uint64_t next)
{
    {
        std::lock_guard g (lock);
        if (gone || ! configured || std::all_of (queues.begin(), queues.end(), [] (const Queue& q) { return q.empty(); }))
            return UINT64_MAX;
    }
    const auto end = holdEnd.load (std::memory_order_relaxed);
    return end > next ? end - 1 : next;
}

void SimulatedUsbDevice::complete (IsoTransfer& t, NTSTATUS status, USBD_STATUS urbStatus)
{
    t.status = status;
    t.urbStatus = urbStatus;
    if (t.completion)
        t.completion (t);
}

void SimulatedUsbDevice::runFrame (std::uint64_t)
{
    // Only the bus's frame lock holder gets here, so the list of finished transfers can be reused.
    auto& done = finished;
    done.clear();
    SimulatedBus::Faults faults;
    {
        std::lock_guard g (bus.lock);
        faults = bus.faults;
    }
    {
        std::lock_guard g (lock);
        if (gone || ! configured)
            return;
        for (auto& q : queues)
        {
            if (q.empty())
                continue;
            IsoTransfer& t = *q.front();
            const auto k = q.nextPacket;
            if (k < t.numberOfPackets && k < t.packets.size())
            {
                auto& p = t.packets[k];
                // A packet reaches to the next one's offset, the last to the end of the transfer:
                // with offsets 0, 192 and 384 and a length of 576, each has 192 bytes. Offsets
                // that run backwards give 0 instead of wrapping round.
                const std::uint32_t end = k + 1 < t.numberOfPackets ? t.packets[k + 1].offset : t.length;
                const std::uint32_t room = end > p.offset ? end - p.offset : 0;
                ++packetCounter;
                // The counter is shared by all endpoints of the device. An error injected here
                // marks just the packet, whereas notResponding also sets errorCount, which fails
                // the whole transfer when it completes.
                const bool error = faults.packetErrorEvery > 0 && packetCounter % static_cast<unsigned> (faults.packetErrorEvery) == 0;
                if (q.endpoint & 0x80)
                {
                    p.length = error ? 0 : function->isoIn (q.endpoint, t.buffer + p.offset, room);
                    p.status = error ? USBD_STATUS_ISO_NOT_ACCESSED : USBD_STATUS_SUCCESS;
                    if (faults.notResponding)
                    {
                        p.status = USBD_STATUS_DEV_NOT_RESPONDING;
                        t.errorCount = 1;
                    }
                }
                else
                {
                    if (! error)
                        function->isoOut (q.endpoint, t.buffer + p.offset, room);
                    p.status = error ? USBD_STATUS_ISO_NOT_ACCESSED : USBD_STATUS_SUCCESS;
                }
            }
            // The count moves on even when the packet had no entry in the list, so such a transfer
            // still ends; one with no packets ends in its first frame.
            if (++q.nextPacket >= t.numberOfPackets)
            {
                q.nextPacket = 0;
                q.popFront();
                done.push_back (&t);
            }
        }
    }
    if (! done.empty())
        bus.transferDone (static_cast<int> (done.size()));
    for (auto* t : done)
    {
        t->urbStatus = USBD_STATUS_SUCCESS;
        t->status = t->errorCount > 0 ? STATUS_UNSUCCESSFUL : STATUS_SUCCESS;
        if (t->completion)
            t->completion (*t);
    }
}

void SimulatedUsbDevice::unplug()
{
    std::vector<IsoTransfer*> pending;
    {
        std::lock_guard g (lock);
        // Set under the same lock that empties the queues, so a submission either lands in the
        // pending list below or finds the device gone and is completed by submitIso.
        gone = true;
        for (auto& q : queues)
        {
            for (std::size_t i = 0; i < q.count; ++i)
                pending.push_back (q.at (i));
            q.count = 0;
            q.head = 0;
            q.nextPacket = 0;
        }
    }
    bus.transferDone (static_cast<int> (pending.size()));
    for (auto* t : pending)
        complete (*t, STATUS_DEVICE_NOT_CONNECTED, USBD_STATUS_DEVICE_GONE);
}

std::uint16_t SimulatedUsbDevice::vendorId() const
{
    const auto d = function->deviceDescriptor();
    return d.size() >= 12 ? static_cast<std::uint16_t> (d[8] | (d[9] << 8)) : 0;
}

std::uint16_t SimulatedUsbDevice::productId() const
{
    const auto d = function->deviceDescriptor();
    return d.size() >= 12 ? static_cast<std::uint16_t> (d[10] | (d[11] << 8)) : 0;
}

std::string SimulatedUsbDevice::location() const { return "simbus-port" + std::to_string (port); }
} // namespace plektra::usb
