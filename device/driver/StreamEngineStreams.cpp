#include "device/driver/DeviceState.h"
#include "device/driver/StreamEngine.h"
#include "device/driver/StreamRecords.h"

#include <cstring>

namespace plektra::driver
{
using namespace plektra::wdm;
using namespace plektra::usb;
using device::loadStatus;
using device::storeStatus;

namespace
{
// Wire samples are little-endian, 1 to 4 bytes; inside the driver they are left-aligned 32-bit.
inline void wireToSample (const std::uint8_t* w, std::int32_t* s, int bytes) noexcept
{
    auto* d = reinterpret_cast<std::uint8_t*> (s);
    std::memcpy (d + 4 - bytes, w, static_cast<std::size_t> (bytes));
}

inline void sampleToWire (const std::int32_t* s, std::uint8_t* w, int bytes) noexcept
{
    const auto* d = reinterpret_cast<const std::uint8_t*> (s);
    std::memcpy (w, d + 4 - bytes, static_cast<std::size_t> (bytes));
}

inline bool dropStatus (const IsoTransfer& t, bool playback)
{
    if (t.status == STATUS_CANCELLED || t.status == STATUS_DEVICE_NOT_CONNECTED)
        return true;
    if (playback && t.urbStatus == USBD_STATUS_DEVICE_GONE)
        return true;
    if (t.errorCount > 0)
        for (std::uint32_t k = 0; k < t.numberOfPackets && k < t.packets.size(); ++k)
            if (t.packets[k].status == USBD_STATUS_DEV_NOT_RESPONDING)
                return true;
    return false;
}
} // namespace

std::uint8_t* StreamEngine::requestBuffer (int direction, int index) const
{
    // Blocks 0..19: ten playback request buffers; 20..39: ten capture request buffers.
    const int first = direction == 0 ? index * playChannels : 20 + index * capChannels;
    return state.samplePoolData() + static_cast<std::size_t> (first) * 4096;
}
std::int32_t* StreamEngine::playbackHalf (int h) const
{
    return reinterpret_cast<std::int32_t*> (state.samplePoolData() + (40 + 2 * h) * 4096);
}
std::int32_t* StreamEngine::captureHalf (int h) const
{
    return reinterpret_cast<std::int32_t*> (state.samplePoolData() + (44 + 2 * h) * 4096);
}
std::int32_t* StreamEngine::carryBuffer() const
{
    return reinterpret_cast<std::int32_t*> (state.samplePoolData() + 48 * 4096);
}

void StreamEngine::resetStreamState()
{
    playHalf = 0;
    capHalf = 0;
    halfFinished = false;
    playReadPos = carryCount = capWritePos = 0;
    tenths = 0;
    completedPeriods = 0;
    capturedFrames = queuedPlayFrames = 0;
    roundTripFrames.store (0, std::memory_order_relaxed);
    resetSlotRing();
    resetOutputRing();
}

void StreamEngine::buildUrb (Request& r)
{
    auto& t = r.transfer;
    t.pipeHandle = r.stream->pipe.handle;
    t.buffer = r.buffer;
    t.errorCount = 0;
    t.urbStatus = 0;
    if (r.stream->direction == 1)
    {
        t.flags = transferDirectionIn | startIsoTransferAsap;
        t.length = static_cast<std::uint32_t> (capPacketBytes);
        t.numberOfPackets = 1;
        t.packets[0] = IsoPacket { 0, static_cast<std::uint32_t> (capPacketBytes), 0 };
    }
    else
    {
        const bool extra = loadStatus (state.status()->sampleRate) == 44100 && tenths >= 10;
        t.flags = startIsoTransferAsap;
        t.length = static_cast<std::uint32_t> (playRequestBytes + (extra ? playChannels * playBytes : 0));
        t.numberOfPackets = static_cast<std::uint32_t> (playPackets);
        for (int k = 0; k < playPackets && k < static_cast<int> (t.packets.size()); ++k)
            t.packets[static_cast<std::size_t> (k)] = IsoPacket { static_cast<std::uint32_t> (k * playPacketBytes), 0, 0 };
    }
}

NTSTATUS StreamEngine::startStreams()
{
    if (playStream || capStream)
        return STATUS_INVALID_PARAMETER;
    resetStreamState();
    const PipeInfo* in = nullptr;
    const PipeInfo* out = nullptr;
    for (auto& p : pipes)
    {
        if (p.type != PipeType::isochronous)
            continue;
        if ((p.endpointAddress & 0x80) && in == nullptr)
            in = &p;
        else if (! (p.endpointAddress & 0x80) && out == nullptr)
            out = &p;
        if (in && out)
            break;
    }
    if (! in && ! out)
        return STATUS_INVALID_PARAMETER;

    auto makeStream = [this] (const PipeInfo& pipe, int direction, int count) -> NTSTATUS {
        usb.resetPipe (pipe.handle);
        auto s = std::make_unique<Stream>();
        s->direction = direction;
        s->pipe = pipe;
        NTSTATUS last = STATUS_SUCCESS;
        for (int i = 0; i < count; ++i)
        {
            auto r = std::make_unique<Request>();
            r->index = i;
            r->stream = s.get();
            r->buffer = requestBuffer (direction, i);
            if (direction == 1)
                std::memset (r->buffer, 0, static_cast<std::size_t> (capChannels) * 4096);
            // One packet descriptor more than used, as the request is sized for the extra frame.
            r->transfer.packets.resize (static_cast<std::size_t> (direction == 1 ? 2 : std::max (playPackets, 1) + 1));
            auto* raw = r.get();
            r->transfer.completion = [this, raw] (IsoTransfer&) {
                if (raw->stream->direction == 1)
                    captureCompletion (*raw);
                else
                    playbackCompletion (*raw);
            };
            {
                std::scoped_lock g (direction == 1 ? capLock : playLock);
                buildUrb (*r);
                // The first requests go out silent, but their frames come before any period's.
                if (direction == 0 && playChannels * playBytes > 0)
                    queuedPlayFrames += r->transfer.length / static_cast<std::uint32_t> (playChannels * playBytes);
            }
            s->requests.push_back (std::move (r));
        }
        auto& slot = direction == 1 ? capStream : playStream;
        slot = std::move (s);
        for (auto& r : slot->requests)
        {
            slot->outstanding.fetch_add (1);
            last = usb.submitIso (r->transfer);
            if (! ntSuccess (last))
                slot->outstanding.fetch_sub (1);
        }
        if (last == STATUS_PENDING)
            last = STATUS_SUCCESS;
        return last;
    };

    if (in != nullptr)
    {
        const auto inPipe = *in;
        const auto s = makeStream (inPipe, 1, 10);
        if (! ntSuccess (s) || capStream->outstanding.load() == 0)
        {
            stopStream (capStream);
            return ntSuccess (s) ? STATUS_SUCCESS : s;
        }
    }
    if (out != nullptr)
    {
        const auto outPipe = *out;
        const int count = static_cast<int> (loadStatus (state.status()->requestsInFlight));
        const auto s = makeStream (outPipe, 0, count < 1 ? 1 : (count > 10 ? 10 : count));
        if (! ntSuccess (s))
        {
            stopStream (playStream);
            stopStream (capStream);
            return s;
        }
    }
    return STATUS_SUCCESS;
}

void StreamEngine::stopStream (std::unique_ptr<Stream>& s)
{
    if (! s)
        return;
    for (auto& r : s->requests)
        usb.cancelIso (r->transfer);
    // A request that has not come back still belongs to the bus, and a completion that is still
    // running still reads its record: wait for both rather than free them.
    {
        std::unique_lock g (streamDoneLock);
        streamDone.wait (g, [&] { return s->outstanding.load (std::memory_order_acquire) == 0; });
    }
    s.reset();
}

void StreamEngine::finishOne (Stream& s)
{
    // The count is the last thing of the stream that a completion touches: once it is 0 the stop
    // may free the record, so the wake-up goes through the engine. The lock is taken only by the
    // completion that ends a stream, never while it streams.
    if (s.outstanding.fetch_sub (1, std::memory_order_acq_rel) == 1)
    {
        std::lock_guard g (streamDoneLock);
        streamDone.notify_all();
    }
}

void StreamEngine::clearBuffers()
{
    std::scoped_lock g (playLock);
    for (int i = 0; i < 10; ++i)
        std::memset (requestBuffer (0, i), 0, static_cast<std::size_t> (playChannels) * 4096);
    std::memset (playbackHalf (0), 0, static_cast<std::size_t> (playChannels) * 4096 * 2);
    std::fill (readyRing.begin(), readyRing.end(), 0);
    playReadPos = carryCount = tenths = 0;
}

NTSTATUS StreamEngine::startDeviceStreams()
{
    recomputeParameters();
    if (! playStream && ! capStream)
        selectStreamingInterfaces();
    return startStreams();
}

void StreamEngine::stopDeviceStreams()
{
    // Cleared once the bus has given every request back: a queued playback request is still
    // being read by the bus while it is queued.
    const bool hadPlayback = playStream != nullptr;
    stopStream (playStream);
    stopStream (capStream);
    if (hadPlayback)
        clearBuffers();
    deselectStreamingInterfaces();
    std::scoped_lock g (playLock, capLock);
    halfFinished = false;
    completedPeriods = 0;
}

void StreamEngine::captureCompletion (Request& r)
{
    auto& t = r.transfer;
    auto* s = r.stream;
    if (dropStatus (t, false))
    {
        finishOne (*s);
        return;
    }
    {
        std::scoped_lock g (capLock);
        // A half that this packet filled and that is not yet with the clients. A packet may hold
        // more frames than a period (an interface whose clock runs fast sends up to the packet's
        // room), and then fills two: the first goes to the clients before the packet's last
        // frames overwrite it, so that every filled period is signalled.
        bool filled = false;
        auto handOn = [this] (int half) {
            ++completedPeriods;
            capturePeriod (half);
        };
        const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
        if (t.numberOfPackets == 1)
        {
            std::uint32_t end = 0;
            for (std::uint32_t k = 0; k < t.numberOfPackets; ++k)
            {
                const auto& p = t.packets[k];
                if (static_cast<std::int32_t> (p.status) < 0)
                    continue;
                const auto len = std::min<std::uint32_t> (p.length, t.length - std::min (t.length, p.offset));
                std::memmove (r.buffer + end, r.buffer + p.offset, len);
                end += len;
            }
            const int frameBytes = capBytes * capChannels;
            int frames = frameBytes > 0 ? static_cast<int> (end) / frameBytes : 0;
            const std::uint8_t* w = r.buffer;
            while (frames > 0 && B > 0)
            {
                // A size made smaller while streaming may leave the position past the new end.
                const int n = std::max (0, std::min (frames, B - capWritePos));
                std::int32_t* half = captureHalf (capHalf);
                for (int i = 0; i < n; ++i)
                    for (int c = 0; c < capChannels; ++c, w += capBytes)
                        wireToSample (w, half + (capWritePos + i) * capChannels + c, capBytes);
                capWritePos += n;
                frames -= n;
                capturedFrames += static_cast<std::uint64_t> (n);
                if (capWritePos >= B)
                {
                    halfStart[capHalf] = capturedFrames - static_cast<std::uint64_t> (B);
                    capWritePos = 0;
                    capHalf ^= 1;
                    if (filled)
                        handOn (capHalf);
                    filled = true;
                }
            }
        }
        // Nothing needs the driver before the frame that may fill the period: an interface sends
        // at most the rate's frames per millisecond rounded up, so the period cannot fill sooner.
        // A bus that moderates its interrupts holds the completions until then.
        const int mostFrames = static_cast<int> ((loadStatus (state.status()->sampleRate) + 999) / 1000);
        if (mostFrames > 0 && B > 0)
            usb.holdCompletions (static_cast<std::uint32_t> ((B - capWritePos + mostFrames - 1) / mostFrames));
        buildUrb (r);
        s->outstanding.fetch_add (1);
        if (! ntSuccess (usb.submitIso (t)))
            s->outstanding.fetch_sub (1);
        if (filled)
            handOn (capHalf ^ 1);
    }
    finishOne (*s);
}

void StreamEngine::fillPlayback (Request& r)
{
    const bool at44 = loadStatus (state.status()->sampleRate) == 44100;
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    int frames = playFrames + (at44 && tenths >= 10 ? 1 : 0);
    std::uint8_t* w = r.buffer;
    auto copy = [&] (const std::int32_t* src, int from, int n) {
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < playChannels; ++c, w += playBytes)
                sampleToWire (src + (from + i) * playChannels + c, w, playBytes);
    };
    if (carryCount > 0)
    {
        copy (carryBuffer(), 0, carryCount);
        const int rest = std::max (0, frames - carryCount);
        copy (playbackHalf (playHalf), 0, std::min (rest, B));
        playReadPos = rest;
        carryCount = 0;
    }
    else
    {
        copy (playbackHalf (playHalf), playReadPos, std::min (frames, B - playReadPos));
        playReadPos += frames;
    }
    queuedPlayFrames += static_cast<std::uint64_t> (frames);
    const int after = tenths >= 10 ? tenths - 10 : tenths;
    const int next = playFrames + (at44 && after + playPackets >= 10 ? 1 : 0);
    if (playReadPos + next >= B)
    {
        const int rest = std::max (0, B - playReadPos);
        std::memcpy (carryBuffer(), playbackHalf (playHalf) + playReadPos * playChannels,
                     static_cast<std::size_t> (rest * playChannels) * 4);
        carryCount = rest;
        playReadPos = 0;
        halfFinished = true;
        playHalf = playHalf ^ 1;
        r.finishedHalf = true;
    }
}

void StreamEngine::playbackCompletion (Request& r)
{
    auto& t = r.transfer;
    auto* s = r.stream;
    if (dropStatus (t, true))
    {
        finishOne (*s);
        return;
    }
    r.finishedHalf = false;
    int previousHalf = 0;
    {
        std::scoped_lock g (playLock);
        if (halfFinished)
        {
            mixOutputs (playHalf);
            halfFinished = false;
        }
        tenths += playPackets;
        fillPlayback (r);
        buildUrb (r);
        if (tenths >= 10)
            tenths -= 10;
        previousHalf = playHalf ^ 1;
        s->outstanding.fetch_add (1);
        if (! ntSuccess (usb.submitIso (t)))
            s->outstanding.fetch_sub (1);
    }
    if (r.finishedHalf)
    {
        std::memset (playbackHalf (previousHalf), 0, static_cast<std::size_t> (playChannels) * 4096);
        if (auto routine = state.gsifRoutine.load())
            routine (static_cast<std::uint32_t> (playHalf.load() * static_cast<int> (bufferSize()) * 4 + 32), state.gsifContext.load());
        state.notify (0, 0, 0);
        state.notify (0, 0, 4);
    }
    finishOne (*s);
}
} // namespace plektra::driver
