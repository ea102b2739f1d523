#pragma once

#include "device/usb/BusPacer.h"
#include "device/virtual/SoundPort.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore.h>
#include <string>
#include <vector>

// The computer's sound system (JACK or ALSA) as the virtual interface's analog side, and the
// bus's clock. The sound system's audio thread only exchanges two rings and posts a semaphore;
// the bus clock waits on that semaphore and runs the 1 ms frames the period carried, so the
// interface and the sound card share one clock and nothing drifts. The rest happens on the bus
// clock: holding each ring at its pre-fill (one sound-system period plus one interface packet),
// restoring it after an xrun, and converting between the interface's rate and the sound system's
// at a fixed ratio (libsamplerate) when they differ.
namespace plektra::device
{
class SoundSystemPort : public SoundPort, public usb::BusPacer
{
public:
    ~SoundSystemPort() override;

    // [any] The interface's rate (44100, 48000 or 96000); the converters for each are made up front.
    void configure (int sampleRate) override;
    void capture (std::int32_t* interleaved, int frames) override;     // [bus clock]
    void play (const std::int32_t* interleaved, int frames) override;  // [bus clock]
    int waitFrames (std::int64_t timeoutNs) override;                   // [bus clock]
    void setIdle (bool idle) override;                                  // [bus clock]
    int clockPriority() const override { return followerPriority; }

    bool isOpen() const { return opened; }
    const std::string& lastError() const { return error; }
    virtual std::string describe() const = 0;
    // [any] The sound system went away (server quit, card unplugged); why, once it has.
    bool isLost() const { return lost.load(); }
    virtual std::string lostReason() const { return "the sound system stopped"; }
    // [any] Where the sound system's thread for us runs, when we chose it (empty: we did not).
    virtual std::string threadPlacement() const { return {}; }
    // [message] Asks the sound system for its latency again (routing changes it).
    virtual void refreshLatency() {}

    int systemRate() const { return sysRate; }
    int systemPeriod() const { return sysPeriod; }
    int preFill() const { return prefill; }
    // In the interface's frames at its current rate: the sound system's own latency, the ring's
    // pre-fill and the converter's delay.
    int inputLatencyFrames() const;
    int outputLatencyFrames() const;

    struct Counters
    {
        std::uint64_t captureXruns = 0, playXruns = 0;   // the sound system's, and rings run dry or full
        std::uint64_t captureShortFrames = 0, playShortFrames = 0;
        std::uint64_t periods = 0;
        std::uint64_t skippedFrames = 0;   // bus frames dropped after a stall of over a second
        // The rings' fill at the bus's wake-ups while both directions stream (sound-system frames;
        // lowest above highest: none seen yet).
        int captureFillLowest = 0, captureFillHighest = -1, playFillLowest = 0, playFillHighest = -1;
        // The same fill averaged over each second: the lowest and highest of those averages. A
        // wake-up a period late moves the fill seen at it by a period but the average hardly, so
        // these tell whether the rings drift, the two above how far one wake-up strays.
        int captureDriftLowest = 0, captureDriftHighest = -1, playDriftLowest = 0, playDriftHighest = -1;
    };
    Counters counters() const;
    // Frames in each ring now (sound-system rate), for checks of the fill.
    int captureFill() const;
    int playFill() const;

    struct Ring;

protected:
    SoundSystemPort();
    // [message] Once the sound system's rate, period and latencies are known, before its audio
    // thread starts. Sets `opened`; false with `error` set when something cannot be made.
    bool prepare (int systemRate, int systemPeriod, int systemInputLatency, int systemOutputLatency);
    void setSystemLatency (int in, int out) { sysInLatency = in; sysOutLatency = out; }
    // [message, before the bus clock starts] The highest FIFO priority of the threads that follow
    // the sound system's periods (0: their own): under its real-time threads.
    void setFollowerPriority (int priority) { followerPriority = priority; }
    // [sound system's audio thread] One period: planar inputs and outputs (either may be null).
    // The bus clock is not woken yet: wakeClock() does that once the thread has handed the period
    // back to the sound system, so that the wake-up is never part of the server's cycle.
    void systemPeriodPlanar (const float* in0, const float* in1, float* out0, float* out1, int frames) noexcept;
    void wakeClock() noexcept;
    // [sound system's audio thread] Interleaved stereo (either may be null).
    void systemPeriodInterleaved (const float* in, float* out, int frames) noexcept;
    void noteSystemXrun (bool inCapture, bool inPlayback) noexcept;
    void markLost() noexcept;   // [any] the bus clock stops waiting for periods

    std::string error;
    bool opened = false;

private:
    bool pickConverter() noexcept;   // [bus clock] the converters of the interface's rate now
    // [bus clock] Holds each ring at its pre-fill; `frames`, the sound system's frames so far,
    // is read again with the rings' fill when a period came in meanwhile.
    void regulate (std::uint64_t& frames);
    void alignCapture (int target) noexcept;   // [bus clock] the capture ring to `target` frames now
    void padPlayback (int frames) noexcept;
    void countPeriod (int frames) noexcept;
    static long pullCapture (void* self, float** data);   // libsamplerate's input callback

    int sysRate = 0, sysPeriod = 0, prefill = 0, packet = 0;
    int followerPriority = 0;
    std::atomic<int> sysInLatency { 0 }, sysOutLatency { 0 };
    std::unique_ptr<Ring> fromSystem, toSystem;
    sem_t periodSignal;
    std::atomic<bool> lost { false };
    std::atomic<bool> clockIdle { false };   // the bus clock sleeps: the periods need not wake it
    std::atomic<std::uint64_t> systemFrames { 0 }, periodCount { 0 };
    std::atomic<std::uint64_t> captureXruns { 0 }, playXruns { 0 }, captureShort { 0 }, playShort { 0 }, skipped { 0 };
    std::atomic<bool> resyncIn { false }, resyncOut { false }, streamingIn { false }, streamingOut { false };
    std::atomic<int> dropOut { 0 };
    std::atomic<int> inLow { 1 << 30 }, inHigh { -1 }, outLow { 1 << 30 }, outHigh { -1 };
    std::atomic<int> inMeanLow { 1 << 30 }, inMeanHigh { -1 }, outMeanLow { 1 << 30 }, outMeanHigh { -1 };
    int steadyWakes = 0;
    std::int64_t inFillSum = 0, outFillSum = 0;   // over the steady wake-ups of the second so far
    int fillSums = 0;
    std::atomic<int> interfaceRate { 44100 };

    // Bus clock only.
    bool started = false;
    std::uint64_t busFrames = 0;
    std::uint64_t framesSeen = 0;   // the sound system's frames at the last wake-up
    bool capturedSince = false, playedSince = false;
    bool primedIn = false, primedOut = false;   // the stream started from the pre-fill
    int padIn = 0;
    int activeRate = 0;
    struct Converter;
    std::vector<std::unique_ptr<Converter>> converters;   // one per interface rate
    Converter* current = nullptr;
    std::vector<float> scratchIn, scratchOut, pullBuffer;
};
} // namespace plektra::device
