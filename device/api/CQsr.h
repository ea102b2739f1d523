#pragma once

#include "device/api/CDeviceConnection.h"
#include "device/api/nivoEvent.h"
#include "device/common/StatusArea.h"
#include "device/common/TransferRecord.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

// The stream engine: connects to the driver's buffer protocol, maps its status area and slot ring,
// and runs a time-critical worker that hands every filled slot to `inputPeriod`. It knows nothing of
// samples: the callback behind `inputPeriod` reads and writes the blocks in place.
class CQsr
{
public:
    CQsr();
    virtual ~CQsr();
    CQsr (const CQsr&) = delete;
    CQsr& operator= (const CQsr&) = delete;

    virtual void outputPeriod();   // [audio]
    virtual void inputPeriod();    // [audio]

    int open();      // [owner] 1 when connected and mapped
    // [owner] false when no worker runs or the driver refused the stream event; running is set
    // all the same, so that stop undoes what was made.
    bool start();
    void stop();     // [owner]
    void close();    // [owner]
    // [audio] Hands the slot back to the driver; the worker relies on it to leave its drain loop.
    void releaseCurrentSlot (int slot) noexcept;

    const int* getFormat() const { return format; }
    bool isRunning() const { return running.load() != 0; }
    int getCurrentSlot() const { return currentSlot; }
    int getPreviousSlot() const { return previousSlot; }
    void setPreviousSlot (int s) { previousSlot = s; }
    int getCallbackToggle() const { return callbackToggle; }
    void setCallbackToggle (int t) { callbackToggle = t; }
    std::int32_t* block (int k) const { return k >= 0 && k < 40 ? blocks[k] : nullptr; }
    plektra::device::TransferRecord& getTransferRecord() { return transfer; }
    CDeviceConnection* getConnection() const { return connection.get(); }
    const plektra::device::StatusArea* getStatusArea() const { return statusArea; }

protected:
    void prepareTransfer (int inCount, int outCount);

private:
    void worker();
    void releaseConnection();

    std::uint64_t streamToken = 0;
    std::uint64_t streamEvent = 0;
    int format[4] {};
    plektra::device::TransferRecord transfer {};
    std::atomic<int> running { 0 };
    std::unique_ptr<CDeviceConnection> connection;
    plektra::device::StatusArea* statusArea = nullptr;
    std::uint64_t statusToken = 0;
    std::int32_t* blocks[40] {};
    int currentSlot = 0;
    int previousSlot = -1;
    int callbackToggle = 0;
    std::atomic<bool> handedBack { false };
    nivoEvent doneEvent;
    std::thread workerThread;
};
