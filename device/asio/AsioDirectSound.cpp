/*
 * Drives one ASIO host session: it opens the device layer, hands out double buffers cut from one
 * shared sample area, and calls the host once per period to switch halves. The constructor opens
 * the layer and starts the worker; when that fails, the calls that need the device answer
 * ASE_NotPresent. getChannels has to run before getChannelInfo and createBuffers, because the
 * totals it stores bound the channel numbers they accept. Between start and stop each period event
 * takes the worker into switchBuffers, which runs the host's callback on the worker's thread.
 * Atomics carry the run state, the positions and the current half between that thread and the
 * host's.
 */
#include "device/asio/AsioDirectSound.h"

#include "device/asio/AsioDeviceLayer.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace plektra::asio
{
namespace
{
// The worker body is a plain function that receives only the event handle, so it finds its object
// through this pointer and loads it again at every period.
std::atomic<AsioDirectSound*> currentDriver { nullptr };
std::atomic<int> objectCount { 0 };

// The platform's millisecond clock.
std::uint32_t nowMs() noexcept
{
    using namespace std::chrono;
    // The narrowing wraps about every 49.7 days. Elapsed times stay right across a wrap as long as
    // they are taken as unsigned 32-bit differences.
    return static_cast<std::uint32_t> (duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count());
}

// Turns milliseconds into the 64-bit nanosecond value, split in two words, that ASIO time stamps
// carry. 5000 ms is 5,000,000,000 ns, which gives hi 1 and lo 705,032,704.
void splitNanoseconds (std::uint32_t ms, std::uint32_t& hi, std::uint32_t& lo) noexcept
{
    // The widening comes before the multiplication: in 32 bits the product would already overflow
    // at 4295 ms.
    const auto ns = static_cast<std::uint64_t> (ms) * 1000000u;
    hi = static_cast<std::uint32_t> (ns >> 32);
    lo = static_cast<std::uint32_t> (ns);
}

bool supportedRate (ASIOSampleRate rate)
{
    const auto hz = static_cast<long long> (rate);
    return hz == 44100 || hz == 48000 || hz == 96000;
}
} // namespace

int AsioDirectSound::liveObjects()
{
    return objectCount.load();
}

// Reads the settings, then tries to become the one user of the device layer. A failure does not
// throw: the object stays usable with open at 0 and the reason in errorText, so the host learns of
// it from init and getErrorMessage.
AsioDirectSound::AsioDirectSound (IUnknown* outer) : owner (outer)
{
    ++objectCount;
    currentDriver = this;
    // A missing setting leaves its member untouched, so the defaults of 1 from the class
    // declaration stay in force.
    AsioDeviceLayer::readDriverSetting (settingsKey, "ProcessNow", &processNow);
    AsioDeviceLayer::readDriverSetting (settingsKey, "UseOutReady", &useOutReady);
    AsioDeviceLayer::readDriverSetting (settingsKey, "OutLatency", &outLatency);
    AsioDeviceLayer::readDriverSetting (settingsKey, "InLatency", &inLatency);
    for (int i = 0; i < maxChannels; ++i)
        inputChannels[i] = outputChannels[i] = 0;
    std::snprintf (errorText, sizeof errorText, "%s", driverName);

    auto& layer = AsioDeviceLayer::instance();
    if (! layer.isOpen() && layer.openDevices())
    {
        // Set before startWorker, because a worker that wakes and finds this flag at 0 returns and
        // does not come back.
        open = 1;
        deviceBufferSize = layer.getDeviceBufferSize();
        // The 32 bytes per frame are two inputs plus two outputs, times two halves, times four
        // bytes per sample. A device buffer of 256 frames thus needs 8192 bytes per device.
        layer.mapSampleArea (&sharedArea, deviceBufferSize * 32);
        areaBytes = sharedArea != nullptr ? static_cast<std::size_t> (deviceBufferSize) * 32 * static_cast<std::size_t> (layer.getDeviceCount()) : 0;
        layer.startWorker (&AsioDirectSound::worker);
        sampleRate = layer.getStatusSampleRate();
    }
    else
    {
        // The interface is absent, or another driver object of this process holds it.
        open = 0;
        std::snprintf (errorText, sizeof errorText, "%sASIO Open Fails", driverName);
    }
}

AsioDirectSound::~AsioDirectSound()
{
    // Only the object that opened the layer takes it down. One whose open failed must leave the
    // layer to its current user.
    if (open.load() != 0)
    {
        // A host that releases a running driver: its channels stop before the area goes.
        if (running.exchange (0) != 0)
            startStopCreated (0);
        // From here on a worker that wakes sees 0 and leaves its loop before it touches the
        // buffers.
        open = 0;
        auto& layer = AsioDeviceLayer::instance();
        // The worker ends before the area it hands to the host is freed.
        layer.stopWorker();
        void* area = nullptr;
        layer.mapSampleArea (&area, 0);
        sharedArea = nullptr;
        areaBytes = 0;
        layer.closeDevices();
    }
    AsioDirectSound* self = this;
    // Clears the pointer only if it still names this object, so the registration of an object
    // built later survives.
    currentDriver.compare_exchange_strong (self, nullptr);
    --objectCount;
}

HRESULT AsioDirectSound::QueryInterface (const IID& iid, void** object)
{
    return owner != nullptr ? owner->QueryInterface (iid, object) : nonDelegatingQueryInterface (iid, object);
}

ULONG AsioDirectSound::AddRef()
{
    return owner != nullptr ? owner->AddRef() : nonDelegatingAddRef();
}

ULONG AsioDirectSound::Release()
{
    return owner != nullptr ? owner->Release() : nonDelegatingRelease();
}

// Both accepted identifiers yield the same IASIO pointer, with one reference added for the caller.
// On a refusal the output is set to null.
HRESULT AsioDirectSound::nonDelegatingQueryInterface (const IID& iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == CLSID_PlektraAsio)
    {
        *object = static_cast<IASIO*> (this);
        nonDelegatingAddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AsioDirectSound::nonDelegatingAddRef()
{
    // The count starts at 0, not 1, so whoever creates the object has to take the first reference.
    return ++references;
}

ULONG AsioDirectSound::nonDelegatingRelease()
{
    // The result is kept in a local because the members are gone once the object has deleted
    // itself.
    const auto left = --references;
    if (left == 0)
        delete this;
    return left;
}

ASIOBool AsioDirectSound::init (void* sysHandle)
{
    if (open.load() == 0)
        return ASIOFalse;
    sampleRateHz = 44100;
    deviceBufferSize = AsioDeviceLayer::instance().getDeviceBufferSize();
    sysRef = sysHandle;
    return ASIOTrue;
}

void AsioDirectSound::getDriverName (char* name)
{
    if (name != nullptr)
        std::strcpy (name, driverName);
}

std::int32_t AsioDirectSound::getDriverVersion()
{
    return 2;
}

void AsioDirectSound::getErrorMessage (char* text)
{
    if (text != nullptr)
        std::memcpy (text, errorText, sizeof errorText);
}

// Resets the counters and starts the created channels with running at 0, so a period event that
// arrives meanwhile is consumed without a callback. Setting running comes last and opens the way
// for switchBuffers, whose first switch then uses half 0 at sample position 0.
ASIOError AsioDirectSound::start()
{
    if (open.load() == 0)
        return ASE_NotPresent;
    position = 0;
    totalSamples = 0;
    running = 0;
    startStopCreated (1);
    const auto now = nowMs();
    // Gives the first switch a starting point, so its periodMs is measured from here and not from
    // an earlier run.
    lastSwitchMs = now;
    switchTimeMs = now;
    periodMs = 0;
    toggle = 0;
    currentHalf = 0;
    running = 1;
    return ASE_OK;
}

ASIOError AsioDirectSound::stop()
{
    if (open.load() == 0)
        return ASE_NotPresent;
    if (running.load() == 0)
        return ASE_InvalidMode;
    // Cleared before the channels stop, so later period events no longer start a switch.
    running = 0;
    startStopCreated (0);
    return ASE_OK;
}

ASIOError AsioDirectSound::getChannels (std::int32_t* inputs, std::int32_t* outputs)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    // Each device adds two channels per direction: two devices give 4 inputs and 4 outputs. Until
    // this has run the totals are 0, and getChannelInfo and createBuffers refuse every channel
    // number.
    totalInputs = totalOutputs = static_cast<std::int16_t> (2 * AsioDeviceLayer::instance().getDeviceCount());
    if (inputs != nullptr)
        *inputs = totalInputs;
    if (outputs != nullptr)
        *outputs = totalOutputs;
    return ASE_OK;
}

ASIOError AsioDirectSound::getLatencies (std::int32_t* input, std::int32_t* output)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    // The latency settings count device buffers, not frames: a setting of 2 with a 256-frame
    // buffer reports 512.
    if (input != nullptr)
        *input = inLatency * deviceBufferSize;
    if (output != nullptr)
        *output = outLatency * deviceBufferSize;
    return ASE_OK;
}

