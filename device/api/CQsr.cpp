#include "device/api/CQsr.h"

#include "device/common/DeviceProtocol.h"
#include "device/common/RealtimeThread.h"

#include <cstring>

using plektra::device::DeviceIo;
using plektra::device::loadStatus;

CQsr::CQsr() = default;

CQsr::~CQsr()
{
    close();
}

void CQsr::prepareTransfer (int inCount, int outCount)
{
    transfer.inCount = inCount;
    transfer.outCount = outCount;
    if (inCount > 0)
        transfer.inMap[0] = 0, transfer.inMap[1] = 1;
    if (outCount > 0)
        transfer.outMap[0] = 0, transfer.outMap[1] = 1;
}

void CQsr::outputPeriod()
{
    if (isRunning())
        prepareTransfer (0, 2);
}

void CQsr::inputPeriod()
{
    if (isRunning())
        prepareTransfer (2, 0);
}

void CQsr::releaseConnection()
{
    if (! connection)
        return;
    if (statusArea != nullptr)
    {
        void* area = statusArea;
        connection->mapStatusArea (0, &statusToken, &area);
    }
    connection->closeDriverDevices();
    connection.reset();
    statusToken = 0;
    statusArea = nullptr;
}

int CQsr::open()
{
    if (connection)
        close();
    running = 0;
    streamEvent = 0;
    auto c = std::make_unique<CDeviceConnection>();
    if (c->connectDriver() == 0)
        return 0;
    connection = std::move (c);
    connection->selectDevice (0);
    void* area = nullptr;
    std::uint64_t token = 0;
    connection->mapStatusArea (1, &token, &area);
    statusArea = static_cast<plektra::device::StatusArea*> (area);
    statusToken = token;
    if (statusArea == nullptr || connection->queryStreamVersion() != static_cast<int> (plektra::device::bufferProtocolLevel))
    {
        releaseConnection();
        return 0;
    }
    connection->readStreamFormat (format);
    void* pool = nullptr;
    connection->mapSampleBlocks (&pool, 1);
    // Without a pool there is nothing to exchange periods in: the open fails and leaves nothing.
    if (pool == nullptr)
    {
        releaseConnection();
        return 0;
    }
    auto* base = static_cast<std::uint8_t*> (pool);
    for (int k = 0; k < 40; ++k)
    {
        blocks[k] = reinterpret_cast<std::int32_t*> (base + k * plektra::device::sampleBlockBytes);
        std::memset (blocks[k], 0, plektra::device::sampleBlockBytes);
    }
    currentSlot = 0;
    previousSlot = -1;
    return 1;
}

bool CQsr::start()
{
    if (running.load() != 0)
        return true;
    running = 1;
    bool started = false;
    if (streamEvent == 0 && connection)
    {
        streamEvent = DeviceIo::createEvent (true, false);
        if (streamEvent != 0)
        {
            if (workerThread.joinable())
                workerThread.join();
            // The worker reads these from its first period on.
            currentSlot = 0;
            previousSlot = -1;
            workerThread = std::thread ([this] { worker(); });
            // Time-critical where the system allows it; an unprivileged process keeps the normal class.
            plektra::device::raiseToRealtime (workerThread, 0);
            connection->selectDevice (0);
            streamToken = connection->setStreamEvent (streamEvent, 1);
            started = streamToken != 0 && connection->lastSucceeded();
        }
    }
    return started;
}

void CQsr::worker()
{
    using plektra::device::slotRingSlots;
    doneEvent.reset();
    const auto event = DeviceIo::event (streamEvent);
    // Slots handed back whose hand-back the driver has not taken yet: a hand-back through the
    // daemon is posted, not waited for, so the ring's counters lag behind what we handed back.
    // At most two: when the ring restarts after nine unanswered periods it keeps its two oldest
    // slots in place, so two late hand-backs still take slots we processed; a third would take a
    // fresh period that we never saw.
    constexpr int maxPending = 2;
    int pending = 0;
    std::uint32_t seenRead = 0;
    bool seen = false;   // the status area is read only once the driver announced a period
    while (event != nullptr && running.load() != 0)
    {
        if (event->wait (-1) != plektra::wdm::KEvent::waitObject0)
            continue;
        if (running.load() == 0)
            break;
        // Reset before draining: a period announced while we drain keeps the event signalled and
        // is taken at once, instead of waiting a whole period for the next signal.
        event->reset();
        while (statusArea != nullptr)
        {
            // The read index first: a hand-back between the two loads then shows as one period
            // fewer, never as one more.
            std::uint32_t read, ready;
            do
            {
                read = loadStatus (statusArea->readIndex);
                ready = loadStatus (statusArea->periodsReady);
            } while (read != loadStatus (statusArea->readIndex));
            const int taken = seen ? static_cast<int> ((read + slotRingSlots - seenRead) % slotRingSlots) : 0;
            seen = true;
            pending = taken > pending ? 0 : pending - taken;
            seenRead = read;
            if (static_cast<int> (ready) - pending <= 0)
                break;
            if (pending >= maxPending)
            {
                // More periods are ready than we may run ahead by: wait for the driver to take
                // our hand-backs (a request that is answered after them), then look again.
                if (connection->readSlotIndex() < 0)
                    break;
                continue;
            }
            currentSlot = static_cast<int> ((read + static_cast<std::uint32_t> (pending)) % slotRingSlots);
            handedBack = false;
            inputPeriod();
            if (running.load() == 0)
                break;
            // A slot the callback did not hand back stays ready: wait for the next period
            // instead of spinning on it.
            if (! handedBack.load())
                break;
            ++pending;
        }
    }
    doneEvent.set();
}

void CQsr::releaseCurrentSlot (int slot) noexcept
{
    if (connection)
    {
        connection->releaseHalf (slot);
        handedBack = true;
    }
}

void CQsr::stop()
{
    if (running.load() == 0)
        return;
    running = 0;
    if (auto e = DeviceIo::event (streamEvent))
        e->set();
    if (workerThread.joinable())
    {
        // The worker may be inside the user callback: after the grace period we still wait for
        // it, as it must not run on against a connection that is about to go.
        doneEvent.wait (1000);
        workerThread.join();
    }
    if (connection)
    {
        connection->selectDevice (0);
        connection->setStreamEvent (streamToken, 0);
    }
    if (streamEvent != 0)
        DeviceIo::closeEvent (streamEvent);
    streamEvent = 0;
    streamToken = 0;
    currentSlot = 0;
    previousSlot = -1;
}

void CQsr::close()
{
    stop();
    releaseConnection();
}
