#pragma once

class CPKAudioDeviceManager;

// Device start and stop, arrival and removal, expression pedal, calibration and foot switches.
class CPKAudioDeviceListener
{
public:
    virtual ~CPKAudioDeviceListener() = default;
    virtual void deviceStarted (CPKAudioDeviceManager*) {}
    virtual void deviceStopped (CPKAudioDeviceManager*) {}
    virtual void deviceArrived (CPKAudioDeviceManager*) {}
    virtual void deviceRemoved (CPKAudioDeviceManager*) {}
    virtual void expressionPedalChanged (CPKAudioDeviceManager*, int /*value*/) {}
    virtual void calibrationChanged (CPKAudioDeviceManager*) {}
    virtual void footSwitchChanged (CPKAudioDeviceManager*, int /*index*/, bool /*down*/) {}
};
