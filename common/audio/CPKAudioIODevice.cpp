/*
 * Presents the guitar interface to JUCE as an audio device on top of the PKAudioQSR functions.
 * Pedal and foot-switch readings, arrivals and removals are only queued where they are reported;
 * run takes them off in order and calls the listener from its own thread. Audio blocks bypass the
 * queue and go straight to the stored callback without a lock. Opening, starting, stopping and
 * closing happen under the state lock, which must be recursive because these steps call one
 * another. The device has to be connected before open and opened before start, and a removal stops
 * and closes it.
 */
#include "common/audio/CPKAudioIODevice.h"

#include "common/audio/CPKPollingEventSource.h"
#include "device/api/AudioQSR.h"
#include "device/common/DeviceProtocol.h"
#include "marlow_juce/common/CMBXLog.h"

#include <chrono>
#include <cstdio>

namespace
{
constexpr double sampleRates[3] = { 44100.0, 48000.0, 96000.0 };
// The lengths 3 and 13 are repeated as index bounds in getSampleRate and getBufferSizeSamples, so
// a new entry means changing those as well.
constexpr int offeredBufferSizes[13] = { 48, 64, 96, 128, 160, 192, 224, 256, 288, 320, 384, 448, 512 };

std::mutex factoryLock;
CPKAudioIODevice::EventSourceFactory eventSourceFactory;

CPKAudioIODevice::LatencySource latencySource;

// The source is copied under the lock and called outside it, so a slow source does not hold up the
// setters, and it may itself call setLatencySource. Without a source both figures are 0 and the
// result is false.
bool readLatency (int& in, int& out)
{
    CPKAudioIODevice::LatencySource source;
    {
        std::lock_guard g (factoryLock);
        source = latencySource;
    }
    in = out = 0;
    return source && source (in, out);
}

std::unique_ptr<CPKDeviceEventSource> makeEventSource()
{
    std::lock_guard g (factoryLock);
    // Unlike the latency source, the factory runs with factoryLock held. That mutex is not
    // recursive, so a factory must not call either of the two setters.
    return eventSourceFactory ? eventSourceFactory() : createDefaultDeviceEventSource();
}

void audioForwarder (const float* const* inputs, float* const* outputs, int frames, void* object)
{
    // The channel counts are fixed here: each block is announced with two inputs and two outputs,
    // whatever masks were given to open.
    static_cast<CPKAudioIODevice*> (object)->forwardAudioBlock (inputs, 2, outputs, 2, frames);
}


void logStep (const char* text)
{
    if (auto* log = CMBXLog::instance())
        log->write (text);
}
} // namespace

void CPKAudioIODevice::setLatencySource (LatencySource source)
{
    std::lock_guard g (factoryLock);
    latencySource = std::move (source);
}

int CPKAudioIODevice::getInputLatencyInSamples()
{
    int in = 0, out = 0;
    // Reports 0 while the device is closed or when no latency can be read, so a caller cannot tell
    // an unknown latency from none.
    return opened.load() && readLatency (in, out) ? in : 0;
}

int CPKAudioIODevice::getOutputLatencyInSamples()
{
    int in = 0, out = 0;
    return opened.load() && readLatency (in, out) ? out : 0;
}

void CPKAudioIODevice::setEventSourceFactory (EventSourceFactory factory)
{
    std::lock_guard g (factoryLock);
    eventSourceFactory = std::move (factory);
}

CPKAudioIODevice::CPKAudioIODevice (const juce::String& deviceName, CMBXCriticalSection* sharedStateLock,
                                    std::unique_ptr<CPKDeviceEventSource> events)
    : juce::AudioIODevice (deviceName, "Plektra"),
      juce::Thread ("CPKAudioIODevice"),
      sharedLock (sharedStateLock)
{
    eventSource = events != nullptr ? std::move (events) : makeEventSource();
    CMBXScopedLock guard (stateLock());
    // The forwarders go in first: opening the device-access object starts its polling thread,
    // which may relay a reading at once.
    PKAudioQSRSetAudioCallback (context, audioForwarder, this);
    PKAudioQSRSetPedalCallback (context, relayPedal, this);
    PKAudioQSRSetFootSwitchCallback (context, relayFootSwitch, this);
    m_pQSR = PKAudioQSRCreate (context);
    // Started last, because run uses the event source and m_pQSR from its first steps. Readings
    // relayed before this point wait in the queue.
    startThread();
}