ASIOError AsioDirectSound::getBufferSize (std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred, std::int32_t* granularity)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    // Minimum, maximum and preferred are equal and the granularity is 0, which offers the host
    // exactly one size.
    for (auto* p : { minimum, maximum, preferred })
        if (p != nullptr)
            *p = deviceBufferSize;
    if (granularity != nullptr)
        *granularity = 0;
    return ASE_OK;
}

ASIOError AsioDirectSound::canSampleRate (ASIOSampleRate rate)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    return supportedRate (rate) ? ASE_OK : ASE_NoClock;
}

ASIOError AsioDirectSound::getSampleRate (ASIOSampleRate* rate)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    if (rate != nullptr)
        *rate = sampleRate;
    return ASE_OK;
}

ASIOError AsioDirectSound::setSampleRate (ASIOSampleRate rate)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    if (! supportedRate (rate))
        return ASE_NoClock;
    // An unchanged rate ends here, with no device command and no sampleRateDidChange call.
    if (rate == sampleRate)
        return ASE_OK;
    sampleRate = rate;
    sampleRateHz = static_cast<int> (rate);
    if (! AsioDeviceLayer::instance().setRateOnAllDevices (sampleRateHz))
    {
        std::snprintf (errorText, sizeof errorText, "%sSample Rate Can't cahnge to %dKhz\nPlease setup by audio panel", driverName,
                       sampleRateHz / 1000);
        return ASE_NoClock;
    }
    // The callbacks pointer is null until createBuffers has stored one, so a rate set before that
    // changes the devices without telling the host.
    if (callbacks != nullptr && callbacks->sampleRateDidChange != nullptr)
        callbacks->sampleRateDidChange (rate);
    return ASE_OK;
}

