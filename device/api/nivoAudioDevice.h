/*
 * Describes a device by three nested states, device open, port open and running, together with the
 * settings around them. The intended path is to open the device, open a port, prepare it and then
 * start, but the base class does not enforce this order. The base only ever sets the rate limits,
 * fixed buffer values and error code to 0, so real values have to come from a subclass through the
 * protected fields.
 */
#pragma once

class nivoEvent;
class nivoStr;

// The library's abstract audio device: the settings every device has (open state, enumeration
// callbacks, audio callback, channel counts, rate range, buffer sizes) with plain base behaviour.
// Programs use it through `AudioQSR`; field order and virtual order are part of the exported form.
class nivoAudioDevice
{
public:
    using EnumCallback = void (*) (void* user, void* code, nivoStr* name);
    using AudioCallback = void (*) (void* userData, void* buffers, int toggle);

    nivoAudioDevice();
    // A copy takes over the raw pointers, so both objects then refer to the same event, callbacks
    // and user data.
    nivoAudioDevice (const nivoAudioDevice&) = default;
    nivoAudioDevice& operator= (const nivoAudioDevice&) = default;
    // Virtual, so deleting through a base pointer runs the subclass part first.
    virtual ~nivoAudioDevice();

    virtual int getLastError();
    virtual void restoreError();
    virtual int enumDevices (EnumCallback callback, void* user);
    virtual int enumPorts (EnumCallback callback, void* user);
    virtual int increaseNumDevices();
    virtual int increaseNumPorts();
    virtual int openDevice (void* arg);
    virtual int closeDevice();
    virtual int openPort (void* arg);
    virtual int closePort();
    virtual int preparePort();
    virtual nivoEvent* getEventNotify();
    virtual void setEventNotify (nivoEvent* event);
    virtual AudioCallback getUserCallback();
    virtual void setUserCallback (AudioCallback callback);
    virtual void* getUserData();
    virtual void setUserData (void* data);
    virtual int start();
    virtual int stop();
    virtual int getNumInChannels();
    virtual void setNumInChannels (int n);
    virtual int getNumOutChannels();
    virtual void setNumOutChannels (int n);
    virtual int getMinSampleRate();
    virtual int getMaxSampleRate();
    virtual int canSampleRate (int rate);
    virtual int setSampleRate (int rate);
    virtual int getBitDepth();
    virtual void setBitDepth (int bits);
    virtual int getMinBufferSamples();
    virtual int getFixedBufferSamples();
    virtual int getBufferSamples();
    virtual void setBufferSamples (int samples);
    virtual int getFixedNumBuffers();
    virtual int getNumBuffers();
    virtual void setNumBuffers (int n);
    virtual int getLatency();

protected:
    // The base class returns this from most operations but sets it only to 0; a subclass stores
    // its failures here.
    int lastError = 0;
    bool deviceOpen = false;
    bool portOpen = false;
    bool running = false;
    int numDevices = 0;
    int numPorts = 0;
    void* deviceArg = nullptr;
    void* portArg = nullptr;
    EnumCallback deviceEnumCallback = nullptr;
    EnumCallback portEnumCallback = nullptr;
    void* deviceEnumUser = nullptr;
    void* portEnumUser = nullptr;
    // Not owned: the base destructor leaves it alone, so whoever set it must keep it alive while
    // it is in use.
    nivoEvent* eventNotify = nullptr;
    AudioCallback userCallback = nullptr;
    void* userData = nullptr;
    int bitDepth = 0;
    int numInChannels = 0;
    int numOutChannels = 0;
    // These hold their place in the exported layout; removing them would shift every field below.
    int unused1 = 0, unused2 = 0, unused3 = 0;
    int minSampleRate = 0;
    int maxSampleRate = 0;
    int sampleRate = 0;
    int fixedBufferSamples = 0;
    int fixedNumBuffers = 0;
    int minBufferSamples = 0;
    int bufferSamples = 0;
    int numBuffers = 0;
};