CPKAudioIODevice::~CPKAudioIODevice()
{
    logStep ("if (s_hDevNotify != NULL) {\n");
    logStep ("::UnregisterDeviceNotification(s_hDevNotify);\n");
    logStep ("if (s_hWindow != NULL)\n");
    logStep ("PostMessageA(s_hWindow, WM_QUIT, 0L, 0L);\n");
    logStep ("stopThread(-1)\n");
    // The thread has to be gone before m_pQSR is destroyed, as run still passes it to the device
    // functions while it handles events.
    stopNotifications();
    logStep ("PKAudioQSRDestroy(m_pQSR);\n");
    {
        CMBXScopedLock guard (stateLock());
        PKAudioQSRDestroy (context, m_pQSR);
        logStep ("m_pQSR = NULL;\n");
        m_pQSR = nullptr;
    }
    logStep ("DestroyBuffers(-1)\n");
}

// Ends the notification thread and waits for it without a time limit. The caller must not hold the
// state lock: run takes that lock for arrivals and removals, and both threads would then wait for
// each other. A repeated call returns at once.
void CPKAudioIODevice::stopNotifications()
{
    {
        std::lock_guard g (queueLock);
        if (notificationsStopped)
            return;
        notificationsStopped = true;
    }
    // Quit goes to the end of the queue, so events posted earlier are still handled and their
    // listener calls made before the thread ends.
    post ({ Event::quit });
    stopThread (-1);
}

juce::StringArray CPKAudioIODevice::getOutputChannelNames() { return { "Left", "Right" }; }
juce::StringArray CPKAudioIODevice::getInputChannelNames() { return { "Guitar", "Mic" }; }

juce::Array<double> CPKAudioIODevice::getAvailableSampleRates()
{
    juce::Array<double> rates;
    for (int i = 0; i < getNumSampleRates(); ++i)
        rates.add (getSampleRate (i));
    return rates;
}

juce::Array<int> CPKAudioIODevice::getAvailableBufferSizes()
{
    juce::Array<int> sizes;
    for (int i = 0; i < getNumBufferSizesAvailable(); ++i)
        sizes.add (getBufferSizeSamples (i));
    return sizes;
}

double CPKAudioIODevice::getSampleRate (int index) const { return index >= 0 && index < 3 ? sampleRates[index] : 0.0; }

int CPKAudioIODevice::getBufferSizeSamples (int index) const
{
    return index >= 0 && index < 13 ? offeredBufferSizes[index] : 0;
}

// Returns an empty text on success, otherwise the reason. Reasons other than "Already opened!" are
// also kept for getLastError.
juce::String CPKAudioIODevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                     double rate, int bufferSizeSamples)
{
    CMBXScopedLock guard (stateLock());
    if (opened.load())
        return "Already opened!";
    if (! connected.load())
        return remember ("Device is not connected.");
    // The masks are kept for the two getters of active channels; they are not passed on to the
    // device functions.
    activeInputs = inputChannels;
    activeOutputs = outputChannels;
    if (! PKAudioQSRSetSampleRate (context, m_pQSR, static_cast<int> (rate)))
        return remember ("The device refused the sample rate of " + juce::String (static_cast<int> (rate)) + " Hz.");
    if (! PKAudioQSROpen (context, m_pQSR, static_cast<int> (rate), bufferSizeSamples))
        return remember ("Device could not be opened.");
    opened.store (true);
    lastError = {};
    // Purely a diagnostic line. With 441 frames in all at 44100 Hz it gives 441 * 1000 / 44100 =
    // 10.00 ms.
    if (int in = 0, out = 0; readLatency (in, out) && in + out > 0)
        std::fprintf (stderr, "Plektra: sound: round trip through the sound system %d frames (%.2f ms at %d Hz): input %d, output %d, "
                      "plus the interface's own buffers of %d frames a period\n", in + out, (in + out) * 1000.0 / rate, static_cast<int> (rate), in,
                      out, bufferSizeSamples);
    return {};
}

