#include "device/driver/DeviceState.h"
#include "device/driver/StreamEngine.h"
#include "device/driver/StreamRecords.h"

#include <cstring>

namespace plektra::driver
{
using namespace plektra::wdm;
using device::loadStatus;
using device::storeStatus;

namespace
{
// Two positive samples that overflow give the largest value, two negative ones the smallest.
inline std::int32_t saturatingAdd (std::int32_t a, std::int32_t b) noexcept
{
    const std::int64_t s = static_cast<std::int64_t> (a) + b;
    if (s > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (s < -0x7FFFFFFF - 1)
        return static_cast<std::int32_t> (0x80000000u);
    return static_cast<std::int32_t> (s);
}

inline int reachable (const ChannelRecord& r, int B) noexcept
{
    if (r.limit <= 0)
        return B;
    return std::min (B, (r.limit - 1) / r.step + 1);
}

// The buffer client's output queue holds what it handed back until the playback half takes it.
// Capture and playback run on one clock, so the queue's depth stays as it is: every period it
// gains at a burst of hand-backs (a program that caught up, a hand-back that just missed its mix)
// would stay in the round trip for good. A burst past `queueMost` drops the oldest period at
// once; and a queue that never ran lower than two periods at any mix for `trimSeconds`, after a
// window without an underrun, holds a period nobody needs, which is dropped too. The window spans
// the pattern in which the interface's 1 ms packets and the periods meet (1.28 s at 44.1 kHz and
// 128 frames), so that the lowest depth of that pattern is seen before anything is dropped.
constexpr int queueMost = 3;
constexpr int trimSeconds = 2;
static_assert (device::slotRingSlots <= 16);
} // namespace

StreamEngine::StreamEngine (DeviceState& s, usb::UsbLowerDevice& u, wdm::DriverKey& k) : state (s), usb (u), key (k) {}

StreamEngine::~StreamEngine()
{
    stopStream (playStream);
    stopStream (capStream);
}

void StreamEngine::setClientBuffer (int client, int direction, int channel, int half, ChannelRecord record)
{
    if (client < 0 || client > 5 || direction < 0 || direction > 1 || channel < 0 || channel > 1 || half < 0 || half > 1)
        return;
    if (record.step < 1)
        record.step = 1;
    std::scoped_lock g (playLock, capLock);
    clientBuffers[client][direction][channel][half] = record;
}

bool StreamEngine::anyChannelRunning() const
{
    for (int c = 0; c < 6; ++c)
    {
        if (masks[c][0].load() & ((1u << playChannels) - 1))
            return true;
        if (masks[c][1].load() & ((1u << capChannels) - 1))
            return true;
    }
    return false;
}

bool StreamEngine::clientRunning (int client) const
{
    return (masks[client][0].load() | masks[client][1].load()) != 0;
}

void StreamEngine::resetSlotRing()
{
    slotWrite = slotRead = periodsReady = 0;
    queueWrite = queueRead = queueCount = 0;
    queueMode = false;
    lowestQueued = queueMost;
    mixesWatched = quietWindows = 0;
    if (auto* st = state.status())
    {
        storeStatus (st->readIndex, 0);
        storeStatus (st->periodsReady, 0);
    }
}

void StreamEngine::resetOutputRing()
{
    ringWrite = ringRead = ringCount = 0;
    ringMode = false;
    mixedSinceStart = false;
}

int StreamEngine::startChannel (int client, int direction, int channel)
{
    const int count = direction == 0 ? playChannels : capChannels;
    if (channel < 0 || channel >= count || client < 0 || client > 5)
        return playHalf.load();
    const bool wasRunning = anyChannelRunning();
    {
        std::scoped_lock g (playLock, capLock);
        if (client == clientStreaming)
            resetOutputRing();
        if (client == clientBuffer)
            resetSlotRing();
        masks[client][direction].fetch_or (1u << channel);
    }
    if (! wasRunning)
    {
        capBytes = loadStatus (state.status()->sampleRate) == 96000 ? 2 : 3;
        recomputeParameters();
        if (! playStream && ! capStream)
            selectStreamingInterfaces();
        setDeviceRate (loadStatus (state.status()->sampleRate));
        {
            std::scoped_lock g (playLock, capLock);
            playHalf = 0;
            capHalf = 0;
            halfFinished = false;
            tenths = 0;
            completedPeriods = 0;
        }
        if (! ntSuccess (startStreams()))
            masks[client][direction].fetch_and (~(1u << channel));
    }
    std::scoped_lock g (playLock, capLock);
    toggles[client][direction][channel] = 0;
    return playHalf.load();
}

int StreamEngine::stopChannel (int client, int direction, int channel)
{
    if (channel < 0 || channel > 1 || client < 0 || client > 5)
        return playHalf.load();
    masks[client][direction].fetch_and (~(1u << channel));
    if (! anyChannelRunning())
        stopDeviceStreams();
    std::scoped_lock g (playLock, capLock);
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    for (int h = 0; h < 2; ++h)
    {
        auto& r = clientBuffers[client][direction][channel][h];
        if (r.first != nullptr)
            for (int i = 0; i < reachable (r, B); ++i)
                r.first[i * r.step] = 0;
    }
    toggles[client][direction][channel] = 0;
    return playHalf.load();
}

void StreamEngine::mixOutputs (int h)
{
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    std::int32_t* half = playbackHalf (h);
    bool first[2] = { true, true };
    auto device = state.blocks();
    if (masks[clientBuffer][0].load() != 0 && streamEvent)
    {
        trimOutputQueue();
        if (queueMode)
        {
            // Where this half's first frame goes out: after every frame already in a request, and
            // after the end of the last half that the next request carries first.
            const auto out = queuedPlayFrames + static_cast<std::uint64_t> (carryCount);
            const auto in = queueStart[queueRead];
            roundTripFrames.store (out > in && out - in < (1u << 24) ? static_cast<int> (out - in) : 0, std::memory_order_relaxed);
            roundTripShortest.store (2 * B + 2 * playFrames, std::memory_order_relaxed);
        }
    }
    for (int client = 0; client < 6; ++client)
    {
        const auto mask = masks[client][0].load();
        if (mask == 0)
            continue;
        for (int ch = 0; ch < 2 && ch < playChannels; ++ch)
        {
            if (! (mask & (1u << ch)))
                continue;
            const std::int32_t* src = nullptr;
            int step = 1;
            int n = B;
            if (client == clientStreaming && ringMode)
            {
                src = readyRing.data() + static_cast<std::size_t> (ringRead) * 1024 * static_cast<std::size_t> (playChannels) + ch;
                step = playChannels;
            }
            else if (client == clientBuffer && queueMode)
                src = device->block (queueRead, ch);
            else
            {
                const auto& r = clientBuffers[client][0][ch][toggles[client][0][ch]];
                src = r.first;
                step = r.step;
                n = reachable (r, B);
            }
            if (src != nullptr)
            {
                std::int32_t* d = half + ch;
                if (first[ch])
                {
                    for (int i = 0; i < n; ++i)
                        d[i * playChannels] = src[i * step];
                    first[ch] = false;
                }
                else
                    for (int i = 0; i < n; ++i)
                        d[i * playChannels] = saturatingAdd (d[i * playChannels], src[i * step]);
            }
            toggles[client][0][ch] ^= 1;
        }
        if (client == clientStreaming)
        {
            mixedSinceStart = true;
            if (ringMode)
            {
                ringRead = (ringRead + 1) % 10;
                if (--ringCount <= 0)
                {
                    ringCount = 0;
                    ringMode = false;
                }
            }
        }
        if (client == clientBuffer && queueMode)
        {
            queueRead = (queueRead + 1) % 10;
            if (--queueCount <= 0)
            {
                queueCount = 0;
                queueMode = false;
            }
        }
    }
}

void StreamEngine::distributeInput (const std::int32_t* const* source, const int* steps)
{
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    for (int client = 0; client < 6; ++client)
    {
        const auto mask = masks[client][1].load();
        if (mask == 0)
            continue;
        for (int c = 0; c < capChannels && c < 2; ++c)
        {
            if (! (mask & (1u << c)))
                continue;
            auto& r = clientBuffers[client][1][c][toggles[client][1][c]];
            if (r.first != nullptr)
                for (int i = 0, n = reachable (r, B); i < n; ++i)
                    r.first[i * r.step] = source[c][i * steps[c]];
            toggles[client][1][c] ^= 1;
        }
    }
}

void StreamEngine::signalPeriod()
{
    state.signalPeriodEvent();
    state.notify (1, 0, 2);
    state.notify (1, 0, 4);
}

bool StreamEngine::hasStreamEvent() const
{
    std::scoped_lock g (capLock);
    return streamEvent != nullptr;
}

void StreamEngine::capturePeriod (int completedHalf)
{
    // Called under the capture lock.
    if (streamEvent)
    {
        writeSlot (completedHalf);
        streamEvent->set();
        return;
    }
    const std::int32_t* half = captureHalf (completedHalf);
    const std::int32_t* src[2] = { half, half + (capChannels > 1 ? 1 : 0) };
    const int steps[2] = { capChannels, capChannels };
    distributeInput (src, steps);
    signalPeriod();
}

void StreamEngine::writeSlot (int completedHalf)
{
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    if (periodsReady >= device::slotRingSlots)
    {
        static_assert (device::slotRingSlots - 2 == periodsDroppedByRestart);
        ringRestarts.fetch_add (1, std::memory_order_relaxed);
        periodsReady = 2;
        slotWrite = (slotRead + 2) % device::slotRingSlots;
    }
    const std::int32_t* half = captureHalf (completedHalf);
    auto* pool = state.blocks();
    for (int c = 0; c < 2; ++c)
    {
        std::int32_t* dst = pool->block (slotWrite, 2 + c);
        const int ch = c < capChannels ? c : 0;
        for (int i = 0; i < B; ++i)
            dst[i] = half[i * capChannels + ch];
    }
    slotStart[slotWrite] = halfStart[completedHalf];
    ++periodsReady;
    storeStatus (state.status()->periodsReady, static_cast<std::uint32_t> (periodsReady));
    slotWrite = (slotWrite + 1) % device::slotRingSlots;
}

void StreamEngine::handBack()
{
    std::scoped_lock p (playLock);
    std::scoped_lock c (capLock);
    if (periodsReady == 0)
        return;
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    auto* pool = state.blocks();
    while (queueCount >= queueMost)
        dropOldestQueued();
    for (int ch = 0; ch < 2; ++ch)
        std::memcpy (pool->block (queueWrite, ch), pool->block (slotRead, 2 + ch), static_cast<std::size_t> (B) * 4);
    queueStart[queueWrite] = slotStart[slotRead];
    const std::int32_t* src[2] = { pool->block (slotRead, 2), pool->block (slotRead, 3) };
    const int steps[2] = { 1, 1 };
    distributeInput (src, steps);
    signalPeriod();
    queueWrite = (queueWrite + 1) % 10;
    ++queueCount;
    queueMode = true;
    slotRead = (slotRead + 1) % device::slotRingSlots;
    --periodsReady;
    // The count first, then the read index: a program that reads the index and then the count
    // (and reads the index again) sees a hand-back as one period fewer, never as one more. The
    // other order let it see the new index with the old count and take a slot nothing had been
    // written to yet: a silent period. A program that saw one fewer has gone back to waiting for
    // its event; it is woken to look again, or a period already written would wait for the next.
    storeStatus (state.status()->periodsReady, static_cast<std::uint32_t> (periodsReady));
    if (handBackMidpoint)
        handBackMidpoint ((slotRead + device::slotRingSlots - 1) % device::slotRingSlots);
    storeStatus (state.status()->readIndex, static_cast<std::uint32_t> (slotRead));
    if (streamEvent && periodsReady > 0)
        streamEvent->set();
}

void StreamEngine::clearBlockPool()
{
    std::scoped_lock g (playLock, capLock);
    std::memset (state.blocks(), 0, sizeof (device::SampleBlockPool));
}

void StreamEngine::dropOldestQueued()
{
    queueRead = (queueRead + 1) % 10;
    --queueCount;
    queueDropped.fetch_add (1, std::memory_order_relaxed);
}

void StreamEngine::trimOutputQueue()
{
    // Called under the playback lock at every mix while the buffer client runs.
    if (! queueMode)
    {
        queueUnderruns.fetch_add (1, std::memory_order_relaxed);
        lowestQueued = 0;
    }
    else
        lowestQueued = std::min (lowestQueued, queueCount);
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    const int window = B > 0 ? std::max (16, static_cast<int> (trimSeconds * loadStatus (state.status()->sampleRate)) / B) : 16;
    if (++mixesWatched < window)
        return;
    // After a window with an underrun the spare period is kept a window longer: a machine that
    // keeps missing its periods would otherwise lose one to the trim and one to the next underrun.
    if (lowestQueued >= 2 && queueCount >= 2 && quietWindows >= 1)
        dropOldestQueued();
    quietWindows = lowestQueued > 0 ? quietWindows + 1 : 0;
    lowestQueued = queueMost;
    mixesWatched = 0;
}

void StreamEngine::outputReady (int half)
{
    std::scoped_lock g (playLock);
    if ((masks[clientStreaming][0].load() & 3) == 0 || ! mixedSinceStart || ringCount >= 10 || half < 0 || half > 1)
        return;
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    std::int32_t* slot = readyRing.data() + static_cast<std::size_t> (ringWrite) * 1024 * static_cast<std::size_t> (playChannels);
    for (int ch = 0; ch < 2 && ch < playChannels; ++ch)
    {
        if (! (masks[clientStreaming][0].load() & (1u << ch)))
            continue;
        const auto& r = clientBuffers[clientStreaming][0][ch][half];
        if (r.first != nullptr)
            for (int i = 0, n = reachable (r, B); i < n; ++i)
                slot[i * playChannels + ch] = r.first[i * r.step];
        toggles[clientStreaming][0][ch] = half;
    }
    ++ringCount;
    ringMode = true;
    ringWrite = (ringWrite + 1) % 10;
}

void StreamEngine::bufferClientStart (wdm::KEventPtr event)
{
    {
        std::scoped_lock g (playLock, capLock);
        resetSlotRing();
        streamEvent = std::move (event);
        ringRestarts.store (0, std::memory_order_relaxed);
    }
    for (int d = 0; d < 2; ++d)
        for (int ch = 0; ch < 2; ++ch)
            startChannel (clientBuffer, d, ch);
    storeStatus (state.status()->readIndex, 0);
    storeStatus (state.status()->periodsReady, 0);
}

void StreamEngine::bufferClientStop()
{
    {
        std::scoped_lock g (playLock, capLock);
        resetSlotRing();
        streamEvent.reset();
        // The next stream may run at another period: until it is measured, none is told.
        roundTripFrames.store (0, std::memory_order_relaxed);
    }
    for (int d = 0; d < 2; ++d)
        for (int ch = 0; ch < 2; ++ch)
            stopChannel (clientBuffer, d, ch);
}

std::uint32_t StreamEngine::readIndex() const
{
    std::scoped_lock g (capLock);
    return static_cast<std::uint32_t> (slotRead);
}

std::uint32_t StreamEngine::ringState() const
{
    std::scoped_lock g (capLock);
    return (static_cast<std::uint32_t> (periodsReady) << 16) | static_cast<std::uint32_t> (slotRead);
}

std::uint32_t StreamEngine::takeCompletedPeriods()
{
    std::scoped_lock g (capLock);
    const auto n = completedPeriods;
    completedPeriods = 0;
    return n;
}
} // namespace plektra::driver
