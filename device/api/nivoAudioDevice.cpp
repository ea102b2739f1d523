/*
 * Gives every device setting its plain base behaviour: the methods record state and, where they
 * report a result, mostly hand back the stored error code. Closing runs downwards, as
 * closeDevice() calls closePort() and that calls stop(); opening or starting what is already
 * active ends it first. These inner calls are virtual, so a subclass override takes part in them,
 * except during destruction. openPort() clears the rates and preparePort() the buffer values, so
 * anything set earlier is lost.
 */
#include "device/api/nivoAudioDevice.h"

nivoAudioDevice::nivoAudioDevice() = default;

nivoAudioDevice::~nivoAudioDevice()
{
    // The subclass part is gone by now, so this is the base behaviour whatever the object was.
    nivoAudioDevice::closeDevice();
}

int nivoAudioDevice::getLastError() { return lastError; }
void nivoAudioDevice::restoreError() { lastError = 0; }

// Only stores the callback and restarts the count; nothing is reported from here. A subclass that
// finds devices has to call the callback and increaseNumDevices() itself.
int nivoAudioDevice::enumDevices (EnumCallback callback, void* user)
{
    deviceEnumCallback = callback;
    deviceEnumUser = user;
    numDevices = 0;
    return 0;
}

int nivoAudioDevice::enumPorts (EnumCallback callback, void* user)
{
    portEnumCallback = callback;
    portEnumUser = user;
    numPorts = 0;
    return 0;
}

int nivoAudioDevice::increaseNumDevices() { return ++numDevices; }
int nivoAudioDevice::increaseNumPorts() { return ++numPorts; }

int nivoAudioDevice::openDevice (void* arg)
{
    if (deviceOpen)
        closeDevice();
    deviceArg = arg;
    deviceOpen = true;
    return lastError;
}

int nivoAudioDevice::closeDevice()
{
    // Runs even when no port is open; in the base class this merely clears flags that are already
    // false.
    closePort();
    deviceOpen = false;
    return lastError;
}

int nivoAudioDevice::openPort (void* arg)
{
    if (portOpen)
        closePort();
    portArg = arg;
    // With both limits at 0, canSampleRate() accepts no rate but 0 until a subclass fills them in.
    sampleRate = maxSampleRate = minSampleRate = 0;
    portOpen = true;
    return lastError;
}

int nivoAudioDevice::closePort()
{
    stop();
    portOpen = false;
    return lastError;
}

int nivoAudioDevice::preparePort()
{
    fixedNumBuffers = fixedBufferSamples = numBuffers = bufferSamples = minBufferSamples = 0;
    return lastError;
}

nivoEvent* nivoAudioDevice::getEventNotify() { return eventNotify; }
void nivoAudioDevice::setEventNotify (nivoEvent* e) { eventNotify = e; }
nivoAudioDevice::AudioCallback nivoAudioDevice::getUserCallback() { return userCallback; }
void nivoAudioDevice::setUserCallback (AudioCallback c) { userCallback = c; }
void* nivoAudioDevice::getUserData() { return userData; }
void nivoAudioDevice::setUserData (void* d) { userData = d; }

int nivoAudioDevice::start()
{
    if (running)
        stop();
    running = true;
    return lastError;
}

int nivoAudioDevice::stop()
{
    running = false;
    return lastError;
}

int nivoAudioDevice::getNumInChannels() { return numInChannels; }
void nivoAudioDevice::setNumInChannels (int n) { numInChannels = n; }
int nivoAudioDevice::getNumOutChannels() { return numOutChannels; }
void nivoAudioDevice::setNumOutChannels (int n) { numOutChannels = n; }
int nivoAudioDevice::getMinSampleRate() { return minSampleRate; }
int nivoAudioDevice::getMaxSampleRate() { return maxSampleRate; }
int nivoAudioDevice::canSampleRate (int rate) { return minSampleRate <= rate && rate <= maxSampleRate ? 1 : 0; }

// Stores the rate without checking it against the limits; canSampleRate() is the separate test for
// that.
int nivoAudioDevice::setSampleRate (int rate)
{
    sampleRate = rate;
    return 0;
}

int nivoAudioDevice::getBitDepth() { return bitDepth; }
void nivoAudioDevice::setBitDepth (int bits) { bitDepth = bits; }
int nivoAudioDevice::getMinBufferSamples() { return minBufferSamples; }
int nivoAudioDevice::getFixedBufferSamples() { return fixedBufferSamples; }
int nivoAudioDevice::getBufferSamples() { return bufferSamples; }
void nivoAudioDevice::setBufferSamples (int samples) { bufferSamples = samples; }
int nivoAudioDevice::getFixedNumBuffers() { return fixedNumBuffers; }
int nivoAudioDevice::getNumBuffers() { return numBuffers; }
void nivoAudioDevice::setNumBuffers (int n) { numBuffers = n; }
// One buffer fewer than the total counts as delay: 3 buffers of 256 samples give 512. After
// preparePort() both factors' fields are 0 and the result is 0.
int nivoAudioDevice::getLatency() { return (numBuffers - 1) * bufferSamples; }