void CPKAudioIODevice::close()
{
    CMBXScopedLock guard (stateLock());
    if (! opened.load())
        return;
    // Stopping first lets the callback hear audioDeviceStopped before the stream is closed.
    if (playing.load())
        stop();
    PKAudioQSRClose (context, m_pQSR);
    opened.store (false);
}

void CPKAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    CMBXScopedLock guard (stateLock());
    if (! opened.load())
        return;
    // A null callback keeps the one from an earlier start. A new one is stored and prepared before
    // the stream starts, so that it is ready when the first block comes.
    if (newCallback != nullptr)
    {
        callback.store (newCallback);
        newCallback->audioDeviceAboutToStart (this);
    }
    if (! PKAudioQSRStart (context, m_pQSR))
    {
        // No period will come: the device is not playing, and the callback hears that it
        // stopped, so a start that failed is never taken for a running but silent device.
        remember ("Device could not be started.");
        if (auto* cb = callback.load())
        {
            cb->audioDeviceError (lastError);
            cb->audioDeviceStopped();
        }
        return;
    }
    lastError = {};
    playing.store (true);
}

juce::String CPKAudioIODevice::getLastError()
{
    CMBXScopedLock guard (stateLock());
    return lastError;
}

// Stores the text and hands it back, so that open can return it in one statement. Callers hold the
// state lock, which guards lastError.
juce::String CPKAudioIODevice::remember (const juce::String& error)
{
    lastError = error;
    return error;
}

void CPKAudioIODevice::stop()
{
    CMBXScopedLock guard (stateLock());
    if (! playing.load())
        return;
    PKAudioQSRStop (context, m_pQSR);
    // Cleared before the callback is told, so a callback that calls stop again from
    // audioDeviceStopped returns at the check above. The callback pointer stays stored for a later
    // start with null.
    playing.store (false);
    if (auto* cb = callback.load())
        cb->audioDeviceStopped();
}

int CPKAudioIODevice::getCurrentBufferSizeSamples() { return PKAudioQSRGetBufferSamples (m_pQSR); }
double CPKAudioIODevice::getCurrentSampleRate() { return static_cast<double> (PKAudioQSRGetSampleRate (context)); }

juce::BigInteger CPKAudioIODevice::getActiveOutputChannels() const
{
    CMBXScopedLock guard (const_cast<CPKAudioIODevice*> (this)->stateLock());
    return activeOutputs;
}

juce::BigInteger CPKAudioIODevice::getActiveInputChannels() const
{
    CMBXScopedLock guard (const_cast<CPKAudioIODevice*> (this)->stateLock());
    return activeInputs;
}

void CPKAudioIODevice::handleDeviceArrived()
{
    CMBXScopedLock guard (stateLock());
    // Set before the listener is called: a listener may open the device from within deviceArrived,
    // and open refuses while this is false.
    connected.store (true);
    if (auto* l = listener.load())
        l->deviceArrived (this);
}

void CPKAudioIODevice::handleDeviceRemoved()
{
    CMBXScopedLock guard (stateLock());
    connected.store (false);
    // The stream is wound down before the listener hears of the removal, so by then the device is
    // neither playing nor open. Here stop and close take the state lock a second time on this
    // thread.
    if (opened.load())
    {
        if (playing.load())
            stop();
        close();
    }
    if (auto* l = listener.load())
        l->deviceRemoved (this);
}

void CPKAudioIODevice::notifySwitchStates (int value)
{
    // The switch bits sit in the second byte of the reading: 0x0300 becomes 3, which means bits 0
    // and 1 are set.
    if (auto* l = listener.load())
        l->switchStatesChanged (this, (value >> 8) & 0xFF);
}

void CPKAudioIODevice::notifyPedalValue (int value)
{
    if (auto* l = listener.load())
        l->pedalValueChanged (this, 0, value);
}

void CPKAudioIODevice::forwardAudioBlock (const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int frames) noexcept
{
    // Takes no lock, since a block must not wait for a state change. With no callback stored, the
    // outputs are left as they were handed in.
    if (auto* cb = callback.load(std::memory_order_acquire))
        cb->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, frames, {});
}

