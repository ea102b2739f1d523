/*
 * Turns fade times in seconds into frame lengths on the control side, and applies them block by
 * block on the audio side. Setters that affect the lengths store their value and call
 * updateLengths, which fits both fades into the song and publishes the results as atomics. The
 * process method reads those, advances the position by the block's frames and picks at most one
 * fade for the block.
 */
#include "externals/Kelpie/library/transport/CFadeControl.h"

#include "externals/Kelpie/library/util/CPcmKernels.h"

#include <algorithm>

namespace
{
// Seconds to frames, truncated; non-finite or negative values give 0 rather than undefined casts.
int64_t toFrames (double seconds, unsigned rate) noexcept
{
    const double f = seconds * rate;
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (! (f > 0.0))
        return 0;
    // Casting a double beyond the int64_t range is undefined, so large products are capped. Two
    // capped values can still be added without overflow.
    return f >= 9.0e18 ? INT64_MAX / 2 : static_cast<int64_t> (f);
}
} // namespace

// A curve below 1 turns the fade off by giving it length 0; the time asked for is kept for when a
// curve is chosen again.
void CFadeControl::setFadeInCurve (int curve)
{
    fadeInCurve.store (curve, std::memory_order_relaxed);
    updateLengths();
}

void CFadeControl::setFadeOutCurve (int curve)
{
    fadeOutCurve.store (curve, std::memory_order_relaxed);
    updateLengths();
}

double CFadeControl::setFadeInTime (double seconds)
{
    // The request is kept apart from the fitted time, so a fade shortened for a short song regains
    // its length when a longer duration is set.
    fadeInAsked = seconds;
    updateLengths();
    return getFadeInTime();
}

double CFadeControl::setFadeOutTime (double seconds)
{
    fadeOutAsked = seconds;
    updateLengths();
    return getFadeOutTime();
}

double CFadeControl::setDuration (double seconds)
{
    duration = seconds;
    updateLengths();
    return duration;
}

unsigned CFadeControl::setSampleRate (unsigned rate)
{
    const unsigned old = sampleRate.load (std::memory_order_relaxed);
    if (rate == 0 || rate == old)
        return old;
    // Position and start offset are held in frames and must be rescaled to mean the same time:
    // from 44100 to 88200 Hz, frame 44100 becomes 88200.
    const double scale = static_cast<double> (rate) / old;
    position.store (static_cast<int64_t> (static_cast<double> (position.load (std::memory_order_relaxed)) * scale),
                    std::memory_order_relaxed);
    startOffset.store (static_cast<uint32_t> (startOffset.load (std::memory_order_relaxed) * scale), std::memory_order_relaxed);
    // Stored before updateLengths, which reads the rate back.
    sampleRate.store (rate, std::memory_order_relaxed);
    updateLengths();
    return rate;
}

void CFadeControl::setStartTime (double seconds)
{
    startOffset.store (static_cast<uint32_t> (std::min<int64_t> (toFrames (seconds, getSampleRate()), UINT32_MAX)),
                       std::memory_order_relaxed);
}

void CFadeControl::setPosition (double seconds)
{
    position.store (toFrames (seconds, getSampleRate()), std::memory_order_relaxed);
}

int64_t CFadeControl::getFadeOutStart() const noexcept
{
    return total.load (std::memory_order_relaxed) - fadeOutLength.load (std::memory_order_relaxed);
}

void CFadeControl::updateLengths()
{
    const unsigned rate = getSampleRate();
    const int64_t all = toFrames (duration, rate);
    int64_t in = getFadeInCurve() >= 1 ? toFrames (fadeInAsked, rate) : 0;
    int64_t out = getFadeOutCurve() >= 1 ? toFrames (fadeOutAsked, rate) : 0;
    // Keep at least one second between the two fades.
    const int64_t room = all - rate;
    if (in + out > room)
    {
        // Half of the excess comes off each fade. At 44100 Hz, a 10 s song with two 6 s fades has
        // 529200 fade frames for a room of 396900; each loses 66150 and ends at 198450, or 4.5 s.
        const int64_t half = (in + out - room) / 2;
        in = std::max<int64_t> (in - half, 0);
        out = std::max<int64_t> (out - half, 0);
    }
    in = std::min<int64_t> (in, INT32_MAX);
    out = std::min<int64_t> (out, INT32_MAX);
    total.store (all, std::memory_order_relaxed);
    fadeInLength.store (static_cast<int> (in), std::memory_order_relaxed);
    fadeOutLength.store (static_cast<int> (out), std::memory_order_relaxed);
    fadeInTime.store (static_cast<double> (in) / rate, std::memory_order_relaxed);
    fadeOutTime.store (static_cast<double> (out) / rate, std::memory_order_relaxed);
}

unsigned CFadeControl::process (float** data, unsigned frames) noexcept
{
    // The position moves on even when no fade applies; fetch_add returns the block's first frame.
    const int64_t pos = position.fetch_add (frames, std::memory_order_relaxed);
    // Negative until the start offset has passed.
    const int64_t rel = pos - static_cast<int64_t> (startOffset.load (std::memory_order_relaxed));
    const int inLength = fadeInLength.load (std::memory_order_relaxed);
    const int outLength = fadeOutLength.load (std::memory_order_relaxed);
    const int64_t outStart = total.load (std::memory_order_relaxed) - outLength;
    // Curves count from 1 here because 0 means off, while the kernels take them from 0. The
    // fade-in has precedence if a block touches both.
    if (inLength > 0 && rel < inLength)
        kelpie::applyFadeIn (data, data, frames, channelCount, static_cast<uint32_t> (inLength), rel, getFadeInCurve() - 1);
    else if (outLength > 0 && rel + static_cast<int64_t> (frames) > outStart)
        kelpie::applyFadeOut (data, data, frames, channelCount, static_cast<uint32_t> (outLength), rel - outStart,
                              getFadeOutCurve() - 1);
    return frames;
}
