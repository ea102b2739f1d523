/*
 * Passes each setting on to the one part that owns it and runs the parts as a chain over a block
 * of audio. A block goes through DC cut, gain, pan and fade in a single buffer, and its peak is
 * then merged into an atomic per channel, which a reader takes and clears. Times arrive in seconds
 * but the fade counts in frames, so a new sample rate has to reach the fade as well as the DC
 * filter.
 */
#include "externals/Kelpie/library/transport/CDynamicControl.h"

#include "externals/Kelpie/library/transport/CDcCutFilter.h"
#include "externals/Kelpie/library/transport/CFadeControl.h"
#include "externals/Kelpie/library/transport/CGainControl.h"
#include "externals/Kelpie/library/transport/CPanControl.h"
#include "externals/Kelpie/library/transport/PeakLevel.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"

#include <algorithm>

// The count is clamped to 0..4, so 6 gives 4 and -1 gives 0. Pan limits itself further: with 4
// channels it acts on the first two alone.
CDynamicControl::CDynamicControl (int channelsArg)
    : channels (static_cast<uint16_t> (std::clamp (channelsArg, 0, static_cast<int> (maxChannels))))
{
    dcCut = std::make_unique<CDcCutFilter> (channels);
    gain = std::make_unique<CGainControl> (channels);
    pan = std::make_unique<CPanControl> (channels);
    fade = std::make_unique<CFadeControl> (channels);
    for (auto& p : peaks)
        p.store (noPeak, std::memory_order_relaxed);
}

// Defined here because the header only forward-declares the parts, and unique_ptr needs their full
// types to delete them.
CDynamicControl::~CDynamicControl() = default;

float CDynamicControl::setGainDb (float dB)
{
    return gain->setGainDb (dB);
}

float CDynamicControl::setPan (float p)
{
    return pan->setPan (p);
}

int CDynamicControl::setDcCut (unsigned on)
{
    return dcCut->setEnabled (on);
}

void CDynamicControl::setFade (int fadeInCurve, float fadeInSeconds, int fadeOutCurve, float fadeOutSeconds)
{
    // Each setter refits both fades from the values held so far, so the lengths match all four
    // arguments once the last call is done.
    fade->setFadeInCurve (fadeInCurve);
    fade->setFadeInTime (fadeInSeconds);
    fade->setFadeOutCurve (fadeOutCurve);
    fade->setFadeOutTime (fadeOutSeconds);
}

float CDynamicControl::getGainDb() const
{
    return gain->getGainDb();
}

float CDynamicControl::getPan() const
{
    return pan->getPan();
}

int CDynamicControl::isDcCut() const
{
    return dcCut->isEnabled();
}

// Null pointers are skipped. The times are the fitted ones, which can be shorter than those given
// to setFade.
void CDynamicControl::getFade (int* fadeInCurve, float* fadeInSeconds, int* fadeOutCurve, float* fadeOutSeconds) const
{
    if (fadeInCurve != nullptr)
        *fadeInCurve = fade->getFadeInCurve();
    if (fadeInSeconds != nullptr)
        *fadeInSeconds = static_cast<float> (fade->getFadeInTime());
    if (fadeOutCurve != nullptr)
        *fadeOutCurve = fade->getFadeOutCurve();
    if (fadeOutSeconds != nullptr)
        *fadeOutSeconds = static_cast<float> (fade->getFadeOutTime());
}

unsigned CDynamicControl::process (float** data, unsigned frames) noexcept
{
    // One mode switch for the whole chain rather than one per part.
    kelpie::CFloatModeGuard guard;
    dcCut->process (data, frames);
    gain->process (data, frames);
    pan->process (data, frames);
    fade->process (data, frames);
    // Metered after the fade, so the peaks describe the signal as it leaves the chain.
    for (unsigned c = 0; c < channels; ++c)
    {
        if (data[c] == nullptr)
            continue;
        kelpie::raisePeak (peaks[c], kelpie::peakAbs (data[c], frames));
    }
    return frames;
}

unsigned CDynamicControl::processCopy (float** input, float** output, unsigned frames) noexcept
{
    // The chain works in place, so the input is copied first and the output buffers are the ones
    // altered.
    kelpie::copyChannelSamples (input, output, frames, channels, 0, 0);
    return process (output, frames);
}

float CDynamicControl::getPeakAndReset (int channel) noexcept
{
    if (channel < 0 || channel >= channels)
        return noPeak;
    // Read and cleared in one atomic step: with a separate load and store, a peak raised between
    // the two would be lost.
    return peaks[channel].exchange (noPeak, std::memory_order_relaxed);
}

// Forgets signal history only; gain, pan, fade settings and the song position stay as they are.
void CDynamicControl::reset()
{
    dcCut->reset();
    for (auto& p : peaks)
        p.store (noPeak, std::memory_order_relaxed);
}

void CDynamicControl::setPositionSeconds (double s)
{
    fade->setPosition (s);
}

void CDynamicControl::setDurationSeconds (double s)
{
    fade->setDuration (s);
}

void CDynamicControl::setStartSeconds (double s)
{
    fade->setStartTime (s);
}

void CDynamicControl::setSampleRate (unsigned rate)
{
    if (rate == 0)
        return;
    dcCut->setSampleRate (rate);
    fade->setSampleRate (rate);
}

float CDynamicControl::getFadeInSeconds() const
{
    return static_cast<float> (fade->getFadeInTime());
}

float CDynamicControl::getFadeOutSeconds() const
{
    return static_cast<float> (fade->getFadeOutTime());
}

int64_t CDynamicControl::getFadeInFrames() const
{
    return fade->getFadeInFrames();
}

int64_t CDynamicControl::getFadeOutStartFrame() const
{
    return fade->getFadeOutStart();
}

bool CDynamicControl::isNeutral() const
{
    // The fade is not considered, so a control with a fade set can still count as neutral.
    return gain->getGainDb() == 0.0f && pan->getPan() == 0.0f && dcCut->isEnabled() == 0;
}
