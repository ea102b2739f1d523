#include "tools/InitPlek/DeviceInitialiser.h"

#include "device/api/CDeviceConnection.h"
#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"

#include <algorithm>
#include <chrono>

namespace plektra::tools::initplek
{
namespace
{
constexpr auto pauseAfterReport = std::chrono::milliseconds (2);

std::array<std::uint8_t, 5> commandBytes (Command c)
{
    switch (c)
    {
        case Command::c6020: return { 0x60, 0x20, 0, 0, 0 };
        case Command::c6060: return { 0x60, 0x60, 0, 0, 0 };
        case Command::zero: break;
    }
    return { 0, 0, 0, 0, 0 };
}
} // namespace

std::vector<std::uint8_t> commandReport (Command command, int length)
{
    std::vector<std::uint8_t> report ((std::size_t) std::max (length, 28), 0);
    report[22] = 0x81;
    const auto bytes = commandBytes (command);
    std::copy (bytes.begin(), bytes.end(), report.begin() + 23);
    report.resize ((std::size_t) std::max (length, 0));
    return report;
}

DeviceInitialiser::DeviceInitialiser (std::shared_ptr<device::DeviceIo> i, std::shared_ptr<device::HidAccess> h)
    : io (std::move (i)), hid (std::move (h)), driver (std::make_unique<CDeviceConnection> (io))
{
}

DeviceInitialiser::~DeviceInitialiser()
{
    endWorker();
    if (deviceCount.load() != 0)
        driver->closeDriverDevices();
}

bool DeviceInitialiser::send (std::initializer_list<Command> commands)
{
    if (hid == nullptr)
        return false;
    std::lock_guard guard (hidLock);
    // Every call searches afresh: the device is never kept open between calls. A node that cannot
    // be opened or read (another user's hidraw node, say) does not end the search.
    device::HidAccess::Handle handle = 0;
    device::HidAccess::Caps caps;
    for (const auto& path : hid->devices())
    {
        const auto h = hid->open (path);
        if (h == 0)
            continue;
        device::HidAccess::Attributes a;
        if (hid->attributes (h, a) && a.vendorId == device::usbVendorId && a.productId == device::usbProductId && hid->caps (h, caps))
        {
            handle = h;
            break;
        }
        hid->close (h);
    }
    if (handle == 0)
        return false;
    bool writable = true;
    for (const auto c : commands)
    {
        // After a failed write the device is released; the rest of the call keeps its pauses only.
        if (writable)
        {
            const auto report = commandReport (c, caps.outputReportLength);
            writable = hid->writeReport (handle, report.data(), (int) report.size()) > 0;
        }
        std::this_thread::sleep_for (pauseAfterReport);
    }
    hid->close (handle);
    return true;
}

void DeviceInitialiser::start()
{
    send ({ Command::zero });
    send ({ Command::c6020 });
    openDriverConnection();
}

void DeviceInitialiser::hidArrived()
{
    send ({ Command::c6020 });
}

void DeviceInitialiser::interfaceArrived()
{
    openDriverConnection();
}

void DeviceInitialiser::interfaceRemoved()
{
    closeDriverConnection();
}

void DeviceInitialiser::setChannels (std::shared_ptr<device::DeviceIo> i, std::shared_ptr<device::HidAccess> h)
{
    closeDriverConnection();
    driver = std::make_unique<CDeviceConnection> (i);
    io = std::move (i);
    std::lock_guard guard (hidLock);
    hid = std::move (h);
}

void DeviceInitialiser::stop()
{
    send ({ Command::zero });
    closeDriverConnection();
}

bool DeviceInitialiser::isConnected() const
{
    return deviceCount.load() != 0;
}

void DeviceInitialiser::openDriverConnection()
{
    if (io == nullptr)
        return;
    // Opened afresh each time: after a close the connection's own count would still name the
    // handles of the interface that went.
    if (deviceCount.load() == 0)
    {
        driver->probeOsVersion();
        deviceCount = driver->openDriverDevices (device::interfaceClassGuid, (int) device::identitySignatureLow, (int) device::identitySignatureHigh);
    }
    if (deviceCount.load() == 0)
        return;
    driver->selectDevice (0);
    endWorker();
    eventHandle = device::DeviceIo::createEvent (false, false);
    driver->setReinitEvent (eventHandle);
    send ({ Command::c6060, Command::c6020, Command::c6020, Command::c6020 });
    stopRequest = false;
    reinitWorker = std::thread ([this, event = device::DeviceIo::event (eventHandle)] { worker (event); });
}

void DeviceInitialiser::closeDriverConnection()
{
    if (deviceCount.load() != 0)
    {
        driver->selectDevice (0);
        driver->setReinitEvent (0);
        driver->closeDriverDevices();
        deviceCount = 0;
    }
    endWorker();
}

void DeviceInitialiser::endWorker()
{
    if (reinitWorker.joinable())
    {
        stopRequest = true;
        if (auto e = device::DeviceIo::event (eventHandle))
            e->set();
        reinitWorker.join();
    }
    if (eventHandle != 0)
    {
        device::DeviceIo::closeEvent (eventHandle);
        eventHandle = 0;
    }
}

void DeviceInitialiser::worker (wdm::KEventPtr event)
{
    // Signals that come while a sequence is going out stay in the event: together they make one
    // more sequence.
    while (event != nullptr)
    {
        if (event->wait (-1) != 0 || stopRequest.load() || deviceCount.load() == 0)
            return;
        send ({ Command::c6060, Command::c6020, Command::c6020, Command::c6020 });
        ++sequences;
    }
}
} // namespace plektra::tools::initplek
