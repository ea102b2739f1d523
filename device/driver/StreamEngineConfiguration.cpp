/*
 * Brings the USB device up and keeps its rate, buffer size and request count. `initialise` runs in
 * a fixed order: descriptors, then formats, then configuration, then the stored settings, each
 * step using what the one before it left behind. The status block holds the live values that the
 * streaming code reads, while `kept` holds the settings to save and to restore at a later
 * `initialise`. A change of rate or request count while channels run stops both streams, selects
 * the interfaces again, recomputes the packet sizes and starts anew.
 */
#include "device/driver/DeviceState.h"
#include "device/driver/StreamEngine.h"
#include "platform/usb/ConfigurationWalker.h"

#include <cstring>

namespace plektra::driver
{
using namespace plektra::wdm;
using namespace plektra::usb;
using device::loadStatus;
using device::storeStatus;

namespace
{
bool validRate (std::uint32_t r) { return r == 44100 || r == 48000 || r == 96000; }
// The most frames one 1 ms packet may hold. 44.1 kHz averages 44.1 frames, so some packets hold
// 45; 48 kHz gives 48 and 96 kHz gives 96. This is the lower bound for the buffer size.
std::uint32_t packetSamples (std::uint32_t rate) { return rate == 44100 ? 45 : rate / 1000; }
} // namespace

// Tries up to three times and succeeds only with exactly `length` bytes of the right type, so
// callers may index the result up to that length without checking its size. `out` has that size
// after a failure too, so the status must be checked first.
NTSTATUS StreamEngine::readDescriptor (std::uint8_t type, std::uint8_t index, std::vector<std::uint8_t>& out, std::uint32_t length)
{
    NTSTATUS status = STATUS_DEVICE_DATA_ERROR;
    out.assign (length, 0);
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::uint32_t got = 0;
        status = usb.getDescriptor (type, index, 0, out.data(), length, got);
        if (ntSuccess (status))
        {
            if (got == length && length >= 2 && out[1] == type)
                return STATUS_SUCCESS;
            // The transfer itself succeeded here, so without this a short or mistyped answer at
            // the last attempt would be returned as success.
            status = STATUS_DEVICE_DATA_ERROR;
        }
    }
    return status;
}

bool StreamEngine::channelCountsFit() const
{
    // The sample pool holds request buffers and halves for two channels a direction, and a wire
    // sample is 1 to 4 bytes: anything else would run past the buffers.
    return capChannels >= 1 && capChannels <= 2 && playChannels >= 1 && playChannels <= 2
        && capBytes >= 1 && capBytes <= 4 && playBytes >= 1 && playBytes <= 4;
}

// Takes channel counts and sample widths from each format descriptor that an endpoint follows.
// When several alternates of one direction match, the last one wins, so the capture width found
// here is provisional: `setDeviceRate` sets it again from the rate.
NTSTATUS StreamEngine::findFormats()
{
    if (configDescriptor.size() < 9 || (configDescriptor[2] | (configDescriptor[3] << 8)) == 0)
        return STATUS_DEVICE_DATA_ERROR;
    ConfigurationWalker walk (configDescriptor);
    bool found = false;
    for (auto d = walk.next(); ! d.empty(); d = walk.next())
    {
        if (d[1] != descriptorCsInterface || d.size() < 3 || d[2] != 2)
            continue;
        // Byte 6 is read below, so a shorter format descriptor fails the whole device instead of
        // being skipped.
        if (d.size() < 7)
            return STATUS_DEVICE_DATA_ERROR;
        const int formatType = d[3];
        if (formatType == 2)
            return STATUS_DEVICE_DATA_ERROR;
        if (formatType != 1 && formatType != 3)
            continue;
        auto e = walk.peek();
        if (e.size() < 3 || e[1] != descriptorEndpoint)
            continue;
        const int channels = d[4];
        // Bits to whole bytes: 16 gives 2, 24 gives 3.
        const int bytes = d[6] / 8;
        // The top bit of an endpoint address marks device to host, which is capture.
        if (e[2] & 0x80)
        {
            capChannelsFound = channels;
            capBytes = bytes;
        }
        else
        {
            playChannelsFound = channels;
            playBytes = bytes;
        }
        found = true;
    }
    if (! found)
        return STATUS_DEVICE_DATA_ERROR;
    capChannels = capChannelsFound;
    playChannels = playChannelsFound;
    return channelCountsFit() ? STATUS_SUCCESS : STATUS_DEVICE_DATA_ERROR;
}

