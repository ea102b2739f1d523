/*
 * Owns the audio interface and connects it to the processor, the effect engine and the listeners.
 * Sound arrives in audioDeviceIOCallback and goes to the current processor; arrival, removal, foot
 * switches and the pedal come in as device notifications, update the state here and are passed on
 * to the listeners. callbackLock guards control state and is held while listeners are called,
 * whereas blockGate only keeps a block from running while the processor is swapped, prepared or
 * released. Where both are needed, callbackLock is taken first. Buffer size and pedal calibration
 * are loaded before the device exists and saved at the final close.
 */
#include "common/audio/CPKAudioDeviceManager.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"

#include <cstdio>
#include <cstring>

std::atomic<bool> applicationQuitting { false };

namespace
{
const juce::BigInteger& firstTwoChannels()
{
    static const juce::BigInteger channels = [] {
        juce::BigInteger b;
        b.setRange (0, 2, true);
        return b;
    }();
    return channels;
}

// Raw pedal readings are bytes: a calibration outside them can only come from a damaged file.
int rawRange (int value) { return juce::jlimit (0, 255, value); }
} // namespace

CPKAudioDeviceManager::CPKAudioDeviceManager()
{
    // The load methods below lock callbackLock again on the same thread, so it has to be
    // re-entrant.
    CMBXScopedLock guard (callbackLock);
    loadBufferSizeSetting();
    loadCalibrationSettings();
    auto* d = new CPKAudioIODevice ("Plektra", &callbackLock);
    d->setListener (this);
    device.store (d);
    // Comes last because an arrival opens the device, which needs the stored device pointer and
    // the loaded buffer size.
    notifyArrivalIfConnected();
}

CPKAudioDeviceManager::~CPKAudioDeviceManager()
{
    // Fetched first, since closeDevice (true) clears the member; the object is deleted only after
    // it was stopped and closed.
    auto* d = device.load();
    closeDevice (true);
    delete d;
}

void CPKAudioDeviceManager::closeDevice (bool forGood)
{
    auto* d = device.load();
    // The device's thread takes the callback lock for arrival and removal: it is ended first,
    // without the lock held.
    if (d != nullptr)
        d->stopNotifications();
    CMBXScopedLock guard (callbackLock);
    // From here on openAndStart and deviceArrived refuse, so a late arrival cannot start the
    // device again.
    closingDown = true;
    if (d != nullptr)
    {
        d->stop();
        d->close();
        if (forGood)
            d->setListener (nullptr);
    }
    if (forGood)
    {
        saveCalibrationSettings();
        saveBufferSizeSetting();
        device.store (nullptr);
    }
}

void CPKAudioDeviceManager::setAudioProcessor (CPKAudioProcessor* p)
{
    CMBXScopedLock guard (callbackLock);
    // Waits for a running block to end. Once this method returns, no block uses the previous
    // processor, and the new one was prepared before its first block. Null is allowed and gives
    // silence.
    std::lock_guard gate (blockGate);
    if (p != nullptr)
        prepareProcessor (*p);
    processor.store (p);
}

// Both callers hold blockGate, so no block runs during the change. The processor is given twice
// the device's buffer: 256 frames make a block size of 512.
void CPKAudioDeviceManager::prepareProcessor (CPKAudioProcessor& p)
{
    p.setBlockSize (2 * bufferSize.load());
    p.setSampleRate (sampleRate.load());
    p.prepare();
}

// Called with callbackLock held. False covers a missing device, a closing manager, a failed open
// and a failed start.
bool CPKAudioDeviceManager::openAndStart()
{
    auto* d = device.load();
    if (d == nullptr || closingDown)
        return false;
    // The device returns an error text, empty on success. The same channel set, 0 and 1, serves
    // for input and output.
    const auto error = d->open (firstTwoChannels(), firstTwoChannels(), 44100.0, bufferSize.load());
    if (error.isNotEmpty())
        return false;
    d->start (this);
    // A device that opened but would not start plays nothing: closed again, it is a failure.
    if (! d->isPlaying())
    {
        d->close();
        return false;
    }
    return true;
}

void CPKAudioDeviceManager::setFailureReporter (FailureReporter reporter)
{
    CMBXScopedLock guard (callbackLock);
    failureReporter = std::move (reporter);
}

