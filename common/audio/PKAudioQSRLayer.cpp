#include "common/audio/PKAudioQSRLayer.h"

#include "device/api/AudioQSR.h"
#include "device/api/StatusFunctions.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
constexpr int bufferSizeTable[16] = { 45, 48, 64, 88, 96, 128, 144, 160, 192, 224, 256, 288, 320, 384, 448, 512 };
constexpr float inputScale = std::bit_cast<float> (0x30000001u);
constexpr float outputScale = std::bit_cast<float> (0x4EFFFFFEu);
static_assert (outputScale == 2147483392.0f);

int indexOfBufferSize (int frames)
{
    for (int i = 0; i < 16; ++i)
        if (bufferSizeTable[i] == frames)
            return i;
    return -1;
}

// The layer's diagnostics go to the standard error stream, where a program started from a
// terminal or a service manager shows them.
void report (const char* text) { std::fputs (text, stderr); }

void footSwitchRelay (void* user, int value)
{
    auto* context = static_cast<PKAudioQSRContext*> (user);
    if (context != nullptr && context->footSwitchFunction != nullptr)
        context->footSwitchFunction (value, context->footSwitchObject);
}

void pedalRelay (void* user, int value)
{
    auto* context = static_cast<PKAudioQSRContext*> (user);
    if (context != nullptr && context->pedalFunction != nullptr)
        context->pedalFunction (value, context->pedalObject);
}

void stopObject (PKAudioQSRContext& context, AudioQSR* qsr)
{
    // The lock keeps a period from running half-way through the stop; the period only tries it, so
    // waiting here for the streaming thread to end cannot deadlock.
    std::lock_guard guard (context.blockLock);
    // The object answers its last error, also when it was not running: only a stop of a running
    // stream is worth a report.
    if (qsr->stop() != 0 && context.streaming.load())
        report ("PKAudioQSRStop() - failed to call QSR->stop()\n");
    context.streaming.store (false, std::memory_order_release);
}

void closeObjectPort (PKAudioQSRContext& context, AudioQSR* qsr)
{
    if (qsr->closePort() != 0 && context.portOpen)
        report ("PKAudioQSRClose() - failed to call QSR->close()\n");
    context.portOpen = false;
}

// The streaming thread belongs to the device library: flush-to-zero and denormals-are-zero are set
// on it at its first period, as on every audio thread of the program.
void flushDenormalsOnThisThread() noexcept
{
#if defined(__SSE__)
    static thread_local bool done = false;
    if (! done)
    {
        _mm_setcsr (_mm_getcsr() | 0x8040);
        done = true;
    }
#endif
}

void silence (std::int32_t* const* buffers, int frames) noexcept
{
    if (frames <= 0)
        return;
    for (int c = 0; c < 2; ++c)
        if (buffers[c] != nullptr)
            std::memset (buffers[c], 0, sizeof (std::int32_t) * static_cast<size_t> (frames));
}
} // namespace

float PKAudioQSRInputScale() noexcept { return inputScale; }
float PKAudioQSROutputScale() noexcept { return outputScale; }

float PKAudioQSRIntToFloat (int sample) noexcept { return static_cast<float> (sample) * inputScale; }

int PKAudioQSRFloatToInt (float sample) noexcept
{
    float y = sample;
    if (sample > 1.0f)
        y = 1.0f;
    else if (sample < -1.0f)
        y = -1.0f;
    else if (sample != sample)
        y = 0.0f;   // NaN would have no integer value at all
    return static_cast<int> (y * outputScale);
}

