/*
 * Reads and changes the driver's sample rate, buffer size and request count, and reads its
 * version, over a connection opened afresh for each call. Each function starts with connect() and
 * returns -1 when that yields null; every later exit goes through release(), which closes the
 * connection and passes the result code on, with 0 for success. The setters for rate and request
 * count read the status area back and let that value decide the result.
 */
#include "device/api/StatusFunctions.h"

#include "device/api/CDeviceConnection.h"
#include "device/common/SettingsBlock.h"
#include "device/common/StatusArea.h"

#include <memory>

namespace
{
// The position is the Status_Samplerate value, so the order must follow the enum: 48000 stands at
// index 1.
constexpr int rates[3] = { 44100, 48000, 96000 };
// The position is the Status_Latency value: 128 stands at index 5 and 512 at index 15, as the enum
// names them.
constexpr int latencies[16] = { 45, 48, 64, 88, 96, 128, 144, 160, 192, 224, 256, 288, 320, 384, 448, 512 };

std::unique_ptr<CDeviceConnection> statusConnection;

// Steps 1 and 2 of every function: a fresh connection with device 0 selected, or null.
CDeviceConnection* connect()
{
    // The assignment below builds the new connection before it destroys the old one, so an old one
    // is closed first.
    if (statusConnection)
        statusConnection->closeDriverDevices();
    statusConnection = std::make_unique<CDeviceConnection>();
    if (statusConnection->connectDriver() == 0)
    {
        statusConnection.reset();
        return nullptr;
    }
    statusConnection->selectDevice (0);
    return statusConnection.get();
}

int release (int result)
{
    if (statusConnection)
        statusConnection->closeDriverDevices();
    statusConnection.reset();
    return result;
}

// Reads one word of the status area through a short-lived mapping; false when the driver maps
// nothing.
bool readStatus (CDeviceConnection& c, std::uint32_t plektra::device::StatusArea::*field, std::uint32_t& value)
{
    void* area = nullptr;
    std::uint64_t token = 0;
    // 1 maps the area and 0 unmaps it; the token filled in here goes back with the second call.
    c.mapStatusArea (1, &token, &area);
    if (area == nullptr)
        return false;
    // The value is copied out before the unmapping, as the pointer must not be used afterwards.
    value = plektra::device::loadStatus (static_cast<plektra::device::StatusArea*> (area)->*field);
    c.mapStatusArea (0, &token, &area);
    return true;
}
} // namespace

int GetSamplerate (Status_Samplerate* rate)
{
    auto* c = connect();
    if (c == nullptr)
        return -1;
    std::uint32_t hz = 0;
    if (! readStatus (*c, &plektra::device::StatusArea::sampleRate, hz))
        return release (1);
    // Turns hertz back into the enum value, so 96000 gives 2. A rate outside the table gives
    // result 1 and leaves *rate untouched.
    for (int i = 0; i < 3; ++i)
        if (static_cast<int> (hz) == rates[i])
        {
            if (rate != nullptr)
                *rate = static_cast<Status_Samplerate> (i);
            return release (0);
        }
    return release (1);
}

int SetSamplerate (Status_Samplerate rate)
{
    auto* c = connect();
    if (c == nullptr)
        return -1;
    // A value outside 0..2 becomes 0 Hz, so the table is not indexed out of its range.
    const int hz = rate >= 0 && rate <= 2 ? rates[rate] : 0;
    if (! c->writeSampleRate (hz))
        return release (1);
    // The driver completes the request even when it keeps its rate (unknown value, another client
    // streaming); only the status area shows whether the change was made.
    std::uint32_t now = 0;
    if (! readStatus (*c, &plektra::device::StatusArea::sampleRate, now) || static_cast<int> (now) != hz)
        return release (1);
    return release (0);
}

int GetLatencySamples (Status_Latency* latency)
{
    auto* c = connect();
    if (c == nullptr)
        return -1;
    const int size = c->readBufferSize();
    for (int i = 0; i < 16; ++i)
        if (size == latencies[i])
        {
            if (latency != nullptr)
                *latency = static_cast<Status_Latency> (i);
            return release (0);
        }
    return release (1);
}

int SetLatencySamples (Status_Latency latency)
{
    auto* c = connect();
    if (c == nullptr)
        return -1;
    if (latency < 0 || latency > 15)
        return release (1);
    // 2 marks a write that the driver refused, while 1 above marks a value outside the table.
    return release (c->writeBufferSize (latencies[latency], 1) ? 0 : 2);
}

int GetInternalIrpNumber (Status_Internal_IrpNumber* count)
{
    auto* c = connect();
    if (c == nullptr)
        return -1;
    std::uint32_t n = 0;
    // Only 2..10 requests fit the enum's 0..8: 4 requests are reported as 2.
    if (! readStatus (*c, &plektra::device::StatusArea::requestsInFlight, n) || n < 2 || n > 10)
        return release (1);
    if (count != nullptr)
        *count = static_cast<Status_Internal_IrpNumber> (n - 2);
    return release (0);
}

int SetInternalIrpNumber (Status_Internal_IrpNumber count)
{
    auto* c = connect();
    if (c == nullptr)
        return -1;
    if (count < 0 || count > 8)
        return release (1);
    plektra::device::SettingsBlock block {};
    // The whole block is read first so that the write below changes one field and hands the others
    // back as they were.
    if (! c->readSettingsBlock (&block))
        return release (1);
    block.requestsInFlight = static_cast<std::uint32_t> (count + 2);
    c->writeSettingsBlock (&block);
    std::uint32_t n = 0;
    if (! readStatus (*c, &plektra::device::StatusArea::requestsInFlight, n))
        return release (1);
    return release (n == static_cast<std::uint32_t> (count + 2) ? 0 : 1);
}

int GetDrvVersion (unsigned long* major, unsigned long* minor)
{
    auto* c = connect();
    if (c == nullptr)
        return -1;
    return release (c->readDriverVersion (major, minor) ? 0 : 1);
}