ASIOError AsioDirectSound::getClockSources (ASIOClockSource* clocks, std::int32_t* count)
{
    if (clocks != nullptr)
    {
        *clocks = ASIOClockSource {};
        clocks->index = 0;
        clocks->associatedChannel = 0;
        clocks->associatedGroup = 0;
        clocks->isCurrentSource = ASIOTrue;
        std::snprintf (clocks->name, sizeof clocks->name, "%s Clock", driverName);
    }
    if (count != nullptr)
        *count = 1;
    return ASE_OK;
}

ASIOError AsioDirectSound::setClockSource (std::int32_t index)
{
    return index == 0 ? ASE_OK : ASE_InvalidParameter;
}

ASIOError AsioDirectSound::getSamplePosition (ASIOSamples* samples, ASIOTimeStamp* stamp)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    const int p = position.load();
    if (samples != nullptr)
    {
        samples->hi = 0;
        // Reports one buffer less than the position of the latest switch, and 0 before there is
        // one to subtract. With 256 frames the first three switches have positions 0, 256 and 512,
        // and this returns 0, 0 and 256.
        samples->lo = static_cast<std::uint32_t> (p != 0 ? p - bufferSize : 0);
    }
    if (stamp != nullptr)
        splitNanoseconds (switchTimeMs.load(), stamp->hi, stamp->lo);
    return ASE_OK;
}