AudioQSR* PKAudioQSRCreate (PKAudioQSRContext& context)
{
    auto* qsr = new AudioQSR();
    qsr->setUserCallbackFootSwitch (footSwitchRelay);
    qsr->setUserDataFootSwitch (&context);
    qsr->setUserCallbackPadalExpression (pedalRelay);
    qsr->setUserDataPadalExpression (&context);
    context.connected.store (qsr->openDevice (reinterpret_cast<void*> (1)) == 0);
    context.streaming.store (false);
    context.bufferSamples.store (qsr->getBufferSamples());
    context.sampleRate = 44100;
    if (qsr->canSampleRate (44100) != 0)
        qsr->setSampleRate (44100);
    if (context.connected.load())
        SetSamplerate (Status_Samplerate_44100);
    return qsr;
}

void PKAudioQSRSetAudioCallback (PKAudioQSRContext& context, PKAudioQSRContext::AudioFunction f, void* object)
{
    context.audioFunction = f;
    context.audioObject = object;
}

void PKAudioQSRSetPedalCallback (PKAudioQSRContext& context, PKAudioQSRContext::ValueFunction f, void* object)
{
    context.pedalFunction = f;
    context.pedalObject = object;
}

void PKAudioQSRSetFootSwitchCallback (PKAudioQSRContext& context, PKAudioQSRContext::ValueFunction f, void* object)
{
    context.footSwitchFunction = f;
    context.footSwitchObject = object;
}

bool PKAudioQSROpen (PKAudioQSRContext& context, AudioQSR* qsr, int /*sampleRate*/, int bufferSize)
{
    if (qsr == nullptr || ! context.connected.load())
        return false;
    // An arrival whose reopening of the driver failed (it was still starting) leaves the object
    // closed: one more try here, rather than failing every open until the next arrival.
    if (qsr->getLastError() != 0 && qsr->openDevice (reinterpret_cast<void*> (1)) != 0)
        return false;
    const int index = indexOfBufferSize (bufferSize);
    if (index < 0 || SetLatencySamples (static_cast<Status_Latency> (index)) != 0)
        return false;
    if (SetInternalIrpNumber (Status_Internal_IrpNumber_2) != 0)
        return false;
    if (qsr->openPort (reinterpret_cast<void*> (1)) != 0 || qsr->preparePort() != 0)
        return false;

    // Read back what the driver runs with. A size it cannot report would leave the period length
    // unknown: the open fails rather than stream with a guessed one.
    Status_Latency latency {};
    if (GetLatencySamples (&latency) != 0 || latency < 0 || latency > 15)
        return false;
    const int frames = bufferSizeTable[latency];
    Status_Internal_IrpNumber irps {};
    const bool irpKnown = GetInternalIrpNumber (&irps) == 0 && irps >= 0 && irps <= 7;

    std::lock_guard guard (context.blockLock);
    qsr->setBufferSamples (frames);
    if (irpKnown)
        qsr->setNumBuffers (static_cast<int> (irps) + 2);
    qsr->setUserData (&context);
    qsr->setUserCallback (audioBlockFromDevice);
    const int samples = qsr->getBufferSamples();
    for (auto* set : { context.inputs, context.outputs })
        for (int c = 0; c < 2; ++c)
            set[c].assign (static_cast<size_t> (2 * samples), 0.0f);
    context.bufferSamples.store (samples);
    context.portOpen = true;
    return true;
}

bool PKAudioQSRStart (PKAudioQSRContext& context, AudioQSR* qsr)
{
    if (qsr == nullptr)
        return false;
    std::lock_guard guard (context.blockLock);
    // A start the object refused brings no period: streaming stays off, so nothing claims to run.
    if (qsr->start() != 0)
        return false;
    context.streaming.store (true, std::memory_order_release);
    return true;
}

bool PKAudioQSRSetSampleRate (PKAudioQSRContext& context, AudioQSR* qsr, int sampleRate)
{
    if (qsr == nullptr || ! context.connected.load())
        return false;
    if (sampleRate == context.sampleRate)
        return true;
    // The driver's answer alone is not enough: the object checks the rate it then runs at.
    if (qsr->canSampleRate (sampleRate) == 0 || qsr->setSampleRate (sampleRate) != 0)
        return false;
    context.sampleRate = sampleRate;
    return true;
}

