/*
 * Finds a HID device by its IDs, keeps separate query, write and read handles to it, and runs
 * transactions that send one report and poll for the answer. findDevice has to succeed first;
 * without handles, reads and writes return 0. An I/O error closes the handles and clears the found
 * flag, so the next findDevice searches again. The lock is recursive because the locked methods
 * call one another.
 */
#include "device/api/CHidApp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using plektra::device::HidAccess;

CHidApp::CHidApp() : hid (HidAccess::current()), followsCurrent (true) {}

CHidApp::CHidApp (std::shared_ptr<HidAccess> h) : hid (std::move (h)) {}

CHidApp::~CHidApp()
{
    closeHandles();
}

bool CHidApp::findDevice (int vendorId, int productId)
{
    std::lock_guard g (lock);
    // A device already found is kept without comparing the IDs passed in; reset is needed before
    // looking for another one.
    if (found != 0)
        return true;
    if (followsCurrent)
    {
        // The handles belong to the access that opened them, so they are closed before it is
        // replaced.
        closeHandles();
        hid = HidAccess::current();
    }
    for (const auto& path : hid->devices())
    {
        queryHandle = hid->open (path);
        if (queryHandle == 0 || ! hid->attributes (queryHandle, attributes))
        {
            closeHandles();
            break;
        }
        if (attributes.vendorId != vendorId || attributes.productId != productId)
        {
            hid->close (queryHandle);
            queryHandle = 0;
            continue;
        }
        found = 1;
        devicePath = path;
        if (! hid->caps (queryHandle, caps))
            caps = {};
        writeHandle = hid->open (path);
        if (writeHandle != 0)
            readHandle = hid->open (path);
        // An output length of 0, also the result of a failed caps query, makes the device unusable
        // for transactions, so it counts as not found.
        if (writeHandle == 0 || readHandle == 0 || caps.outputReportLength == 0)
        {
            closeHandles();
            found = 0;
        }
        break;
    }
    return found != 0;
}

int CHidApp::writeReport (const std::uint8_t* bytes)
{
    std::lock_guard g (lock);
    if (writeHandle == 0)
        return 0;
    // The report is always 64 bytes here; a device that declares a longer one gets zeros after it.
    std::vector<std::uint8_t> report (std::max<std::size_t> (caps.outputReportLength, 64), 0);
    std::memcpy (report.data(), bytes, 64);
    const int n = hid->writeReport (writeHandle, report.data(), caps.outputReportLength);
    if (n < 0)
    {
        closeHandles();
        found = 0;
        return 0;
    }
    return n;
}

int CHidApp::readReport (std::uint8_t* bytes)
{
    std::lock_guard g (lock);
    if (readHandle == 0)
        return 0;
    // The buffer must hold the input length the device declares. A result of 0 is a timeout and
    // leaves the handles open.
    const int n = hid->readReport (readHandle, bytes, caps.inputReportLength, readTimeoutMs);
    if (n == 0)
        return 0;
    if (n < 0)
    {
        closeHandles();
        found = 0;
        return 0;
    }
    return n;
}

void CHidApp::sendAbortReport()
{
    std::uint8_t report[64] {};
    report[2] = 0x80;
    writeReport (report);
}

void CHidApp::closeHandles()
{
    std::lock_guard g (lock);
    // Leaves the found flag alone; callers that give up the device clear it themselves.
    for (auto* h : { &readHandle, &writeHandle, &queryHandle })
    {
        if (*h != 0)
            hid->close (*h);
        *h = 0;
    }
}

void CHidApp::reset()
{
    std::lock_guard g (lock);
    closeHandles();
    found = 0;
}

int CHidApp::hidTransaction (std::uint8_t* header, std::uint8_t* command)
{
    std::lock_guard g (lock);
    const bool replyExpected = (header[0] & 0x40) != 0;
    const int n = std::min<int> (header[4], 16);
    std::uint8_t report[64] {};
    // Byte 0 stays 0, the header fills 1 to 5, the data starts at 6 and the command takes 23 to
    // 27.
    std::memcpy (report + 1, header, 5);
    std::memcpy (report + 6, header + 5, static_cast<std::size_t> (n));
    report[22] = 0x81;
    std::memcpy (report + 23, command, 5);
    writeReport (report);
    // The buffer keeps its content across reads: a read that timed out leaves the reply that was
    // already judged not done.
    input.assign (std::max<std::size_t> (caps.inputReportLength, 3 + 16), 0);
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        // A failed write or read has closed the handles, so further attempts would be pointless.
        if (readHandle == 0)
            break;
        readReport (input.data());
        const std::uint8_t status = input[2];
        const bool done = (status & 0x80) != 0;
        // With a reply expected, the low five bits must equal the data length: for n = 3, 0x83 is
        // accepted and 0x82 leads to another attempt.
        if (replyExpected ? (done && (status & 0x1F) == n) : done)
        {
            if (replyExpected)
            {
                std::memcpy (header + 5, input.data() + 3, static_cast<std::size_t> (n));
                command[1] = input[1];
            }
            return 1;
        }
    }
    sendAbortReport();
    return 0;
}