ASIOError AsioDirectSound::getChannelInfo (ASIOChannelInfo* info)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    if (info == nullptr || info->channel < 0)
        return ASE_InvalidParameter;
    info->isActive = ASIOTrue;
    info->channelGroup = 0;
    info->type = ASIOSTInt32LSB;
    const int c = info->channel;
    if (c >= (info->isInput != 0 ? totalInputs : totalOutputs))
        return ASE_InvalidParameter;
    // Both channels of a pair show the same one-based numbers: channels 2 and 3 become "L:Plektra
    // 3/4" and "R:Plektra 3/4".
    if (c % 2 == 0)
        std::snprintf (info->name, sizeof info->name, "L:%s %d/%d", driverName, c + 1, c + 2);
    else
        std::snprintf (info->name, sizeof info->name, "R:%s %d/%d", driverName, c, c + 1);
    return ASE_OK;
}

// Gives each entry of the host's list a slot in the shared area, in list order and not by channel
// number, and tells the device layer where both halves lie. A bad entry undoes the assignments
// made for the entries before it.
ASIOError AsioDirectSound::createBuffers (ASIOBufferInfo* infos, std::int32_t count, std::int32_t size, ASIOCallbacks* cb)
{
    if (open.load() == 0)
        return ASE_NotPresent;
    if (infos == nullptr || cb == nullptr || count < 0)
        return ASE_InvalidParameter;
    callbacks = cb;
    if (callbacks->asioMessage != nullptr)
        callbacks->asioMessage (kAsioEngineVersion, 0, nullptr, nullptr);
    timeInfo = ASIOTime {};
    timeInfo.timeInfo.sampleRate = sampleRate;
    timeInfo.timeCode.speed = 1.0;
    // Only an answer of exactly 1 selects the time-info callback; a host without asioMessage gets
    // plain bufferSwitch.
    useTimeInfo = callbacks->asioMessage != nullptr && callbacks->asioMessage (kAsioSupportsTimeInfo, 0, nullptr, nullptr) == 1 ? 1 : 0;
    inputsCreated = outputsCreated = 0;
    bufferSize = size;
    for (int i = 0; i < maxChannels; ++i)
        inputChannels[i] = outputChannels[i] = -1;

    auto& layer = AsioDeviceLayer::instance();
    for (int i = 0; i < count; ++i)
    {
        auto& info = infos[i];
        const bool input = info.isInput != 0;
        const int total = input ? totalInputs : totalOutputs;
        int& created = input ? inputsCreated : outputsCreated;
        // The last test stops a list that repeats channels: with two inputs, a third input entry
        // is refused even if its number is valid.
        if (info.channelNum < 0 || info.channelNum >= total || created >= total)
        {
            releaseCreated();
            return ASE_InvalidParameter;
        }
        if (sharedArea == nullptr)
        {
            releaseCreated();
            return ASE_NoMemory;
        }
        // Both halves of this buffer must lie inside the area the driver gave: a host buffer size
        // larger than the device's would otherwise reach past its end.
        const auto halfBytes = static_cast<std::size_t> (size) * 4;
        // With an 8192-byte area and 256 frames, entry 3 ends at 4 * 2 * 1024 = 8192 and fits.
        // With 512 frames entry 1 ends at 8192, and entry 2 would end at 12288 and is refused.
        if (size <= 0 || (static_cast<std::size_t> (i) + 1) * 2 * halfBytes > areaBytes)
        {
            releaseCreated();
            return ASE_InvalidMode;
        }
        auto* address = static_cast<std::uint8_t*> (sharedArea) + static_cast<std::size_t> (i) * 2 * halfBytes;
        info.buffers[0] = address;
        info.buffers[1] = address + halfBytes;
        (input ? inputChannels : outputChannels)[created] = info.channelNum;
        (input ? inputBuffers : outputBuffers)[created] = address;
        const int direction = input ? 1 : 0;
        layer.assignChannelHalf (direction, info.channelNum, 0, info.buffers[0]);
        layer.assignChannelHalf (direction, info.channelNum, 1, info.buffers[1]);
        // Counted only after both halves are assigned, so releaseCreated walks over completed
        // entries alone.
        ++created;
    }
    layer.setRateOnAllDevices (static_cast<int> (sampleRate));
    return ASE_OK;
}

