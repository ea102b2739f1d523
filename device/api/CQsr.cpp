#include "device/api/CQsr.h"

#include "device/common/DeviceProtocol.h"

#include <cstring>
#include <pthread.h>
#include <sched.h>

using plektra::device::DeviceIo;
using plektra::device::loadStatus;

namespace
{
// Time-critical where the system allows it; an unprivileged process keeps the normal class.
void raiseToTimeCritical (std::thread& t)
{
    sched_param p {};
    p.sched_priority = sched_get_priority_max (SCHED_FIFO);
    pthread_setschedparam (t.native_handle(), SCHED_FIFO, &p);
}
} // namespace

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
            workerThread = std::thread ([this] { worker(); });
            raiseToTimeCritical (workerThread);
            connection->selectDevice (0);
            streamToken = connection->setStreamEvent (streamEvent, 1);
            started = streamToken != 0 && connection->lastSucceeded();
        }
    }
    currentSlot = 0;
    previousSlot = -1;
    return started;
}

void CQsr::worker()
{
    doneEvent.reset();
    const auto event = DeviceIo::event (streamEvent);
    while (event != nullptr && running.load() != 0)
    {
        if (event->wait (-1) != plektra::wdm::KEvent::waitObject0)
            continue;
        if (running.load() == 0)
            break;
        // Reset before draining: a period announced while we drain keeps the event signalled and
        // is taken at once, instead of waiting a whole period for the next signal.
        event->reset();
        while (statusArea != nullptr && loadStatus (statusArea->periodsReady) != 0)
        {
            currentSlot = static_cast<int> (loadStatus (statusArea->readIndex));
            handedBack = false;
            inputPeriod();
            if (running.load() == 0)
                break;
            // A slot the callback did not hand back stays ready: wait for the next period
            // instead of spinning on it.
            if (! handedBack.load())
                break;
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
