#pragma once

#include "common/audio/CPKDeviceEventSource.h"
#include "common/audio/PKAudioQSRLayer.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class AudioQSR;
class CPKAudioIODevice;

// How the audio device reports to its owner. The device passes pedal index 0 with a raw reading of
// 0 to 255, and the foot-switch byte in bits 0 to 7.
class CPKAudioIODeviceListener
{
public:
    virtual ~CPKAudioIODeviceListener() = default;
    virtual void deviceArrived (CPKAudioIODevice*) {}
    virtual void deviceRemoved (CPKAudioIODevice*) {}
    virtual void switchStatesChanged (CPKAudioIODevice*, int /*switchByte*/) {}
    virtual void pedalValueChanged (CPKAudioIODevice*, int /*pedalIndex*/, int /*raw*/) {}
    // [device thread] The interface sends no periods while the device plays (`stalled`), most
    // likely because another program took its stream; and later that they came back.
    virtual void streamStalled (CPKAudioIODevice*, bool /*stalled*/) {}
};

// The guitar interface as the program's audio device, over the device API library. Its thread
// watches the interface being plugged in and out and turns that into handleDeviceArrived and
// handleDeviceRemoved, in the order the events came.
//
// Every state change (open, close, start, stop, arrival, removal) runs under one recursive state
// lock. The owner may share its own lock with the device (the device manager passes its callback
// lock), so that the manager's work and the device's arrival and removal handling are serialised
// by one lock and can never wait for each other in opposite orders.
class CPKAudioIODevice : public juce::AudioIODevice, public juce::Thread
{
public:
    using EventSourceFactory = std::function<std::unique_ptr<CPKDeviceEventSource>()>;

    // [message] Creates and opens the device-access object and starts the notification thread.
    // Without an event source the one of setEventSourceFactory (or the program's default) is used.
    explicit CPKAudioIODevice (const juce::String& deviceName, CMBXCriticalSection* sharedStateLock = nullptr,
                               std::unique_ptr<CPKDeviceEventSource> events = nullptr);
    // [message] Ends the notification thread and destroys the device-access object. The owner
    // stops and closes the device before.
    ~CPKAudioIODevice() override;

    // Which source devices created without one use; an empty function restores the default.
    static void setEventSourceFactory (EventSourceFactory factory);

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened.load(); }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return playing.load(); }
    // [any] Why the last open or start failed; empty after one that worked.
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    // [any] The analog side's latency when the interface is the daemon's virtual one playing through
    // the computer's sound system (the sound system's own, the daemon's pre-fill and converter);
    // 0 otherwise.
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    // Where the latencies come from: input and output frames, or false when unknown. The program's
    // start-up installs one that reads what the device daemon publishes; an empty function: none.
    using LatencySource = std::function<bool (int& inputFrames, int& outputFrames)>;
    static void setLatencySource (LatencySource source);
    bool showControlPanel() override { return false; }

    int getNumSampleRates() const { return 3; }
    double getSampleRate (int index) const;
    int getNumBufferSizesAvailable() const { return 13; }
    int getBufferSizeSamples (int index) const;

    void setListener (CPKAudioIODeviceListener* l) { listener.store (l); }
    bool isConnected() const { return connected.load(); }
    AudioQSR* getNativeDevice() const { return m_pQSR; }

    // [notification thread] The interface arrived (or was there at start) / was removed.
    void handleDeviceArrived();
    void handleDeviceRemoved();
    // [notification thread] Relayed readings of the interface. The polling thread only queues them:
    // it must never wait for a lock, since reopening the device-access object waits for it to end.
    void notifySwitchStates (int value);
    void notifyPedalValue (int value);
    // [audio] One period, forwarded to the callback.
    void forwardAudioBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                            int frames) noexcept;

    // [message] Ends the notification thread; no arrival or removal is handled after it returns.
    // Must not be called with the shared state lock held.
    void stopNotifications();

    // For tests: the layer's context.
    PKAudioQSRContext& getContext() noexcept { return context; }

private:
    struct Event
    {
        enum Kind { presentAtStart, arrived, removed, switches, pedal, quit } kind;
        int value = 0;
    };

    void run() override;
    // [any] Queues an event for the notification thread; never waits for more than the queue.
    void post (Event e);
    static void relayPedal (int value, void* device);
    static void relayFootSwitch (int value, void* device);
    // With the state lock held: keeps `error` for getLastError and returns it.
    juce::String remember (const juce::String& error);
    CMBXCriticalSection& stateLock() noexcept { return sharedLock != nullptr ? *sharedLock : ownLock; }

    CMBXCriticalSection ownLock;
    CMBXCriticalSection* const sharedLock;

    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    PKAudioQSRContext context;
    AudioQSR* m_pQSR = nullptr;
    std::atomic<CPKAudioIODeviceListener*> listener { nullptr };
    std::atomic<bool> connected { false };
    std::atomic<bool> opened { false };
    std::atomic<bool> playing { false };
    juce::BigInteger activeInputs, activeOutputs;
    juce::String lastError;   // guarded by the state lock

    std::mutex queueLock;
    std::condition_variable queueSignal;
    // The device thread's look at the stream, once a second while no event comes.
    void watchStream();
    std::uint64_t periodsSeen = 0;
    int quietSeconds = 0;
    bool stallTold = false;
    std::deque<Event> queue;
    bool notificationsStopped = false;
    // Started, used and stopped only by the notification thread; destroyed before the queue.
    std::unique_ptr<CPKDeviceEventSource> eventSource;
};