// May be called from any thread. The queue lock is released before the signal, so the woken thread
// does not run straight into it.
void CPKAudioIODevice::post (Event e)
{
    {
        std::lock_guard g (queueLock);
        queue.push_back (e);
    }
    queueSignal.notify_one();
}

void CPKAudioIODevice::relayPedal (int value, void* device)
{
    static_cast<CPKAudioIODevice*> (device)->post ({ Event::pedal, value });
}

void CPKAudioIODevice::relayFootSwitch (int value, void* device)
{
    static_cast<CPKAudioIODevice*> (device)->post ({ Event::switches, value });
}

// Called by run after each full second without an event. The stream counts as quiet when the
// period count has not moved since the previous call. If it stands at 500 call after call,
// quietSeconds goes 1, 2, 3 and the listener is told at 3; stallTold keeps that to a single
// message until periods come again.
void CPKAudioIODevice::watchStream()
{
    // Seconds without a period, while playing, before the user is told.
    constexpr int quietSecondsTold = 3;
    const auto heard = context.periodsHeard.load (std::memory_order_relaxed);
    const bool quiet = playing.load() && context.streaming.load() && heard == periodsSeen;
    periodsSeen = heard;
    quietSeconds = quiet ? quietSeconds + 1 : 0;
    if (quiet && quietSeconds == quietSecondsTold && ! stallTold)
    {
        stallTold = true;
        logDeviceEventProblem ("the interface has sent no period for three seconds: another program is probably using its stream");
        if (auto* l = listener.load())
            l->streamStalled (this, true);
    }
    else if (! quiet && stallTold && heard != 0 && playing.load())
    {
        stallTold = false;
        logDeviceEventProblem ("the interface's stream is back");
        if (auto* l = listener.load())
            l->streamStalled (this, false);
    }
}

void CPKAudioIODevice::run()
{
    // A source that cannot start is logged and replaced by polling the device stack, so the device
    // still hears of arrival and removal; only when that fails too does it hear of none.
    const CPKDeviceEventSource::Sink sink = [this] (bool arrived) { post ({ arrived ? Event::arrived : Event::removed }); };
    bool watching = eventSource != nullptr && eventSource->start (sink);
    if (! watching)
    {
        logDeviceEventProblem ("the device-change notification source could not start; polling for the interface instead");
        eventSource = std::make_unique<CPKPollingEventSource> (plektra::device::interfaceClassGuid);
        watching = eventSource->start (sink);
    }
    if (watching)
    {
        CMBXScopedLock guard (stateLock());
        // An interface plugged in before the source started brings no arrival event, so it is
        // looked for once. The find is queued and takes the same path as a later arrival.
        if (PKAudioQSRProbe (context, m_pQSR))
            post ({ Event::presentAtStart });
    }
    for (;;)
    {
        Event e { Event::quit };
        {
            std::unique_lock g (queueLock);
            if (! queueSignal.wait_for (g, std::chrono::seconds (1), [this] { return ! queue.empty(); }))
            {
                // The wait ended with an empty queue. The lock is released first because
                // watchStream may call the listener, and until then no other thread could post.
                g.unlock();
                watchStream();
                continue;
            }
            e = queue.front();
            queue.pop_front();
        }
        switch (e.kind)
        {
            case Event::quit:
                if (watching)
                    eventSource->stop();
                return;
            case Event::removed:
            {
                CMBXScopedLock guard (stateLock());
                // The device layer learns of the change before the listener does, here and on
                // arrival, so calls the listener makes from its handler meet the new state.
                PKAudioQSRSetConnected (context, m_pQSR, false);
                handleDeviceRemoved();
                break;
            }
            case Event::arrived:
            case Event::presentAtStart:
            {
                CMBXScopedLock guard (stateLock());
                // An interface found by the start-up probe can be announced by the source as well:
                // an arrival while connected is that same one.
                if (connected.load())
                    break;
                PKAudioQSRSetConnected (context, m_pQSR, true);
                handleDeviceArrived();
                break;
            }
            case Event::switches:
                // Readings are passed on without the state lock, so a listener that needs ordering
                // against arrival and removal has to take it itself.
                notifySwitchStates (e.value);
                break;
            case Event::pedal:
                notifyPedalValue (e.value);
                break;
        }
    }
}