// Lists one entry for each interface number that has an alternate 0, in ascending order, up to the
// count the configuration declares. The descriptor is walked afresh for each number, so gaps and a
// different order in it do no harm: interfaces 3, 0, 2 are listed as 0, 2, 3.
NTSTATUS StreamEngine::selectConfiguration()
{
    const int declared = configDescriptor[4];
    interfaces.clear();
    for (int number = 0; number < 256 && static_cast<int> (interfaces.size()) < declared; ++number)
    {
        ConfigurationWalker walk (configDescriptor);
        for (auto d = walk.next(); ! d.empty(); d = walk.next())
            if (d[1] == descriptorInterface && d.size() >= 9 && d[2] == number && d[3] == 0)
            {
                InterfaceInfo info;
                info.interfaceNumber = static_cast<std::uint8_t> (number);
                interfaces.push_back (info);
                break;
            }
    }
    if (interfaces.empty())
        return STATUS_INSUFFICIENT_RESOURCES;
    const auto status = usb.selectConfiguration (configDescriptor, interfaces, configurationHandle);
    if (! ntSuccess (status))
        return status;
    rebuildPipes();
    return STATUS_SUCCESS;
}

// `pipes` is a flat copy of at most 30 entries, so it must be rebuilt whenever an entry of
// `interfaces` changes, or it would go on naming pipes of the former setting.
void StreamEngine::rebuildPipes()
{
    pipes.clear();
    for (auto& i : interfaces)
        for (auto& p : i.pipes)
            if (pipes.size() < 30)
                pipes.push_back (p);
}

// An alternate that the descriptor does not declare is refused before the device is asked, and
// leaves `interfaces` as it was.
NTSTATUS StreamEngine::selectAlternate (std::uint8_t number, std::uint8_t alternate)
{
    bool present = false;
    ConfigurationWalker walk (configDescriptor);
    for (auto d = walk.next(); ! d.empty(); d = walk.next())
        if (d[1] == descriptorInterface && d.size() >= 9 && d[2] == number && d[3] == alternate)
            present = true;
    if (! present)
        return STATUS_INVALID_PARAMETER;
    const std::uint32_t rate = loadStatus (state.status()->sampleRate);
    // One millisecond of capture, with room for at least 48 frames. That matches `capPacketBytes`
    // at 44.1 kHz: two channels of 3 bytes give 2 * 3 * 48 = 288.
    const std::uint32_t maxTransfer = static_cast<std::uint32_t> (capChannels * capBytes) * std::max<std::uint32_t> (48, rate / 1000);
    InterfaceInfo result;
    auto status = usb.selectInterface (number, alternate, maxTransfer, result);
    if (! ntSuccess (status))
    {
        // After a failed selection the former pipes can't be relied on, so the entry is replaced
        // by one that carries just the two numbers.
        result = InterfaceInfo {};
        result.interfaceNumber = number;
        result.alternateSetting = alternate;
    }
    for (auto& i : interfaces)
        if (i.interfaceNumber == number)
            i = result;
    rebuildPipes();
    return status;
}

// Does nothing while a stream exists, so callers that change the rate must stop both first. The
// second interface is tried even if the first fails, and the first failure is the one returned.
NTSTATUS StreamEngine::selectStreamingInterfaces()
{
    if (playStream || capStream)
        return STATUS_SUCCESS;
    const bool high = loadStatus (state.status()->sampleRate) == 96000;
    auto a = selectAlternate (3, 2);
    // The alternate of interface 2 follows the rate as `capBytes` does: 2-byte samples at 96 kHz,
    // 3-byte ones otherwise.
    auto b = selectAlternate (2, high ? 1 : 2);
    interfacesSelected = ntSuccess (a) && ntSuccess (b);
    return interfacesSelected ? STATUS_SUCCESS : (ntSuccess (a) ? b : a);
}