void CPKAudioDeviceManager::reportFailure (const juce::String& title, const juce::String& message)
{
    FailureReporter reporter;
    {
        CMBXScopedLock guard (callbackLock);
        // The copy stays callable if setFailureReporter replaces the member while the report is
        // running.
        reporter = failureReporter;
    }
    if (reporter)
        reporter (title, message);
    else
        std::fprintf (stderr, "%s. %s\n", title.toRawUTF8(), message.toRawUTF8());
}

bool CPKAudioDeviceManager::resetDevice()
{
    bool opened = false;
    {
        CMBXScopedLock guard (callbackLock);
        auto* d = device.load();
        if (d == nullptr)
            return false;
        d->stop();
        d->close();
        opened = openAndStart();
    }
    // Shown without the lock: a modal alert must not hold up the device's other threads.
    if (! opened)
        reportFailure ("Failed to open the device", "Please try to reset again.");
    return opened;
}

void CPKAudioDeviceManager::setBufferSize (int frames)
{
    CMBXScopedLock guard (callbackLock);
    auto* d = device.load();
    if (d == nullptr)
        return;
    d->stop();
    d->close();
    // Stored between close and open because openAndStart reads it. audioDeviceAboutToStart later
    // overwrites it with the size the device really runs at.
    bufferSize.store (frames);
    openAndStart();
}

juce::SparseSet<int> CPKAudioDeviceManager::getAvailableBufferSizes()
{
    juce::SparseSet<int> sizes;
    if (auto* d = device.load())
        for (int i = 0; i < d->getNumBufferSizesAvailable(); ++i)
        {
            const int v = d->getBufferSizeSamples (i);
            // Ranges are half-open, so { v, v + 1 } adds the single value v. The set sorts the
            // sizes and drops duplicates.
            sizes.addRange ({ v, v + 1 });
        }
    return sizes;
}

void CPKAudioDeviceManager::stopDevice()
{
    // Keeps the device object and its listener and saves no settings; the destructor does that
    // with true.
    closeDevice (false);
}

void CPKAudioDeviceManager::saveBufferSizeSetting()
{
    CMBXScopedLock guard (callbackLock);
    if (auto* prefs = CPKPreferences::instance())
        prefs->setIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", bufferSize.load());
}

void CPKAudioDeviceManager::saveCalibrationSettings()
{
    CMBXScopedLock guard (callbackLock);
    if (auto* prefs = CPKPreferences::instance())
    {
        prefs->setIntValue ("Calibration", "Settings", "Min", calibrationMin.load());
        prefs->setIntValue ("Calibration", "Settings", "Max", calibrationMax.load());
        prefs->setIntValue ("Calibration", "Settings", "Polarity", polarity.load() ? 1 : 0);
    }
}

