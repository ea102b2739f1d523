#pragma once

#include <atomic>
#include <mutex>
#include <vector>

class AudioQSR;

// The device-access layer between the device API library's `AudioQSR` and the program's audio
// device: one context per device object (the library's callbacks receive a pointer to it), and the
// plain functions that open, stream and close through it. Each period's 32-bit samples become
// floats here, and the two output channels go back as 32-bit integers with clipping.
struct PKAudioQSRContext
{
    using AudioFunction = void (*) (const float* const* inputs, float* const* outputs, int frames, void* object);
    using ValueFunction = void (*) (int value, void* object);

    std::atomic<bool> connected { false };
    std::atomic<bool> streaming { false };
    // [audio] Periods the interface delivered while streaming: a count that stands still tells the
    // device's thread that the stream went elsewhere (another program took it).
    std::atomic<std::uint64_t> periodsHeard { 0 };
    bool portOpen = false;   // PKAudioQSROpen succeeded and no close followed
    int sampleRate = 44100;

    AudioFunction audioFunction = nullptr;
    void* audioObject = nullptr;
    ValueFunction pedalFunction = nullptr;
    void* pedalObject = nullptr;
    ValueFunction footSwitchFunction = nullptr;
    void* footSwitchObject = nullptr;

    // Two halves of `bufferSamples` each, one array per channel.
    std::vector<float> inputs[2];
    std::vector<float> outputs[2];
    std::atomic<int> bufferSamples { 0 };

    // Held around every period and around the start and stop of the device-access object. The
    // period only ever tries it (a period that finds it taken goes out silent), so a thread that
    // holds it while it waits for the streaming thread to finish can never wait for a period that
    // waits for it.
    std::mutex blockLock;
};

// Scale factors of the conversions: 1 / 2147483392 rounded to single precision (bit pattern
// 0x30000001) for the input, 2147483392 (0x4EFFFFFE) for the output.
float PKAudioQSRInputScale() noexcept;
float PKAudioQSROutputScale() noexcept;
// [audio] One sample each way, exactly as a period converts them.
float PKAudioQSRIntToFloat (int sample) noexcept;
int PKAudioQSRFloatToInt (float sample) noexcept;

// [message] Creates the device-access object and opens the driver through it.
AudioQSR* PKAudioQSRCreate (PKAudioQSRContext& context);
void PKAudioQSRSetAudioCallback (PKAudioQSRContext& context, PKAudioQSRContext::AudioFunction f, void* object);
void PKAudioQSRSetPedalCallback (PKAudioQSRContext& context, PKAudioQSRContext::ValueFunction f, void* object);
void PKAudioQSRSetFootSwitchCallback (PKAudioQSRContext& context, PKAudioQSRContext::ValueFunction f, void* object);
// [message] Prepares streaming at bufferSize frames (the rate is the one set at creation); false when
// any step fails, including a driver that does not report a buffer size of the table afterwards.
bool PKAudioQSROpen (PKAudioQSRContext& context, AudioQSR* qsr, int sampleRate, int bufferSize);
// [message] Starts streaming; false (and nothing streams) when the object refused the start.
bool PKAudioQSRStart (PKAudioQSRContext& context, AudioQSR* qsr);
// [message] Makes `sampleRate` the rate of the next open; false when the interface refused it (the
// rate stays as it was).
bool PKAudioQSRSetSampleRate (PKAudioQSRContext& context, AudioQSR* qsr, int sampleRate);
// Returns when no period runs any more: the object's stop waits for its streaming thread.
void PKAudioQSRStop (PKAudioQSRContext& context, AudioQSR* qsr);
void PKAudioQSRClose (PKAudioQSRContext& context, AudioQSR* qsr);
void PKAudioQSRDestroy (PKAudioQSRContext& context, AudioQSR* qsr);
bool PKAudioQSRIsConnected (const PKAudioQSRContext& context) noexcept;
// A change to connected reopens the device-access object; to disconnected only clears the flag.
void PKAudioQSRSetConnected (PKAudioQSRContext& context, AudioQSR* qsr, bool connected);
// When not connected, tries to open the device-access object once more and marks the context
// connected when that works; true when connected afterwards. Closes the gap between the creation
// and the start of the arrival watch, in which an arrival would go unnoticed.
bool PKAudioQSRProbe (PKAudioQSRContext& context, AudioQSR* qsr);
int PKAudioQSRGetSampleRate (const PKAudioQSRContext& context) noexcept;
int PKAudioQSRGetBufferSamples (AudioQSR* qsr);

// [audio] The period function registered with the device-access object.
void audioBlockFromDevice (void* context, void* channelBuffers, int half) noexcept;
