#pragma once

#include "common/audio/CPKAudioDeviceListener.h"
#include "common/audio/CPKAudioIODevice.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <mutex>

class CPKAudioProcessor;

// The owner of the guitar interface's audio device: opens it (both inputs and outputs, 44100 Hz,
// the stored buffer size), hands every block to the audio processor, turns raw pedal readings into
// positions 0...127 with the stored calibration, passes pedal and foot-switch events to the effect
// engine and to its listeners, and keeps the buffer size and calibration in the preferences.
//
// Locks. The recursive callback lock serialises every state change and notification; the device
// shares it as its own state lock, so arrival and removal on the device's thread and the manager's
// work on the message thread are ordered by one lock. The audio thread never waits for it: a block
// only tries the block gate, which is held (after the callback lock, never before) only while the
// processor link or the processor's buffers change; a block that finds it taken goes out silent.
class CPKAudioDeviceManager : public CMBXSingleton<CPKAudioDeviceManager>,
                              public CMBXListenerOwner<CPKAudioDeviceListener>,
                              public juce::AudioIODeviceCallback,
                              public CPKAudioIODeviceListener
{
public:
    // [message] Reads the settings, creates the device and, when the interface is there, opens and
    // starts it.
    CPKAudioDeviceManager();
    // [message] Stops and closes the device, stores the settings once more, deletes the device.
    ~CPKAudioDeviceManager() override;

    CMBXCriticalSection& getLock() override { return callbackLock; }

    // [message] Prepares the processor (twice the buffer size, the rate) and makes it the target of
    // every later block; null stops the forwarding.
    void setAudioProcessor (CPKAudioProcessor* processor);
    CPKAudioProcessor* getAudioProcessor() const noexcept { return processor.load(); }
    CPKAudioIODevice* getDevice() const noexcept { return device.load(); }

    // [message] Reopens the device with the stored buffer size; a failure is shown through
    // the failure reporter (after the lock is released) and returns false.
    bool resetDevice();
    // [message] Reopens the device with a new buffer size; silent on failure.
    void setBufferSize (int frames);
    juce::SparseSet<int> getAvailableBufferSizes();
    // [message] Shutdown: no arrival is handled any more, the device is stopped and closed. Returns
    // when no block runs; from then on nothing the blocks use is touched by the device.
    void stopDevice();

    void saveBufferSizeSetting();
    void saveCalibrationSettings();
    void loadBufferSizeSetting();
    void loadCalibrationSettings();

    void setPedalPolarity (bool polarity);
    void setPedalCalibrationMin (int minimum);
    void setPedalCalibrationMax (int maximum);
    // [any] Bit `index` of the last foot-switch byte.
    bool isSwitchPressed (int index) const noexcept;
    void notifyArrivalIfConnected();

    int getBufferSize() const noexcept { return bufferSize.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getCalibrationMin() const noexcept { return calibrationMin.load(); }
    int getCalibrationMax() const noexcept { return calibrationMax.load(); }
    bool getPedalPolarity() const noexcept { return polarity.load(); }
    int getPedalPosition() const noexcept { return pedalPosition.load(); }
    int getSwitchState() const noexcept { return switchState.load(); }
    // [message] The raw reading each new one is compared with (taken under the callback lock).
    int getLastPedalRawValue();

    // The calibrated pedal position (0...127) of a raw reading. A calibration whose ends leave no
    // room (hi - lo + 1 = 0) gives a step: 0 below the calibration point, 127 from it on.
    static int pedalPositionFor (int raw, int minimum, int maximum, bool polarity) noexcept;

    // How a failed reset, or an interface that arrived but could not be opened and started, is
    // shown (title, message); the program installs its alert and log line. Without one the failure
    // goes to the standard error stream. Called on the message thread for a reset, on the device's
    // notification thread (with the callback lock held) for an arrival: it must not wait.
    using FailureReporter = std::function<void (const juce::String& title, const juce::String& message)>;
    // [any] Installed under the callback lock: the device's thread may report at any time.
    void setFailureReporter (FailureReporter reporter);

    // [audio] Hands the block to the processor; silence when there is none or it is being changed.
    void audioDeviceIOCallback (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                int frames) noexcept;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int frames,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    void deviceArrived (CPKAudioIODevice*) override;
    void deviceRemoved (CPKAudioIODevice*) override;
    void switchStatesChanged (CPKAudioIODevice*, int switchByte) override;
    void streamStalled (CPKAudioIODevice*, bool stalled) override;
    void pedalValueChanged (CPKAudioIODevice*, int pedalIndex, int raw) override;

private:
    // Stops and closes the device, with closingDown set; for good (the destructor) it also lets go of
    // the device's listener, saves the settings and forgets the device, all under one hold of the lock.
    void closeDevice (bool forGood);
    // Under the callback lock: open with the stored size and start; true when it opened.
    bool openAndStart();
    void reportFailure (const juce::String& title, const juce::String& message);
    // The block gate must be held: prepare resizes the scratch buffers a block works in.
    void prepareProcessor (CPKAudioProcessor& p);
    // A calibration setting; the listeners hear only of a real change.
    template <typename T>
    void changeSetting (std::atomic<T>& setting, T value,
                        void (CPKAudioDeviceListener::*notice) (CPKAudioDeviceManager*, T));

    CMBXCriticalSection callbackLock;
    std::mutex blockGate;
    std::atomic<CPKAudioIODevice*> device { nullptr };
    std::atomic<CPKAudioProcessor*> processor { nullptr };
    std::atomic<int> bufferSize { 256 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> switchState { 0 };
    bool switchesAttached = false; // under the callback lock: a reading has come since the interface attached
    std::atomic<int> pedalPosition { 0 };
    int lastRawPedal = 0;
    std::atomic<int> calibrationMin { 10 };
    std::atomic<int> calibrationMax { 255 };
    std::atomic<bool> polarity { true };
    bool closingDown = false;
    FailureReporter failureReporter;   // guarded by the callback lock
};

// Set by shutdown right after its first log line and never cleared.
extern std::atomic<bool> applicationQuitting;