void CPKAudioDeviceManager::loadBufferSizeSetting()
{
    CMBXScopedLock guard (callbackLock);
    if (auto* prefs = CPKPreferences::instance())
        bufferSize.store (prefs->getIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", 256));
}

void CPKAudioDeviceManager::loadCalibrationSettings()
{
    CMBXScopedLock guard (callbackLock);
    if (auto* prefs = CPKPreferences::instance())
    {
        // Without stored values the pedal spans 10 to 255 with positive polarity. A stored 300
        // becomes 255.
        calibrationMin.store (rawRange (prefs->getIntValue ("Calibration", "Settings", "Min", 10)));
        calibrationMax.store (rawRange (prefs->getIntValue ("Calibration", "Settings", "Max", 255)));
        polarity.store (prefs->getBoolValue ("Calibration", "Settings", "Polarity", true));
    }
}

// Shared by the three pedal setters. Comparing, storing and notifying under one lock gives
// listeners the changes in the order they were made, and setting the same value again tells them
// nothing. The pedal position is not recomputed here: a new calibration applies from the next
// differing pedal reading.
template <typename T>
void CPKAudioDeviceManager::changeSetting (std::atomic<T>& setting, T value,
                                           void (CPKAudioDeviceListener::*notice) (CPKAudioDeviceManager*, T))
{
    CMBXScopedLock guard (callbackLock);
    if (value == setting.load())
        return;
    setting.store (value);
    callListeners ([this, value, notice] (CPKAudioDeviceListener& l) { (l.*notice) (this, value); });
}

void CPKAudioDeviceManager::setPedalPolarity (bool value)
{
    changeSetting (polarity, value, &CPKAudioDeviceListener::polarityChanged);
}

void CPKAudioDeviceManager::setPedalCalibrationMin (int value)
{
    changeSetting (calibrationMin, value, &CPKAudioDeviceListener::calibrationMinChanged);
}

void CPKAudioDeviceManager::setPedalCalibrationMax (int value)
{
    changeSetting (calibrationMax, value, &CPKAudioDeviceListener::calibrationMaxChanged);
}

bool CPKAudioDeviceManager::isSwitchPressed (int index) const noexcept
{
    // The bound keeps the shift within the non-negative bits of an int. A state of 2 means switch
    // 1 is down.
    return index >= 0 && index < 31 && ((switchState.load() >> index) & 1) != 0;
}

void CPKAudioDeviceManager::notifyArrivalIfConnected()
{
    auto* d = device.load();
    if (d != nullptr && d->isConnected())
        deviceArrived (d);
}

void CPKAudioDeviceManager::audioDeviceIOCallback (const float* const* inputs, int numInputs, float* const* outputs,
                                                   int numOutputs, int frames) noexcept
{
    // The audio thread must not wait, so it only tries the gate. While another thread holds it,
    // the block is silent.
    std::unique_lock gate (blockGate, std::try_to_lock);
    auto* p = processor.load (std::memory_order_acquire);
    if (gate.owns_lock() && p != nullptr)
    {
        p->process (inputs, numInputs, outputs, numOutputs, frames);
        return;
    }
    // The output buffers may hold old samples, so they are zeroed when no processor fills them;
    // single channels may be null.
    for (int c = 0; c < numOutputs && outputs != nullptr && frames > 0; ++c)
        if (outputs[c] != nullptr)
            std::memset (outputs[c], 0, sizeof (float) * static_cast<size_t> (frames));
}

void CPKAudioDeviceManager::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                              float* const* outputs, int numOutputs, int frames,
                                                              const juce::AudioIODeviceCallbackContext&)
{
    audioDeviceIOCallback (inputs, numInputs, outputs, numOutputs, frames);
}

void CPKAudioDeviceManager::audioDeviceAboutToStart (juce::AudioIODevice* d)
{
    CMBXScopedLock guard (callbackLock);
    if (d != nullptr)
    {
        // The device may have chosen other values than were asked for; the processor and the
        // listeners get the real ones.
        sampleRate.store (d->getCurrentSampleRate());
        bufferSize.store (d->getCurrentBufferSizeSamples());
    }
    if (auto* p = processor.load())
    {
        // Held for the preparation alone, not during the listener calls below.
        std::lock_guard gate (blockGate);
        prepareProcessor (*p);
    }
    const double rate = sampleRate.load();
    const int frames = bufferSize.load();
    callListeners ([this, rate, frames] (CPKAudioDeviceListener& l) { l.audioDeviceAboutToStart (this, rate, frames); });
}

void CPKAudioDeviceManager::audioDeviceStopped()
{
    CMBXScopedLock guard (callbackLock);
    if (auto* p = processor.load())
    {
        // The processor must not be released in the middle of a block.
        std::lock_guard gate (blockGate);
        p->release();
    }
    callListeners ([this] (CPKAudioDeviceListener& l) { l.audioDeviceStopped (this); });
}

void CPKAudioDeviceManager::deviceArrived (CPKAudioIODevice* d)
{
    CMBXScopedLock guard (callbackLock);
    callListeners ([this] (CPKAudioDeviceListener& l) { l.deviceArrived (this); });
    // An interface that was present at start is reported by the constructor and again by the
    // device's thread: a device that already runs is left running.
    if (d == nullptr || closingDown || (d->isOpen() && d->isPlaying()))
        return;
    bool running = false;
    // Open but not playing needs only a start; opening again is for a closed device.
    if (d->isOpen())
    {
        d->start (this);
        running = d->isPlaying();
    }
    else
        running = openAndStart();
    if (! running)
        reportFailure ("Failed to open the device", d->getLastError());
}

void CPKAudioDeviceManager::deviceRemoved (CPKAudioIODevice*)
{
    CMBXScopedLock guard (callbackLock);
    // Whatever the switches do while the interface is away is no press: the first reading after it
    // comes back is where they rest.
    switchesAttached = false;
    callListeners ([this] (CPKAudioDeviceListener& l) { l.deviceRemoved (this); });
}