// Withdraws both half addresses of every created channel by assigning null. Direction 1 means
// input and 0 output, as in createBuffers.
void AsioDirectSound::releaseCreated()
{
    auto& layer = AsioDeviceLayer::instance();
    for (int i = 0; i < inputsCreated; ++i)
    {
        inputBuffers[i] = nullptr;
        layer.assignChannelHalf (1, inputChannels[i], 0, nullptr);
        layer.assignChannelHalf (1, inputChannels[i], 1, nullptr);
    }
    for (int i = 0; i < outputsCreated; ++i)
    {
        outputBuffers[i] = nullptr;
        layer.assignChannelHalf (0, outputChannels[i], 0, nullptr);
        layer.assignChannelHalf (0, outputChannels[i], 1, nullptr);
    }
}

ASIOError AsioDirectSound::disposeBuffers()
{
    if (open.load() == 0)
        return ASE_NotPresent;
    releaseCreated();
    return ASE_OK;
}

ASIOError AsioDirectSound::controlPanel()
{
    return ASE_OK;
}

// Success here is ASE_SUCCESS, a nonzero value, unlike the ASE_OK of the other calls.
ASIOError AsioDirectSound::future (std::int32_t selector, void*)
{
    if (selector == kAsioEnableTimeCodeRead || selector == kAsioDisableTimeCodeRead || selector == kAsioSetInputMonitor)
        return ASE_SUCCESS;
    return ASE_NotPresent;
}

ASIOError AsioDirectSound::outputReady()
{
    if (useOutReady == 0)
        return ASE_NotPresent;
    // The first call only arms the feature and sends nothing; the calls after it reach the device.
    if (outputReadyArmed == 0)
    {
        outputReadyArmed = 1;
        return ASE_OK;
    }
    // Uses currentHalf and not toggle: toggle moves on once the callback returns, while
    // currentHalf keeps naming the half the host was last given.
    AsioDeviceLayer::instance().sendOutputReady (currentHalf.load(), 0);
    return ASE_OK;
}

void AsioDirectSound::startStopCreated (int startFlag)
{
    AsioDeviceLayer::instance().startStopChannels (startFlag, inputsCreated, inputChannels, outputsCreated, outputChannels);
}

void AsioDirectSound::worker (std::uint64_t periodEvent)
{
    auto event = device::DeviceIo::event (periodEvent);
    if (! event)
        return;
    for (;;)
    {
        // Any nonzero wait result ends the worker.
        if (event->wait (-1) != 0)
            return;
        auto* driver = currentDriver.load();
        if (driver == nullptr || driver->open.load() == 0)
            return;
        // The event is already consumed at this point, so periods that pass while stopped do not
        // pile up into later switches.
        if (driver->running.load() == 0)
            continue;
        driver->switchBuffers();
    }
}

// Runs one period: it records time and position, calls the host with the current half, then moves
// to the other. Being noexcept, it ends the process if a host callback throws.
void AsioDirectSound::switchBuffers() noexcept
{
    const auto now = nowMs();
    switchTimeMs = now;
    // Taken before bufferSize is added below, so it is the position of the first frame in this
    // buffer.
    position = totalSamples.load();
    periodMs = now - lastSwitchMs.load();
    lastSwitchMs = now;
    const int half = toggle.load();
    currentHalf = half;
    // createBuffers sets useTimeInfo only after storing callbacks, so a nonzero flag implies a
    // pointer that is not null.
    if (useTimeInfo != 0 && callbacks->bufferSwitchTimeInfo != nullptr)
    {
        auto& t = timeInfo.timeInfo;
        splitNanoseconds (now, t.systemTime.hi, t.systemTime.lo);
        t.samplePosition.hi = 0;
        t.samplePosition.lo = static_cast<std::uint32_t> (position.load());
        t.flags = kSystemTimeValid | kSamplePositionValid | kSampleRateValid;
        // The record still holds the rate of the previous switch, so the flag goes out once after
        // a change. createBuffers fills in the rate beforehand, which keeps the first switch from
        // reporting one.
        if (t.sampleRate != sampleRate)
            t.flags |= kSampleRateChanged;
        t.sampleRate = sampleRate;
        callbacks->bufferSwitchTimeInfo (&timeInfo, half, processNow);
    }
    else if (callbacks != nullptr && callbacks->bufferSwitch != nullptr)
        callbacks->bufferSwitch (half, processNow);
    toggle = 1 - half;
    totalSamples += bufferSize;
}
} // namespace plektra::asio