// The flag is cleared at once, which makes `setDeviceRate` hold back its requests, but alternate 0
// is selected only when both streams are gone.
void StreamEngine::deselectStreamingInterfaces()
{
    interfacesSelected = false;
    if (! playStream && ! capStream)
    {
        selectAlternate (3, 0);
        selectAlternate (2, 0);
    }
}

// Derives the transfer sizes from the status block, so rate, size and `capBytes` must be set
// before the call. With 128 frames at 44.1 kHz, two channels and 3 bytes: 128 / 45 = 2 packets of
// 44 * 3 * 2 = 264 bytes, a request of 528 bytes and 88 frames.
void StreamEngine::recomputeParameters()
{
    const std::uint32_t rate = loadStatus (state.status()->sampleRate);
    const int ms = static_cast<int> (rate / 1000);
    const int B = static_cast<int> (loadStatus (state.status()->bufferSize));
    playPackets = rate == 44100 ? B / 45 : (ms > 0 ? B / ms : 0);
    playPacketBytes = ms * playBytes * playChannels;
    playRequestBytes = playPackets * playPacketBytes;
    playFrames = playPackets * ms;
    // At 44.1 kHz a packet gets room for 44 + 4 = 48 frames, which covers the packets of 45.
    capPacketBytes = (rate == 44100 ? ms + 4 : ms) * capBytes * capChannels;
    playReadPos = 0;
    capWritePos = 0;
}

NTSTATUS StreamEngine::initialise (bool firstTime)
{
    NTSTATUS s = readDescriptor (descriptorDevice, 0, deviceDescriptor, 18);
    if (! ntSuccess (s))
        return s;
    std::vector<std::uint8_t> header;
    s = readDescriptor (descriptorConfiguration, 0, header, 9);
    if (! ntSuccess (s))
        return s;
    // The 9-byte header gives the total length, little-endian, which the second read then asks for
    // in full.
    const std::uint32_t total = header[2] | (header[3] << 8);
    if (total < 9)
        return STATUS_DEVICE_DATA_ERROR;
    s = readDescriptor (descriptorConfiguration, 0, configDescriptor, total);
    if (! ntSuccess (s))
        return s;
    // The strings are read and dropped, but a string that can't be read ends the initialisation.
    for (std::uint8_t index : { deviceDescriptor[14], deviceDescriptor[15] })
    {
        std::vector<std::uint8_t> head, whole;
        s = readDescriptor (descriptorString, index, head, 4);
        if (! ntSuccess (s))
            return s;
        if (head[0] < 4)
            return STATUS_DEVICE_DATA_ERROR;
        s = readDescriptor (descriptorString, index, whole, head[0]);
        if (! ntSuccess (s))
            return s;
    }
    s = findFormats();
    if (! ntSuccess (s))
        return s;
    s = selectConfiguration();
    if (! ntSuccess (s))
        return s;

    auto block = device::SettingsBlock::defaults();
    if (firstTime)
    {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        // A stored value shorter than the block overwrites its first bytes and leaves defaults in
        // the rest; a longer one is ignored.
        if (key.queryValue ("Mixer", type, data) && data.size() <= sizeof block)
            std::memcpy (&block, data.data(), data.size());
    }
    else
        block = kept;

    auto* st = state.status();
    const std::uint32_t rate = validRate (block.sampleRate) ? block.sampleRate : 44100;
    std::uint32_t size = block.bufferSize;
    if (size < packetSamples (rate) || size > 1024)
        size = 128;
    storeStatus (st->bufferSize, size);
    storeStatus (st->sampleRate, block.sampleRate);
    storeStatus (st->requestsInFlight, block.requestsInFlight);
    storeStatus (st->readIndex, 0);
    storeStatus (st->zero12[1], 0);
    recomputeParameters();

    if (readyRing.empty())
        readyRing.assign (static_cast<std::size_t> (playChannels) * 1024 * 10, 0);
    std::fill (readyRing.begin(), readyRing.end(), 0);
    std::memset (state.blocks(), 0, sizeof (device::SampleBlockPool));
    resetOutputRing();
    resetSlotRing();

    // Both values go to the device even when the kept block already names them.
    std::memset (&kept, 0x0F, sizeof kept);
    const std::uint32_t count = block.requestsInFlight >= 1 && block.requestsInFlight <= 10 ? block.requestsInFlight : 2;
    block.requestsInFlight = count;
    setRequestsInFlight (count);
    // With zero here the rate differs from any valid one, so `setSampleRate` can't return early as
    // if nothing had changed.
    storeStatus (st->sampleRate, 0);
    block.sampleRate = rate;
    setSampleRate (rate);
    storeStatus (st->bufferSize, size);
    kept = block;
    recomputeParameters();

    if (firstTime)
    {
        for (int unit : { 0x10, 0x0E })
        {
            std::uint8_t zero[2] = { 0, 0 };
            // Class requests that set volume 0 on channels 1 and 2, then clear the master mute.
            // The unit goes in the high byte of the index: 0x10 gives 0x1001. The results aren't
            // looked at, so a refusal doesn't fail the initialisation.
            for (int channel : { 1, 2 })
                usb.controlTransfer (SetupPacket { 0x21, 1, static_cast<std::uint16_t> (0x0200 + channel),
                                                   static_cast<std::uint16_t> (unit * 256 + 1), 2 }, zero);
            std::uint8_t mute = 0;
            usb.controlTransfer (SetupPacket { 0x21, 1, 0x0100, static_cast<std::uint16_t> (unit * 256 + 1), 1 }, &mute);
        }
    }
    return STATUS_SUCCESS;
}