void CPKAudioDeviceManager::streamStalled (CPKAudioIODevice*, bool stalled)
{
    // Once per stall; the stream's return is in the log only.
    if (stalled)
        reportFailure ("The interface is in use",
                       "The interface sends Plektra no sound: another program is probably using its stream. "
                       "Plektra plays again when that program stops.");
}

void CPKAudioDeviceManager::switchStatesChanged (CPKAudioIODevice*, int switchByte)
{
    CMBXScopedLock guard (callbackLock);
    // The interface's first reading tells where its switches rest, not that a foot moved: a switch
    // left down (a latching switch, or the virtual interface's, which stays as it was last set)
    // would otherwise step the program the moment Plektra starts, away from the one it autoloaded.
    // The listeners, which show the switches, still hear where they are.
    const bool pressed = switchesAttached;
    // Set before the comparison below, so a first reading that equals the stored state still
    // counts as the resting position.
    switchesAttached = true;
    const int old = switchState.load();
    if (switchByte == old)
        return;
    // Null for the first reading, which keeps the effect pedals untouched while the listeners are
    // still called.
    auto* engine = pressed ? CPKEffectManager::instance() : nullptr;
    // Only the lowest four bits are switches, and just the first two drive the engine. A toggle
    // follows each change, press or release: from 1 to 2, switch 0 goes up and switch 1 down, and
    // both pedals toggle.
    for (int i = 0; i < 4; ++i)
    {
        const bool now = ((switchByte >> i) & 1) != 0;
        if (now == (((old >> i) & 1) != 0))
            continue;
        if (i < 2 && engine != nullptr)
            engine->toggleControlPedal (i);
        callListeners ([this, i, now] (CPKAudioDeviceListener& l) { l.footSwitchChanged (this, i, now); });
    }
    // Stored after the loop, so during the notices isSwitchPressed still gives the old state; a
    // listener has to use the value it is handed.
    switchState.store (switchByte);
}

// Maps a raw reading to 0..127. With 10 and 255 the span is 246, so raw 132 gives 122 * 128 / 246
// = 63, raw 255 gives 127, and anything up to 10 gives 0. With negative polarity the limits swap
// roles and the result is mirrored: minimum 240 and maximum 20 turn raw 20 into 127 and raw 240
// into 0.
int CPKAudioDeviceManager::pedalPositionFor (int raw, int minimum, int maximum, bool positive) noexcept
{
    // Wide arithmetic: a calibration set from outside the byte range cannot overflow.
    const int64_t lo = positive ? minimum : maximum;
    const int64_t hi = positive ? maximum : minimum;
    const int64_t v = lo > raw ? lo : (raw > hi ? hi : raw);
    const int64_t span = hi - lo + 1;
    int64_t q = 0;
    // hi lies one below lo, for instance 11 and 10: there is nothing to divide by, so the pedal
    // acts as a switch at lo.
    if (span == 0)
        q = raw >= lo ? 127 : 0;
    else
        q = ((v - lo) * 128) / span;
    // Crossed limits make the span negative and can push the quotient to 128 or beyond, so it is
    // limited before mirroring.
    q = q < 0 ? 0 : (q >= 127 ? 127 : q);
    return static_cast<int> (positive ? q : 127 - q);
}

int CPKAudioDeviceManager::getLastPedalRawValue()
{
    CMBXScopedLock guard (callbackLock);
    // A plain int, unlike the atomic settings, so it is read under the lock.
    return lastRawPedal;
}

void CPKAudioDeviceManager::pedalValueChanged (CPKAudioIODevice*, int, int raw)
{
    CMBXScopedLock guard (callbackLock);
    // Repeated readings end here, so the engine and the listeners hear only changes.
    if (raw == lastRawPedal)
        return;
    lastRawPedal = raw;
    const int position = pedalPositionFor (raw, calibrationMin.load(), calibrationMax.load(), polarity.load());
    // Stored before the calls below, so whoever asks for the position during them gets the new
    // one.
    pedalPosition.store (position);
    if (auto* engine = CPKEffectManager::instance())
        engine->setExpPedalPosition (position);
    // Different raw values can share a position: with the default calibration 253 and 254 both
    // give 126. Listeners are called for both, with the raw value beside the position.
    callListeners ([this, position, raw] (CPKAudioDeviceListener& l) { l.expressionPedalChanged (this, position, raw); });
}
