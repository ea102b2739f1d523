#include "device/virtual/VirtualInterface.h"

#include "device/common/DeviceProtocol.h"
#include "platform/wdm/NtStatus.h"

#include <algorithm>
#include <cstring>

namespace plektra::device
{
using namespace plektra::wdm;

namespace
{
void put16 (std::vector<std::uint8_t>& v, int x)
{
    v.push_back (static_cast<std::uint8_t> (x & 0xFF));
    v.push_back (static_cast<std::uint8_t> ((x >> 8) & 0xFF));
}

void put24 (std::vector<std::uint8_t>& v, int x)
{
    put16 (v, x & 0xFFFF);
    v.push_back (static_cast<std::uint8_t> ((x >> 16) & 0xFF));
}

void interfaceDescriptor (std::vector<std::uint8_t>& v, int number, int alternate, int endpoints, int cls, int sub)
{
    v.insert (v.end(), { 9, 4, static_cast<std::uint8_t> (number), static_cast<std::uint8_t> (alternate),
                         static_cast<std::uint8_t> (endpoints), static_cast<std::uint8_t> (cls), static_cast<std::uint8_t> (sub), 0, 0 });
}

// One streaming alternate setting: class-specific general and Type I format descriptors (2
// channels, the three rates), then its isochronous endpoint.
void streamingAlternate (std::vector<std::uint8_t>& v, int number, int alternate, int bytes, std::uint8_t endpoint, int terminal)
{
    interfaceDescriptor (v, number, alternate, 1, 1, 2);
    v.insert (v.end(), { 7, 0x24, 1, static_cast<std::uint8_t> (terminal), 1, 1, 0 });
    v.insert (v.end(), { 17, 0x24, 2, 1, 2, static_cast<std::uint8_t> (bytes), static_cast<std::uint8_t> (bytes * 8), 3 });
    put24 (v, 44100);
    put24 (v, 48000);
    put24 (v, 96000);
    const int maxPacket = (96 + 4) * 2 * bytes;
    v.insert (v.end(), { 9, 5, endpoint, static_cast<std::uint8_t> ((endpoint & 0x80) ? 0x05 : 0x09) });
    put16 (v, maxPacket);
    v.insert (v.end(), { 1, 0, 0 });
    v.insert (v.end(), { 7, 0x25, 1, 1, 0, 0, 0 });
}

int bytesOfAlternate (int alternate) { return alternate == 1 ? 2 : alternate == 2 ? 3 : 0; }

void packSample (std::uint8_t* p, std::int32_t s, int bytes)
{
    const auto u = static_cast<std::uint32_t> (s);
    for (int b = 0; b < bytes; ++b)
        p[b] = static_cast<std::uint8_t> (u >> (8 * (4 - bytes + b)));
}

std::int32_t unpackSample (const std::uint8_t* p, int bytes)
{
    std::uint32_t u = 0;
    for (int b = 0; b < bytes; ++b)
        u |= static_cast<std::uint32_t> (p[b]) << (8 * (4 - bytes + b));
    return static_cast<std::int32_t> (u);
}
} // namespace

VirtualInterface::VirtualInterface (std::shared_ptr<SoundPort> p) : port (std::move (p)) {}

std::vector<std::uint8_t> VirtualInterface::deviceDescriptor()
{
    std::vector<std::uint8_t> d { 18, 1 };
    put16 (d, 0x0110);
    d.insert (d.end(), { 0, 0, 0, 64 });
    put16 (d, usbVendorId);
    put16 (d, usbProductId);
    put16 (d, 0x0100);
    d.insert (d.end(), { 1, 2, 0, 1 });
    return d;
}

std::vector<std::uint8_t> VirtualInterface::configurationDescriptor()
{
    {
        std::lock_guard g (configLock);
        if (! configOverride.empty())
            return configOverride;
    }
    std::vector<std::uint8_t> v { 9, 2, 0, 0, 4, 1, 0, 0x80, 50 };
    // Interface 0: HID (pedal and foot switches).
    interfaceDescriptor (v, 0, 0, 1, 3, 0);
    v.insert (v.end(), { 9, 0x21, 0x11, 0x01, 0, 1, 0x22, 34, 0 });
    v.insert (v.end(), { 7, 5, 0x81, 3, 64, 0, 4 });
    // Interface 1: audio control with feature units 0x10 (output) and 0x0E (input).
    interfaceDescriptor (v, 1, 0, 0, 1, 1);
    v.insert (v.end(), { 10, 0x24, 1, 0x00, 0x01, 0, 0, 2, 2, 3 });
    v.insert (v.end(), { 10, 0x24, 6, 0x10, 1, 1, 3, 0, 0, 0 });
    v.insert (v.end(), { 10, 0x24, 6, 0x0E, 2, 1, 3, 0, 0, 0 });
    // Interface 2: capture; alternate 1 16-bit, alternate 2 24-bit.
    interfaceDescriptor (v, 2, 0, 0, 1, 2);
    streamingAlternate (v, 2, 1, 2, 0x82, 2);
    streamingAlternate (v, 2, 2, 3, 0x82, 2);
    // Interface 3: playback.
    interfaceDescriptor (v, 3, 0, 0, 1, 2);
    streamingAlternate (v, 3, 1, 2, 0x03, 1);
    streamingAlternate (v, 3, 2, 3, 0x03, 1);
    v[2] = static_cast<std::uint8_t> (v.size() & 0xFF);
    v[3] = static_cast<std::uint8_t> (v.size() >> 8);
    return v;
}

void VirtualInterface::overrideConfiguration (std::vector<std::uint8_t> config)
{
    std::lock_guard g (configLock);
    configOverride = std::move (config);
}

std::vector<std::uint8_t> VirtualInterface::stringDescriptor (std::uint8_t index)
{
    const char* text = index == 1 ? "MARLOW" : index == 2 ? "Plektra" : nullptr;
    if (text == nullptr)
        return {};
    std::vector<std::uint8_t> d { 0, 3 };
    for (const char* c = text; *c != 0; ++c)
        put16 (d, *c);
    d[0] = static_cast<std::uint8_t> (d.size());
    return d;
}

bool VirtualInterface::setInterface (std::uint8_t number, std::uint8_t alternate)
{
    if (number <= 1)
        return alternate == 0;
    if (alternate > 2)
        return false;
    if (number == 2)
        altIn = alternate;
    else if (number == 3)
        altOut = alternate;
    else
        return false;
    return true;
}

usb::NTSTATUS VirtualInterface::control (const usb::SetupPacket& s, std::uint8_t* data)
{
    // Sampling-frequency control of an endpoint.
    if (s.requestType == 0x22 && s.request == 1 && s.value == 0x0100 && s.length >= 3 && data != nullptr)
    {
        const int rate = data[0] | (data[1] << 8) | (data[2] << 16);
        if (rate != 44100 && rate != 48000 && rate != 96000)
            return STATUS_UNSUCCESSFUL;
        ++rateRequests;
        if (s.index == 0x82)
        {
            if (refuseRateIn)
                return STATUS_UNSUCCESSFUL;
            rateIn = rate;
            if (port)
                port->configure (rate);
            return STATUS_SUCCESS;
        }
        if (s.index == 0x03)
        {
            rateOut = rate;
            return STATUS_SUCCESS;
        }
        return STATUS_UNSUCCESSFUL;
    }
    // Volume and mute of the two feature units.
    if (s.requestType == 0x21 && s.request == 1 && ((s.index >> 8) == 0x10 || (s.index >> 8) == 0x0E))
    {
        ++featureRequestCount;
        return STATUS_SUCCESS;
    }
    return STATUS_UNSUCCESSFUL;
}

void VirtualInterface::frameStart (std::uint64_t) {}

std::uint32_t VirtualInterface::isoIn (std::uint8_t endpoint, std::uint8_t* buffer, std::uint32_t capacity)
{
    const int bytes = bytesOfAlternate (altIn.load());
    if (endpoint != 0x82 || bytes == 0)
        return 0;
    // A 44.1 kHz device sends 44 frames per millisecond and one more every tenth.
    inAccumulator += rateIn.load();
    int frames = inAccumulator / 1000;
    inAccumulator %= 1000;
    const int room = static_cast<int> (capacity) / (2 * bytes);
    frames = std::min ({ frames, room, 128 });
    if (port)
        port->capture (scratch, frames);
    else
        std::fill (scratch, scratch + 2 * frames, 0);
    for (int i = 0; i < 2 * frames; ++i)
        packSample (buffer + i * bytes, scratch[i], bytes);
    capturedFrames += static_cast<std::uint64_t> (frames);
    return static_cast<std::uint32_t> (frames * 2 * bytes);
}

void VirtualInterface::isoOut (std::uint8_t endpoint, const std::uint8_t* data, std::uint32_t length)
{
    const int bytes = bytesOfAlternate (altOut.load());
    if (endpoint != 0x03 || bytes == 0)
        return;
    std::int32_t out[2 * 128];
    const int frames = std::min (static_cast<int> (length) / (2 * bytes), 128);
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = unpackSample (data + i * bytes, bytes);
    if (port)
        port->play (out, frames);
    playedFrames += static_cast<std::uint64_t> (frames);
}

bool VirtualInterface::hidWrite (const std::uint8_t* report, int length)
{
    if (length < 28)
        return false;
    std::vector<std::uint8_t> reply (64, 0);
    if (report[2] == 0x80 && report[1] == 0)
        return true;   // abort: nothing to answer
    const bool wantsData = (report[1] & 0x40) != 0;
    const int n = std::min<int> (report[5], 16);
    const bool stateRequest = report[1] == 0x56 && report[2] == 0x44 && report[3] == 0xFB && report[4] == 0x00
                           && report[23] == 0x60 && report[24] == 0x20;
    if (stateRequest)
    {
        reply[1] = static_cast<std::uint8_t> (switches.load());
        reply[2] = 0x80 | 1;
        reply[3] = static_cast<std::uint8_t> (pedal.load());
    }
    else
    {
        reply[1] = report[24];
        reply[2] = static_cast<std::uint8_t> (0x80 | (wantsData ? n : 0));
    }
    std::lock_guard g (hidLock);
    replies.push_back (std::move (reply));
    while (replies.size() > 8)
        replies.pop_front();
    return true;
}

int VirtualInterface::hidRead (std::uint8_t* buffer, int capacity)
{
    std::lock_guard g (hidLock);
    if (replies.empty())
        return 0;
    auto r = std::move (replies.front());
    replies.pop_front();
    const int n = std::min<int> (capacity, static_cast<int> (r.size()));
    std::memcpy (buffer, r.data(), static_cast<std::size_t> (n));
    return n;
}

void VirtualInterface::setPedal (int position) { pedal = std::clamp (position, 0, 255); }
void VirtualInterface::setFootSwitches (int switchByte) { switches = switchByte & 0xFF; }
void VirtualInterface::pressFootSwitch (int index)
{
    if (index >= 0 && index < 8)
        switches.fetch_xor (1 << index);
}
} // namespace plektra::device