void PKAudioQSRStop (PKAudioQSRContext& context, AudioQSR* qsr)
{
    if (qsr != nullptr)
        stopObject (context, qsr);
}

void PKAudioQSRClose (PKAudioQSRContext& context, AudioQSR* qsr)
{
    if (qsr == nullptr)
        return;
    if (context.streaming.load())
        stopObject (context, qsr);
    closeObjectPort (context, qsr);
}

void PKAudioQSRDestroy (PKAudioQSRContext& context, AudioQSR* qsr)
{
    if (qsr == nullptr)
        return;
    // The stop returns only after the streaming thread has left its last period, so nothing below
    // frees what a period still uses.
    stopObject (context, qsr);
    closeObjectPort (context, qsr);
    if (context.connected.load())
    {
        qsr->closeDevice();
        context.connected.store (false);
    }
    delete qsr;
    std::lock_guard guard (context.blockLock);
    for (auto* set : { context.inputs, context.outputs })
        for (int c = 0; c < 2; ++c)
            std::vector<float>().swap (set[c]);
    context.bufferSamples.store (0);
}

bool PKAudioQSRIsConnected (const PKAudioQSRContext& context) noexcept { return context.connected.load(); }

void PKAudioQSRSetConnected (PKAudioQSRContext& context, AudioQSR* qsr, bool connected)
{
    if (! context.connected.load() && connected && qsr != nullptr)
        qsr->openDevice (reinterpret_cast<void*> (1));
    context.connected.store (connected);
}

bool PKAudioQSRProbe (PKAudioQSRContext& context, AudioQSR* qsr)
{
    if (! context.connected.load() && qsr != nullptr && qsr->openDevice (reinterpret_cast<void*> (1)) == 0)
    {
        context.connected.store (true);
        SetSamplerate (Status_Samplerate_44100);
    }
    return context.connected.load();
}

int PKAudioQSRGetSampleRate (const PKAudioQSRContext& context) noexcept { return context.sampleRate; }

int PKAudioQSRGetBufferSamples (AudioQSR* qsr) { return qsr != nullptr ? qsr->getBufferSamples() : 0; }

void audioBlockFromDevice (void* user, void* channelBuffers, int half) noexcept
{
    auto* context = static_cast<PKAudioQSRContext*> (user);
    auto* const* buffers = static_cast<std::int32_t* const*> (channelBuffers);
    if (context == nullptr || buffers == nullptr)
        return;
    flushDenormalsOnThisThread();
    if (! context->streaming.load (std::memory_order_acquire))
    {
        // Left as they are, the buffers would play the raw input straight back.
        silence (buffers, context->bufferSamples.load (std::memory_order_relaxed));
        return;
    }
    context->periodsHeard.fetch_add (1, std::memory_order_relaxed);
    std::unique_lock guard (context->blockLock, std::try_to_lock);
    const int frames = context->bufferSamples.load (std::memory_order_relaxed);
    if (! guard.owns_lock() || buffers[0] == nullptr || buffers[1] == nullptr
        || context->inputs[0].size() < static_cast<size_t> (2 * frames))
    {
        // A start or stop is under way: this period goes out silent.
        silence (buffers, frames);
        return;
    }
    const int offset = (half & 1) * frames;
    float* in[2] = { context->inputs[0].data() + offset, context->inputs[1].data() + offset };
    float* out[2] = { context->outputs[0].data() + offset, context->outputs[1].data() + offset };
    for (int i = 0; i < frames; ++i)
    {
        in[0][i] = static_cast<float> (buffers[0][i]) * inputScale;
        in[1][i] = static_cast<float> (buffers[1][i]) * inputScale;
    }
    if (context->audioFunction != nullptr)
        context->audioFunction (in, out, frames, context->audioObject);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffers[c][i] = PKAudioQSRFloatToInt (out[c][i]);
}
