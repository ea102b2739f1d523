/*
 * Connects a program to the interface along two separate paths. Audio goes from the engine's
 * worker to callbackIn, which passes the current slot's input blocks to the user callback; pedal
 * and switch readings go from a polling thread through GetExData to their own callbacks. User code
 * is therefore called from more than one thread. openDevice must precede start, and polling runs
 * from openDevice to closeDevice whether or not audio is started.
 */
#include "device/api/AudioQSR.h"

#include "device/api/CHidApp.h"
#include "device/api/CQsrX.h"
#include "device/api/nivoEvent.h"
#include "device/api/nivoStr.h"
#include "device/common/DeviceProtocol.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>

struct AudioQSR::HidPair
{
    CHidApp app;
    nivoEvent pollDone;
};

AudioQSR::AudioQSR()
{
    engine = new CQsrX (&AudioQSR::callbackIn, nullptr, this);
    hid = new HidPair;
}

// The order matters: the worker uses the engine and the polling thread uses hid, so both are ended
// before either object is deleted.
AudioQSR::~AudioQSR()
{
    if (running)
        stop();
    if (deviceOpen || pollThread != nullptr)
        closeDevice();
    delete engine;
    engine = nullptr;
    delete hid;
    hid = nullptr;
}

int AudioQSR::enumDevices (EnumCallback callback, void* user)
{
    nivoAudioDevice::enumDevices (callback, user);
    if (deviceEnumCallback != nullptr)
    {
        nivoStr name ("QSR");
        // The code travels as a pointer value, 0x51535220, and must not be dereferenced. The name
        // is a local, so its address is valid only during the call.
        deviceEnumCallback (deviceEnumUser, reinterpret_cast<void*> (static_cast<std::uintptr_t> (fourCharacterCode)), &name);
        increaseNumDevices();
    }
    return numDevices;
}

int AudioQSR::enumPorts (EnumCallback callback, void* user)
{
    nivoAudioDevice::enumPorts (callback, user);
    if (portEnumCallback != nullptr)
    {
        // The name travels where the device enumeration puts it, with no code.
        nivoStr name ("QSR");
        portEnumCallback (portEnumUser, nullptr, &name);
        increaseNumPorts();
    }
    return numPorts;
}

int AudioQSR::openDevice (void* arg)
{
    lastError = 0;
    if (deviceOpen)
        closeDevice();
    deviceArg = arg;
    if (engine->open() == 0)
    {
        lastError = 128;
        return 128;
    }
    // The array holds the inputs, outputs, buffer samples and sample rate, in that order; openPort
    // reads the last one.
    const int* format = engine->getFormat();
    minSampleRate = 44100;
    maxSampleRate = 96000;
    fixedBufferSamples = format[2];
    fixedNumBuffers = 2;
    numInChannels = format[0];
    numOutChannels = format[1];
    deviceOpen = true;
    // Set before the thread exists, since its loop ends as soon as it reads false.
    polling = true;
    pollThread = new std::thread ([this] { GpioCallback (this); });
    return lastError;
}

int AudioQSR::closeDevice()
{
    closePort();
    if (deviceOpen)
        engine->close();
    deviceOpen = false;
    // Must come before the wait and the join, because this flag is what ends the polling loop.
    polling = false;
    if (pollThread != nullptr)
    {
        // The thread may be inside a transaction or a pedal callback: after the grace period we
        // still wait for it, since the HID object must not be used once this returns.
        hid->pollDone.wait (1000);
        if (pollThread->joinable())
            pollThread->join();
        delete pollThread;
        pollThread = nullptr;
    }
    if (hid->app.isFound())
        hid->app.reset();
    return lastError;
}

int AudioQSR::openPort (void* arg)
{
    if (portOpen)
        closePort();
    portArg = arg;
    minSampleRate = 44100;
    maxSampleRate = 96000;
    sampleRate = engine->getFormat()[3];
    portOpen = true;
    return lastError;
}

