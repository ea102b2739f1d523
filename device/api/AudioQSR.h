#pragma once

#include "device/api/nivoAudioDevice.h"

#include <atomic>
#include <thread>

class CQsrX;
class CHidApp;

// The device class through which programs use the guitar interface: opening connects the stream
// engine to the driver and starts the pedal and foot-switch polling thread; starting runs the
// engine, whose worker calls the user's audio callback once per driver period.
class AudioQSR : public nivoAudioDevice
{
public:
    using SwitchCallback = void (*) (void* user, int state);
    using ExpressionCallback = void (*) (void* user, int value);

    AudioQSR();
    ~AudioQSR() override;
    // A copy would share the engine, the HID object and the polling thread with the original and
    // free them twice; nothing copies a device object.
    AudioQSR (const AudioQSR&) = delete;
    AudioQSR& operator= (const AudioQSR&) = delete;

    int enumDevices (EnumCallback callback, void* user) override;
    int enumPorts (EnumCallback callback, void* user) override;
    int openDevice (void* arg) override;
    int closeDevice() override;
    int openPort (void* arg) override;
    int preparePort() override;
    int start() override;
    int stop() override;
    int canSampleRate (int rate) override;
    int setSampleRate (int rate) override;

    virtual void* getQSR();
    virtual long readIn (int count, void* data);
    virtual long readOut (int count, void* data);
    virtual long writeIn (int count, void* data);
    virtual long writeOut (int count, void* data);
    virtual SwitchCallback getUserCallbackFootSwitch();
    virtual void setUserCallbackFootSwitch (SwitchCallback callback);
    virtual ExpressionCallback getUserCallbackPadalExpression();
    virtual void setUserCallbackPadalExpression (ExpressionCallback callback);
    virtual void* getUserDataFootSwitch();
    virtual void setUserDataFootSwitch (void* data);
    virtual void* getUserDataPadalExpression();
    virtual void setUserDataPadalExpression (void* data);

    // [any] (switch byte << 8) | pedal byte, or -1.
    int GetExData (void* hid);

    // The four-character code reported by enumeration: 'Q','S','R',' ' from the top byte down.
    static constexpr unsigned fourCharacterCode = ('Q' << 24) | ('S' << 16) | ('R' << 8) | ' ';
    static constexpr int pollIntervalMs = 10;

protected:
    virtual long rwBuffer (bool write, bool out, int count, void* data);
    static unsigned long GpioCallback (void* self);   // the polling thread's routine
    static void callbackIn (void* self);              // [audio] the engine's input callback

private:
    struct HidPair;

    SwitchCallback footSwitchCallback = nullptr;
    ExpressionCallback expressionCallback = nullptr;
    void* footSwitchUser = nullptr;
    void* expressionUser = nullptr;
    CQsrX* engine = nullptr;
    HidPair* hid = nullptr;
    std::thread* pollThread = nullptr;
    std::atomic<bool> polling { false };   // the polling loop's stop signal, set with deviceOpen
};
