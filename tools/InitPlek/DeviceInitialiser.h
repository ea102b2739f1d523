#pragma once

#include "device/common/DeviceIo.h"
#include "device/common/HidAccess.h"
#include "platform/wdm/KEvent.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDeviceConnection;

// Prepares the interface: writes its command reports to the interface's HID function at start,
// when a HID device or the driver's interface arrives, whenever the driver signals a sample-rate
// change, and at the end. Keeps the driver connection only to hand it the re-initialisation event.
namespace plektra::tools::initplek
{
enum class Command
{
    zero,   // 00 00 00 00 00
    c6020,  // 60 20 00 00 00
    c6060,  // 60 60 00 00 00
};

// One output report of `length` bytes: byte 22 is 0x81, bytes 23 to 27 the command, all else 0.
std::vector<std::uint8_t> commandReport (Command command, int length);

class DeviceInitialiser
{
public:
    // Either channel may be null (no daemon answers): nothing then goes that way.
    DeviceInitialiser (std::shared_ptr<device::DeviceIo> io, std::shared_ptr<device::HidAccess> hid);
    ~DeviceInitialiser(); // ends the worker and closes the connection; sends nothing

    // zero, then 60 20, then the driver connection (with its re-initialisation sequence).
    void start();
    // Any HID device arrived: 60 20 to the interface when it is there.
    void hidArrived();
    // The driver's interface arrived: opens the connection, or re-arms the one there is with a new
    // event, and sends the re-initialisation sequence.
    void interfaceArrived();
    // The driver's interface went: the event is withdrawn and the connection closed.
    void interfaceRemoved();
    // Channels to a daemon that (re)appeared, or none: the connection over the old ones is closed
    // first (a daemon that ended answers nothing, and its handles went with it).
    void setChannels (std::shared_ptr<device::DeviceIo> io, std::shared_ptr<device::HidAccess> hid);
    // The end: zero, then the event withdrawn and the connection closed.
    void stop();

    bool isConnected() const;
    // The sequences the worker has sent (tests wait on it).
    int workerSequences() const noexcept { return sequences.load(); }

private:
    // Searches the interface, writes each report with a 2 ms pause after it, releases it. False
    // when no interface was found.
    bool send (std::initializer_list<Command> commands);
    void openDriverConnection();
    void closeDriverConnection();
    void endWorker();
    void worker (wdm::KEventPtr event);

    std::shared_ptr<device::DeviceIo> io;
    std::shared_ptr<device::HidAccess> hid;
    std::unique_ptr<CDeviceConnection> driver;
    std::mutex hidLock;
    std::uint64_t eventHandle = 0;
    std::thread reinitWorker;
    std::atomic<bool> stopRequest { false };
    std::atomic<int> deviceCount { 0 };
    std::atomic<int> sequences { 0 };
};
} // namespace plektra::tools::initplek
