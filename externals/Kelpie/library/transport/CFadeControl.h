#pragma once

#include <atomic>
#include <cstdint>

// Fade-in at the start and fade-out at the end of a song, placed by the song's duration, the block's
// position in it and a start offset (the conversion latency, so the fade follows what is heard). The
// placement is set on the control thread and read by the audio thread: every such field is atomic.
class CFadeControl
{
public:
    explicit CFadeControl (int channels) : channelCount (static_cast<uint16_t> (channels < 0 ? 0 : channels)) {}
    virtual ~CFadeControl() = default;

    void setFadeInCurve (int curve);
    void setFadeOutCurve (int curve);
    double setFadeInTime (double seconds);
    double setFadeOutTime (double seconds);
    double setDuration (double seconds);
    // A rate of 0 is refused; returns the rate in force.
    unsigned setSampleRate (unsigned rate);
    void setStartTime (double seconds);
    void setPosition (double seconds);

    unsigned getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    int getFadeInCurve() const noexcept { return fadeInCurve.load (std::memory_order_relaxed); }
    int getFadeOutCurve() const noexcept { return fadeOutCurve.load (std::memory_order_relaxed); }
    double getFadeInTime() const noexcept { return fadeInTime.load (std::memory_order_relaxed); }
    double getFadeOutTime() const noexcept { return fadeOutTime.load (std::memory_order_relaxed); }
    int64_t getFadeInFrames() const noexcept { return fadeInLength.load (std::memory_order_relaxed); }
    int64_t getFadeOutStart() const noexcept;
    int64_t getPositionFrames() const noexcept { return position.load (std::memory_order_relaxed); }
    uint32_t getStartOffset() const noexcept { return startOffset.load (std::memory_order_relaxed); }

    void updateLengths();
    unsigned process (float** data, unsigned frames) noexcept;

private:
    uint16_t channelCount;
    std::atomic<unsigned> sampleRate { 44100 };
    std::atomic<int64_t> position { 0 };
    double duration = 0.0;
    std::atomic<double> fadeInTime { 0.0 };
    std::atomic<double> fadeOutTime { 0.0 };
    double fadeInAsked = 0.0;
    double fadeOutAsked = 0.0;
    std::atomic<uint32_t> startOffset { 0 };
    std::atomic<int64_t> total { 0 };
    std::atomic<int> fadeInLength { 0 };
    std::atomic<int> fadeOutLength { 0 };
    std::atomic<int> fadeInCurve { 0 };
    std::atomic<int> fadeOutCurve { 0 };
};
