/*
 * Holds the driver connection, the mapped status area and the worker thread with its period event
 * behind one shared instance. openDevices() has to succeed first: without a connection the device
 * methods return 0 or false, or do nothing. stopWorker() belongs before closeDevices(), as it
 * needs the connection to take the event back from the driver. The selected device is state of the
 * connection, so commands meant for one device select it first.
 */
#include "device/asio/AsioDeviceLayer.h"

#include "platform/KeyStore.h"

#include <pthread.h>
#include <sched.h>

namespace plektra::asio
{
// The local static is built on the first call, and the language guarantees that this happens once
// even when threads race for it.
AsioDeviceLayer& AsioDeviceLayer::instance()
{
    static AsioDeviceLayer layer;
    return layer;
}

bool AsioDeviceLayer::openDevices()
{
    connection = std::make_unique<CDeviceConnection>();
    if (connection->connectDriver() > 0)
    {
        connection->selectDevice (0);
        // Any answer but 0 counts as busy and makes the opening fail.
        if (connection->queryBusy() == 0)
        {
            void* area = nullptr;
            if (connection->mapStatusArea (1, &statusToken, &area) && area != nullptr)
            {
                statusArea = static_cast<device::StatusArea*> (area);
                return true;
            }
        }
        // Reached when the driver answered but was busy or gave no status area; the connection is
        // closed before it is dropped.
        connection->closeDriverDevices();
    }
    connection.reset();
    return false;
}

void AsioDeviceLayer::closeDevices()
{
    if (! connection)
        return;
    connection->selectDevice (0);
    if (statusArea != nullptr)
    {
        // The call takes the address of a void pointer, so the typed member goes through a local.
        // The unmapping must happen while the connection is still open.
        void* area = statusArea;
        connection->mapStatusArea (0, &statusToken, &area);
    }
    statusArea = nullptr;
    statusToken = 0;
    connection->closeDriverDevices();
    connection.reset();
}

int AsioDeviceLayer::getDeviceBufferSize()
{
    if (! connection)
        return 0;
    connection->selectDevice (0);
    return connection->readBufferSize();
}

void AsioDeviceLayer::mapSampleArea (void** area, int bytesPerDevice)
{
    if (! connection)
        return;
    connection->selectDevice (0);
    // One area serves all devices: 4096 bytes each for 2 devices ask for 8192.
    connection->mapSharedArea (area, bytesPerDevice * connection->getDeviceCount());
}

int AsioDeviceLayer::getStatusSampleRate() const
{
    return statusArea != nullptr ? static_cast<int> (device::loadStatus (statusArea->sampleRate)) : 0;
}

int AsioDeviceLayer::getDeviceCount() const
{
    return connection ? connection->getDeviceCount() : 0;
}

bool AsioDeviceLayer::startWorker (WorkerBody body)
{
    // A second start is refused while a thread exists, since assigning over a joinable std::thread
    // ends the process.
    if (! connection || workerThread.joinable())
        return false;
    periodEvent = device::DeviceIo::createEvent (false, false);
    if (periodEvent == 0)
        return false;
    // The thread gets its own copy of the handle and need not read the member across threads.
    const auto event = periodEvent;
    workerThread = std::thread ([body, event] { body (event); });
    // Time-critical where the system allows it; an unprivileged process keeps the normal class.
    sched_param p {};
    p.sched_priority = sched_get_priority_max (SCHED_FIFO);
    pthread_setschedparam (workerThread.native_handle(), SCHED_FIFO, &p);
    connection->selectDevice (0);
    // The driver learns of the event last, when the thread already exists. On a false result here,
    // thread and event are still there and stopWorker() has to clear them up.
    return connection->setPeriodEvent (periodEvent);
}

void AsioDeviceLayer::stopWorker()
{
    if (workerThread.joinable())
    {
        // This only wakes a body that waits on the event. Its own end condition must be set
        // before, or join() keeps waiting.
        if (auto e = device::DeviceIo::event (periodEvent))
            e->set();
        workerThread.join();
    }
    if (connection)
    {
        // The driver has to let go of the event before it is closed below.
        connection->selectDevice (0);
        connection->setPeriodEvent (0);
    }
    if (periodEvent != 0)
        device::DeviceIo::closeEvent (periodEvent);
    periodEvent = 0;
}

void AsioDeviceLayer::startStopChannels (int start, int inputCount, const int* inputChannels, int outputCount, const int* outputChannels)
{
    if (! connection)
        return;
    std::uint32_t inputMask = 0, outputMask = 0;
    // One bit stands for each channel; the remainder keeps the shift below the width of the mask.
    for (int i = 0; i < inputCount; ++i)
        inputMask |= 1u << (static_cast<unsigned> (inputChannels[i]) % 32);
    for (int i = 0; i < outputCount; ++i)
        outputMask |= 1u << (static_cast<unsigned> (outputChannels[i]) % 32);
    // Each device owns two channels, so the lowest two bits belong to the current device and the
    // masks move down by two per round. Channel 5 sets bit 5, which arrives as bit 1 at device 2.
    // Devices without a chosen channel are skipped.
    for (int d = 0; d < connection->getDeviceCount(); ++d)
    {
        if ((inputMask & 3) != 0 || (outputMask & 3) != 0)
        {
            connection->selectDevice (d);
            connection->switchChannels (static_cast<int> (outputMask & 3), static_cast<int> (inputMask & 3), start);
        }
        inputMask >>= 2;
        outputMask >>= 2;
    }
}

void AsioDeviceLayer::assignChannelHalf (int direction, int channel, int half, void* address)
{
    if (! connection)
        return;
    // The same split as in startStopChannels(): channel 5 is channel 1 of device 2.
    connection->selectDevice (channel / 2);
    connection->setChannelBuffer (direction, channel % 2, half, address);
}

bool AsioDeviceLayer::setRateOnAllDevices (int hz)
{
    if (! connection)
        return false;
    bool all = true;
    for (int d = 0; d < connection->getDeviceCount(); ++d)
    {
        connection->selectDevice (d);
        // The write stands on the left so that every device gets the rate even after one has
        // failed; the other way round, && would skip the rest.
        all = connection->writeSampleRate (hz) && all;
    }
    return all;
}

void AsioDeviceLayer::sendOutputReady (int half, int flag)
{
    if (connection)
        connection->signalOutputReady (half, flag);
}

int AsioDeviceLayer::readDriverSetting (const char* keyPath, const char* valueName, int* value)
{
    const auto v = platform::KeyStore::forHive (platform::KeyStore::Hive::localMachine).getDword (keyPath, valueName);
    if (! v.has_value())
    {
        // A missing value is reported through errno and a result of 0, and *value keeps what the
        // caller put there, such as a default.
        errno = ENOENT;
        return 0;
    }
    *value = static_cast<int> (*v);
    return 1;
}
} // namespace plektra::asio
