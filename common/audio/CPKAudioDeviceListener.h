#pragma once

class CPKAudioDeviceManager;

// What the audio device manager reports: device start and stop, arrival and removal, the
// expression pedal, its calibration and the foot switches. Every call comes with the manager's
// callback lock held, on the thread that caused it; a listener must not wait for a thread that
// itself waits for that lock.
class CPKAudioDeviceListener
{
public:
    virtual ~CPKAudioDeviceListener() = default;
    virtual void audioDeviceAboutToStart (CPKAudioDeviceManager*, double /*sampleRate*/, int /*bufferSize*/) {}
    virtual void audioDeviceStopped (CPKAudioDeviceManager*) {}
    virtual void deviceArrived (CPKAudioDeviceManager*) {}
    virtual void deviceRemoved (CPKAudioDeviceManager*) {}
    virtual void expressionPedalChanged (CPKAudioDeviceManager*, int /*position*/, int /*raw*/) {}
    virtual void calibrationMinChanged (CPKAudioDeviceManager*, int /*minimum*/) {}
    virtual void calibrationMaxChanged (CPKAudioDeviceManager*, int /*maximum*/) {}
    virtual void polarityChanged (CPKAudioDeviceManager*, bool /*polarity*/) {}
    virtual void footSwitchChanged (CPKAudioDeviceManager*, int /*index*/, bool /*down*/) {}
};