NTSTATUS StreamEngine::setDeviceRate (std::uint32_t rate)
{
    auto* st = state.status();
    storeStatus (st->sampleRate, rate);
    capBytes = rate == 96000 ? 2 : 3;
    // Without selected interfaces the rate is just recorded; `startChannel` calls this again once
    // it has selected them.
    if (! interfacesSelected)
    {
        recomputeParameters();
        return STATUS_SUCCESS;
    }
    // Three bytes, lowest first: 44100 is 0xAC44 and goes out as 44 AC 00.
    std::uint8_t data[3] = { static_cast<std::uint8_t> (rate), static_cast<std::uint8_t> (rate >> 8), static_cast<std::uint8_t> (rate >> 16) };
    usb.controlTransfer (SetupPacket { 0x22, 1, 0x0100, 0x03, 3 }, data);
    std::uint8_t data2[3] = { data[0], data[1], data[2] };
    // The rate is set for each endpoint, 0x03 and then 0x82, and this second answer decides the
    // result.
    const auto status = usb.controlTransfer (SetupPacket { 0x22, 1, 0x0100, 0x82, 3 }, data2);
    NTSTATUS result = STATUS_DEVICE_DATA_ERROR;
    if (ntSuccess (status))
    {
        storeStatus (st->sampleRate, rate);
        kept.sampleRate = rate;
        recomputeParameters();
        result = STATUS_SUCCESS;
    }
    state.signalReinit();
    return result;
}

NTSTATUS StreamEngine::setSampleRate (std::uint32_t rate)
{
    auto* st = state.status();
    if (st == nullptr)
        return STATUS_UNSUCCESSFUL;
    if (! validRate (rate))
        return STATUS_INVALID_PARAMETER;
    const bool running = anyChannelRunning();
    if (rate == loadStatus (st->sampleRate))
        return STATUS_SUCCESS;
    // While the buffer client runs, a change to another rate is refused; other clients have their
    // streams restarted below.
    if (clientRunning (clientBuffer))
        return STATUS_INVALID_PARAMETER;
    if (! running)
    {
        // The size must fit before the packets are counted: 45 frames at 48 kHz would give 45 / 48
        // = 0 packets.
        fitBufferSize (rate);
        setDeviceRate (rate);
        kept.sampleRate = rate;
        return STATUS_SUCCESS;
    }
    {
        std::unique_ptr<Stream>* order[] = { &playStream, &capStream };
        for (auto* s : order)
            stopStream (*s);
    }
    selectAlternate (3, 0);
    selectAlternate (2, 0);
    // Rate and `capBytes` come before the selection, which picks the alternate and the largest
    // transfer from them. The device is told the rate after it, since `setDeviceRate` sends
    // nothing until the interfaces are selected.
    storeStatus (st->sampleRate, rate);
    capBytes = rate == 96000 ? 2 : 3;
    fitBufferSize (rate);
    recomputeParameters();
    selectStreamingInterfaces();
    setDeviceRate (rate);
    storeStatus (st->sampleRate, rate);
    kept.sampleRate = rate;
    startStreams();
    return STATUS_SUCCESS;
}