int AudioQSR::preparePort()
{
    bufferSamples = 512;
    return lastError;
}

int AudioQSR::start()
{
    if (running)
        stop();
    // A pending error is passed on, such as 128 from a failed openDevice; a device that is not
    // open without one gives -1.
    if (lastError != 0 || ! deviceOpen)
        return lastError != 0 ? lastError : -1;
    // Before the worker starts: it reads the toggle from its first period on.
    engine->setCallbackToggle (0);
    const bool started = engine->start();
    if (! started)
    {
        // No worker runs, or the driver did not take the stream event: no period would ever
        // come, so the start is a failure and nothing stays half-started.
        engine->stop();
        running = false;
        return -1;
    }
    running = true;
    return 0;
}

int AudioQSR::stop()
{
    if (running)
        engine->stop();
    running = false;
    return lastError;
}

int AudioQSR::canSampleRate (int rate)
{
    return rate == 44100 || rate == 48000 || rate == 96000 ? 1 : 0;
}

// Returns 0 only once the status area shows the requested rate. On failure it returns -1 and
// sampleRate keeps its old value.
int AudioQSR::setSampleRate (int rate)
{
    auto* c = engine->getConnection();
    if (! deviceOpen || c == nullptr)
        return -1;
    c->selectDevice (0);
    if (! c->writeSampleRate (rate))
        return -1;
    // The driver completes a rate request with success even when it keeps the old rate (an
    // unknown rate, or a change while another client streams): only the status area tells.
    const auto* status = engine->getStatusArea();
    if (status == nullptr || static_cast<int> (plektra::device::loadStatus (status->sampleRate)) != rate)
        return -1;
    sampleRate = rate;
    return 0;
}

void* AudioQSR::getQSR() { return engine; }
long AudioQSR::readIn (int count, void* data) { return rwBuffer (false, false, count, data); }
long AudioQSR::readOut (int count, void* data) { return rwBuffer (false, true, count, data); }
long AudioQSR::writeIn (int count, void* data) { return rwBuffer (true, false, count, data); }
long AudioQSR::writeOut (int count, void* data) { return rwBuffer (true, true, count, data); }

// Fills the engine's transfer record and sends it. Only the chosen direction gets a count; the
// other is set to 0. A null data pointer keeps the address already in the record, and the position
// is refreshed for reads alone. Returns 1 if the send succeeded, otherwise 0.
long AudioQSR::rwBuffer (bool write, bool out, int count, void* data)
{
    auto* c = engine->getConnection();
    if (! deviceOpen || c == nullptr)
        return 0;
    auto& t = engine->getTransferRecord();
    if (out)
    {
        if (data != nullptr)
            t.outData = reinterpret_cast<std::uint64_t> (data);
        t.inCount = 0;
        t.outCount = count;
    }
    else
    {
        if (data != nullptr)
            t.inData = reinterpret_cast<std::uint64_t> (data);
        t.inCount = count;
        t.outCount = 0;
    }
    t.read = write ? 0 : 1;
    if (! write)
        t.position = c->readStreamPosition();
    return c->sendTransferRecord (&t) ? 1 : 0;
}

AudioQSR::SwitchCallback AudioQSR::getUserCallbackFootSwitch() { return footSwitchCallback; }
void AudioQSR::setUserCallbackFootSwitch (SwitchCallback c) { footSwitchCallback = c; }
AudioQSR::ExpressionCallback AudioQSR::getUserCallbackPadalExpression() { return expressionCallback; }
void AudioQSR::setUserCallbackPadalExpression (ExpressionCallback c) { expressionCallback = c; }
void* AudioQSR::getUserDataFootSwitch() { return footSwitchUser; }
void AudioQSR::setUserDataFootSwitch (void* d) { footSwitchUser = d; }
void* AudioQSR::getUserDataPadalExpression() { return expressionUser; }
void AudioQSR::setUserDataPadalExpression (void* d) { expressionUser = d; }

