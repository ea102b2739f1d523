#pragma once

#include "common/audio/CPKAudioDeviceListener.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <atomic>

class CPKAudioProcessor;

// The interface's audio device: its settings (buffer size, expression-pedal calibration) and the
// callback that hands each block to the audio processor. Until the device stack exists no device
// opens; the settings are still kept and saved.
class CPKAudioDeviceManager : public CMBXSingleton<CPKAudioDeviceManager>,
                              public CMBXListenerOwner<CPKAudioDeviceListener>
{
public:
    // Reads AudioDevice/NativeAudioDevice/BufferSize2 and Calibration/Settings.
    CPKAudioDeviceManager();
    // Stops the device and stores its settings once more.
    ~CPKAudioDeviceManager() override;

    CMBXCriticalSection& getLock() override { return callbackLock; }

    // [message] Under the callback lock: prepares the processor (twice the buffer size, the rate)
    // and makes it the target of every later block.
    void setAudioProcessor (CPKAudioProcessor* processor);
    CPKAudioProcessor* getAudioProcessor() const noexcept { return processor.load(); }

    void saveBufferSizeSetting();
    void saveCalibrationSettings();

    int getBufferSize() const noexcept { return bufferSize; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getCalibrationMin() const noexcept { return calibrationMin; }
    int getCalibrationMax() const noexcept { return calibrationMax; }
    int getCalibrationPolarity() const noexcept { return calibrationPolarity; }

private:
    CMBXCriticalSection callbackLock;
    std::atomic<CPKAudioProcessor*> processor { nullptr };
    int bufferSize = 256;
    double sampleRate = 44100.0;
    int calibrationMin = 0;
    int calibrationMax = 210;
    int calibrationPolarity = 0;
};

// Set by shutdown right after its first log line and never cleared: from then on the device
// layer's stop and close calls do not take their lock.
extern std::atomic<bool> applicationQuitting;