void StreamEngine::fitBufferSize (std::uint32_t rate)
{
    // A size chosen at one rate may lie below one packet of another (45 samples, then 48 kHz):
    // requests would then carry no whole packet and a packet would fill more than one period. The
    // size grows to one packet of the new rate rather than failing the rate change; the programs
    // read the size back, and one packet is the shortest latency the new rate allows anyway.
    auto* st = state.status();
    const auto least = packetSamples (rate);
    // `handBack` and `outputReady` read the size under these locks, so it can't change in the
    // middle of a copy.
    std::scoped_lock g (playLock, capLock);
    if (loadStatus (st->bufferSize) < least)
        storeStatus (st->bufferSize, least);
}

NTSTATUS StreamEngine::setRequestsInFlight (std::uint32_t count)
{
    auto* st = state.status();
    if (st == nullptr)
        return STATUS_UNSUCCESSFUL;
    if (count < 1 || count > 10)
        return STATUS_INVALID_PARAMETER;
    if (! anyChannelRunning())
    {
        storeStatus (st->requestsInFlight, count);
        kept.requestsInFlight = count;
        return STATUS_SUCCESS;
    }
    stopStream (playStream);
    stopStream (capStream);
    // This has to follow both stops, because alternate 0 isn't selected while a stream exists.
    deselectStreamingInterfaces();
    storeStatus (st->requestsInFlight, count);
    kept.requestsInFlight = count;
    recomputeParameters();
    selectStreamingInterfaces();
    startStreams();
    return STATUS_SUCCESS;
}

NTSTATUS StreamEngine::setBufferSize (std::uint32_t samples, bool refuseWhileRunning)
{
    auto* st = state.status();
    const std::uint32_t rate = loadStatus (st->sampleRate);
    // The upper bound is the 1024 frames that one slot of `readyRing` holds; the lower is one
    // packet, 45 at 44.1 kHz and 96 at 96 kHz.
    if (samples < packetSamples (rate) || samples > 1024 || (refuseWhileRunning && anyChannelRunning()))
        return STATUS_INVALID_PARAMETER;
    std::scoped_lock g (playLock, capLock);
    storeStatus (st->bufferSize, samples);
    recomputeParameters();
    return STATUS_SUCCESS;
}

// A refused value is replaced in the caller's block by the one in force, so the caller can read
// back what took effect. The buffer size isn't applied here, just kept for the next `initialise`.
void StreamEngine::applySettings (device::SettingsBlock& block)
{
    if (block.requestsInFlight != kept.requestsInFlight && ! ntSuccess (setRequestsInFlight (block.requestsInFlight)))
        block.requestsInFlight = kept.requestsInFlight;
    if (block.sampleRate != loadStatus (state.status()->sampleRate) && ! ntSuccess (setSampleRate (block.sampleRate)))
        block.sampleRate = loadStatus (state.status()->sampleRate);
    kept = block;
}

// Written as a raw image that `initialise` copies back by position, so existing fields of the
// block must keep their places.
void StreamEngine::saveSettings()
{
    key.setValue ("Mixer", wdm::DriverKey::regDword, &kept, sizeof kept);
}

// The streams end before the device is deconfigured, and the lists of pipes and interfaces are
// emptied after it. `kept` survives, so `initialise (false)` can bring the same settings back.
void StreamEngine::teardown()
{
    stopDeviceStreams();
    state.undoMappings();
    stopStream (playStream);
    stopStream (capStream);
    usb.deconfigure();
    pipes.clear();
    interfaces.clear();
}

std::uint32_t StreamEngine::bufferSize() const { return loadStatus (state.status()->bufferSize); }
std::uint32_t StreamEngine::sampleRate() const { return loadStatus (state.status()->sampleRate); }
} // namespace plektra::driver
