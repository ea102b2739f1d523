#pragma once

#include <array>
#include <memory>

// A two-channel ring that plays what was written into it at a tempo and pitch of its own: two
// interpolating read heads take turns through a fixed cross-fade window (granular two-head
// stretching). With tempo = pitch the heads move with the reference and the result is plain
// resampling; a different tempo makes the reference run ahead of or behind the heads, which replay
// grains of about 4096 frames at their own pitch.
//
// No lock: the owner serialises every call.
class CPKVariableRateRing
{
public:
    static constexpr int capacity = 262144;
    static constexpr int windowSize = 8192;
    static constexpr int fadeFrames = 512;
    static constexpr double minFactor = 0.5, maxFactor = 2.0;

    explicit CPKVariableRateRing (int channels);

    CPKVariableRateRing (const CPKVariableRateRing&) = delete;
    CPKVariableRateRing& operator= (const CPKVariableRateRing&) = delete;

    // Limits to 1 or 2 and allocates new zeroed buffers; returns the count.
    int setChannelCount (int channels);
    int getChannelCount() const noexcept { return numChannels; }

    // Copies `frames` frames in at the write index (free space is the caller's business: see
    // getWritableFrames). Returns `frames`, 0 for none, -1 at the first null channel pointer.
    int write (const float* const* channels, int frames);
    // Frames that can be written without reaching the 8192 frames kept behind the reference.
    int getWritableFrames() const noexcept;
    // Produces up to `frames` frames at the tempo and pitch; stops early when the queued audio runs
    // out and returns the frames completed.
    int read (float* const* out, int frames);
    // Forgets the queued audio; the output position and the loop range stay.
    void reset() noexcept;

    double setTempo (double value) noexcept;
    double setPitch (double value) noexcept;
    double getTempo() const noexcept { return tempo; }
    double getPitch() const noexcept { return pitch; }

    double getOutputPosition() const noexcept { return outputPosition; }
    void setOutputPosition (double frames) noexcept { outputPosition = frames; }
    void setLoopStart (double frames) noexcept { loopStart = frames; }
    void setLoopEnd (double frames) noexcept { loopEnd = frames; }
    double getFramesAvailable() const noexcept { return framesAvailable; }

private:
    float interpolate (const float* x, double p) const noexcept;
    void silenceBeyondWritten() noexcept;

    std::unique_ptr<float[]> buffers[2];
    int numChannels = 0;
    int writeIndex = 0;
    double tempo = 1.0, pitch = 1.0;
    std::array<double, windowSize> window {};
    int windowA = windowSize / 2, windowB = 0;
    double reference = 0.0, headA = 0.0, headB = 0.0;
    double framesAvailable = 0.0;
    double outputPosition = 0.0;
    double loopStart = 0.0, loopEnd = 0.0;
};
