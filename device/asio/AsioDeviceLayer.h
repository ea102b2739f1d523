#pragma once

#include "device/api/CDeviceConnection.h"
#include "device/common/StatusArea.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

// The ASIO driver's own way to the kernel driver: one connection for the process, the mapped status
// area, and the period worker woken by the driver's period event. One driver object uses it at a
// time; every command runs on the host's threads, the worker only waits and calls back.
namespace plektra::asio
{
class AsioDeviceLayer
{
public:
    using WorkerBody = void (*) (std::uint64_t periodEvent);

    // [any] The process's layer.
    static AsioDeviceLayer& instance();

    bool openDevices();
    void closeDevices();
    bool isOpen() const { return connection != nullptr; }
    int getDeviceBufferSize();
    void mapSampleArea (void** area, int bytesPerDevice);
    int getStatusSampleRate() const;
    int getDeviceCount() const;
    bool startWorker (WorkerBody body);
    void stopWorker();
    void startStopChannels (int start, int inputCount, const int* inputChannels, int outputCount, const int* outputChannels);
    void assignChannelHalf (int direction, int channel, int half, void* address);
    bool setRateOnAllDevices (int hz);
    void sendOutputReady (int half, int flag);

    // HKEY_LOCAL_MACHINE stand-in: 1 and the value when present, 0 (value untouched) otherwise.
    static int readDriverSetting (const char* keyPath, const char* valueName, int* value);

    CDeviceConnection* getConnection() { return connection.get(); }

private:
    std::unique_ptr<CDeviceConnection> connection;
    device::StatusArea* statusArea = nullptr;
    std::uint64_t statusToken = 0;
    std::uint64_t periodEvent = 0;
    std::thread workerThread;
};
} // namespace plektra::asio
