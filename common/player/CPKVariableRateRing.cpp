/*
 * Audio goes in at writeIndex, and read mixes two heads, each at its own place in one shared
 * window table. The heads step by pitch and the reference by tempo; a head whose window has run
 * out jumps back to the reference. framesAvailable is the distance from the reference to the write
 * index, so each output frame lowers it by tempo, not by one.
 */
#include "common/player/CPKVariableRateRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// One correction is enough, as a step is at most maxFactor, 2 frames.
double wrap (double p) noexcept
{
    constexpr double n = CPKVariableRateRing::capacity;
    if (p >= n)
        p -= n;
    else if (p < 0.0)
        p += n;
    return p;
}

// The remainder keeps the sign in C++, so n is added and taken again: -1 becomes 262143.
int wrapIndex (int64_t i) noexcept
{
    constexpr int64_t n = CPKVariableRateRing::capacity;
    return static_cast<int> (((i % n) + n) % n);
}
} // namespace

CPKVariableRateRing::CPKVariableRateRing (int channels)
{
    setChannelCount (channels);
    // A linear ramp up over the fade, flat, a ramp down from half the window on, then silence;
    // shaped by a raised sine so that two heads half a window apart sum to about one.
    const double halfPi = std::acos (-1.0) / 2.0;
    for (int k = 0; k < windowSize; ++k)
    {
        // Frame 256 gives x = 0.5; the head 4096 frames further on has x = 255/512, so the two
        // gains sum to just under one.
        double x = k <= fadeFrames ? k / double (fadeFrames)
                                   : (k < windowSize / 2 + fadeFrames ? (windowSize / 2 + fadeFrames - 1 - k) / double (fadeFrames) : 0.0);
        x = std::min (x, 1.0);
        window[static_cast<size_t> (k)] = 0.5 + 0.5 * std::sin ((2.0 * x - 1.0) * halfPi);
    }
}

int CPKVariableRateRing::setChannelCount (int channels)
{
    numChannels = std::clamp (channels, 1, 2);
    for (auto& b : buffers)
        b.reset();
    for (int c = 0; c < numChannels; ++c)
        buffers[c] = std::make_unique<float[]> (capacity); // zeroed
    return numChannels;
}

int CPKVariableRateRing::write (const float* const* channels, int frames)
{
    if (frames <= 0)
        return 0;
    // More than the ring holds: only the last `capacity` frames can stay, where they belong.
    const int skip = std::max (0, frames - capacity);
    const int n = frames - skip;
    const int start = wrapIndex (int64_t (writeIndex) + skip);
    for (int c = 0; c < numChannels; ++c)
    {
        if (channels == nullptr || channels[c] == nullptr)
            return -1;
        // The copy splits at the ring's end: 300 frames from index 262044 put 100 there and 200 at
        // index 0.
        const int first = std::min (n, capacity - start);
        std::memcpy (buffers[c].get() + start, channels[c] + skip, sizeof (float) * static_cast<size_t> (first));
        std::memcpy (buffers[c].get(), channels[c] + skip + first, sizeof (float) * static_cast<size_t> (n - first));
    }
    writeIndex = wrapIndex (int64_t (writeIndex) + frames);
    framesAvailable += frames;
    return frames;
}

int CPKVariableRateRing::getWritableFrames() const noexcept
{
    // At tempo 2 and pitch 0.5 a head falls 1.5 frames behind per output frame, about 6900 before
    // its gain reaches zero at frame 4607, so 8192 frames of history suffice.
    const int r = wrapIndex (static_cast<int64_t> (reference) - windowSize);
    return std::max (0, wrapIndex (int64_t (r) - 1 - writeIndex));
}

float CPKVariableRateRing::interpolate (const float* x, double p) const noexcept
{
    const int i = static_cast<int> (p);
    const double t = p - i;
    const double x0 = x[i], x1 = x[wrapIndex (i + 1)], x2 = x[wrapIndex (i + 2)];
    // A parabola through three neighbouring samples: t = 0 gives x0 and t = 1 gives x1, so
    // successive segments join.
    return static_cast<float> (x0 + t * (x1 - x0) + t * (t - 1.0) * ((x0 + x2) * 0.5 - x1));
}

void CPKVariableRateRing::silenceBeyondWritten() noexcept
{
    // A head that jumps to the reference near the end of the written audio reads silence past it,
    // not what an earlier lap left there.
    if (framesAvailable >= windowSize)
        return;
    const int64_t from = static_cast<int64_t> (reference + std::max (0.0, framesAvailable));
    const int64_t to = static_cast<int64_t> (reference) + windowSize;
    for (int c = 0; c < numChannels; ++c)
        for (int64_t i = from; i < to; ++i)
            buffers[c][static_cast<size_t> (wrapIndex (i))] = 0.0f;
}

int CPKVariableRateRing::read (float* const* out, int frames)
{
    for (int j = 0; j < frames; ++j)
    {
        const double gA = window[static_cast<size_t> (windowA)], gB = window[static_cast<size_t> (windowB)];
        for (int c = 0; c < numChannels; ++c)
            out[c][j] = static_cast<float> (interpolate (buffers[c].get(), headA) * gA + interpolate (buffers[c].get(), headB) * gB);
        headA = wrap (headA + pitch);
        headB = wrap (headB + pitch);
        reference = wrap (reference + tempo);
        framesAvailable -= tempo;
        // The frame in progress is not counted. The negative remainder stays, matching the
        // reference that has already moved, and the next write makes it up.
        if (framesAvailable < 0.0)
            return j;
        outputPosition += tempo;
        // With end 1000 and start 200, 1001.5 becomes 201.5; with both at 0 the position is
        // unchanged.
        if (outputPosition > loopEnd)
            outputPosition = (outputPosition - loopEnd) + loopStart;
        if (++windowA == windowSize)
        {
            // The gain is zero at the window's end and almost zero at entry 1, so the jump is not
            // heard.
            windowA = 1;
            headA = reference;
            silenceBeyondWritten();
        }
        if (++windowB == windowSize)
        {
            windowB = 1;
            headB = reference;
            silenceBeyondWritten();
        }
    }
    return frames;
}

void CPKVariableRateRing::reset() noexcept
{
    writeIndex = 0;
    reference = 0.0;
    framesAvailable = 0.0;
    // Half a window apart, one head starts fading out as the other fades in from the same
    // position, so output begins at about full level.
    windowA = windowSize / 2;
    windowB = 0;
    headA = headB = 0.0;
}

double CPKVariableRateRing::setTempo (double value) noexcept
{
    // Clamping lets NaN through, and it would then spread into the positions used as indices.
    tempo = std::isnan (value) ? 1.0 : std::clamp (value, minFactor, maxFactor);
    return tempo;
}

double CPKVariableRateRing::setPitch (double value) noexcept
{
    pitch = std::isnan (value) ? 1.0 : std::clamp (value, minFactor, maxFactor);
    return pitch;
}