// Searches for the device on each call until it is found, so polling keeps retrying. If command[1]
// is 0x01 and header[5] is 0x40 after the transaction, the result is 0x0140. Two bytes never make
// a negative number, so -1 can only mean failure.
int AudioQSR::GetExData (void* hidApp)
{
    auto* app = static_cast<CHidApp*> (hidApp);
    if (app == nullptr)
        return -1;
    if (! app->isFound() && ! app->findDevice (plektra::device::usbVendorId, plektra::device::usbProductId))
        return -1;
    std::uint8_t header[5 + 16] { 0x56, 0x44, 0xFB, 0x00, 1 };
    std::uint8_t command[5] { 0x60, 0x20, 0x00, 0x00, 0x00 };
    if (app->hidTransaction (header, command) == 0)
        return -1;
    return (command[1] << 8) | header[5];
}

unsigned long AudioQSR::GpioCallback (void* selfPointer)
{
    auto* self = static_cast<AudioQSR*> (selfPointer);
    auto& done = self->hid->pollDone;
    // -10 lies outside both masked ranges, so the first valid reading differs from it in both
    // parts, and by more than the single step ignored below.
    int lastReading = -10, lastSwitch = -10, lastPedal = -10;
    done.reset();
    const auto open = [self] { return self->polling.load(); };
    while (open())
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (pollIntervalMs));
        if (! open())
            break;
        int d = self->GetExData (&self->hid->app);
        if (! open())
            break;
        if (d < 0 || d == lastReading)
            continue;
        if (lastReading >= 0)
        {
            lastSwitch = lastReading & 0xFF00;
            lastPedal = lastReading & 0xFF;
        }
        // The switch byte stays in its upper position: a reading of 0x0140 hands 0x0100 to the
        // callback, not 1.
        const int switchByte = d & 0xFF00;
        if (switchByte != lastSwitch && self->footSwitchCallback != nullptr)
            self->footSwitchCallback (self->footSwitchUser, switchByte);
        if (! open())
            break;
        const int pedal = d & 0xFF;
        if (pedal != lastPedal)
        {
            // With 0x40 remembered, a reading of 0x41 is put back to 0x40, so the base of
            // comparison does not move. A slow drift on to 0x42 then differs by 2 and counts as a
            // move.
            if (std::abs (pedal - lastPedal) == 1)
                d = lastPedal | switchByte;   // a one-step wobble is not a move
            else if (self->expressionCallback == nullptr)
                continue;
            else
                self->expressionCallback (self->expressionUser, pedal);
        }
        if (self->footSwitchCallback != nullptr && self->expressionCallback != nullptr)
            lastReading = d;
    }
    // Each way out of the loop reaches this line, which tells closeDevice that polling is over.
    done.set();
    return 0;
}

void AudioQSR::callbackIn (void* selfPointer)
{
    auto* self = static_cast<AudioQSR*> (selfPointer);
    auto cb = self->getUserCallback();
    if (cb == nullptr)
        return;
    auto* engine = self->engine;
    if (! engine->isRunning())
        return;
    void* buffers[64] {};
    const int slot = engine->getCurrentSlot();
    const int inputs = self->getNumInChannels();
    // Each slot spans four blocks and its inputs start at the third, so slot 1 gives blocks 6 and
    // 7. Entries without an input stay null.
    for (int i = 0; i < inputs && i < 2; ++i)
        buffers[i] = engine->block (4 * slot + 2 + i);
    engine->setPreviousSlot (slot);
    cb (self->getUserData(), buffers, engine->getCallbackToggle());
    // start sets the toggle to 0, so the user callback sees 0, 1, 0, 1 on successive calls.
    engine->setCallbackToggle (1 - engine->getCallbackToggle());
    // Released last, so that the user callback has finished with the slot's blocks.
    engine->releaseCurrentSlot (slot);
}
