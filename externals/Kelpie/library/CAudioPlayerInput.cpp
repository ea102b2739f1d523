/*
 * Derives times, percentages and seeks from the few values a concrete source supplies, and gives
 * silent default reads for formats it does not deliver. Seconds, percent and the split into hours,
 * minutes and seconds build on each other through virtual calls, so overriding getLengthSeconds
 * also changes the results based on it.
 */
#include "externals/Kelpie/library/CAudioPlayerInput.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <cmath>
#include <cstring>

namespace
{
// Seconds or percent to frames, truncated toward zero; out-of-range values saturate instead of
// overflowing the conversion.
int64_t truncToFrames (double v) noexcept
{
    // Only NaN differs from itself; it has no frame value and becomes 0.
    if (! (v == v))
        return 0;
    // The bound lies just below the int64_t maximum of about 9.22e18, since casting a double
    // beyond the range is undefined.
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t> (v);
}
} // namespace

uint32_t CAudioPlayerInput::getBitRate() const
{
    return getSampleRate() * getBitsPerSample() * getNumChannels();
}

int64_t CAudioPlayerInput::getRemainingFrames() const
{
    // A position past the end counts as nothing left, not as a negative number.
    const int64_t r = getLengthFrames() - getPositionFrames();
    return r > 0 ? r : 0;
}

double CAudioPlayerInput::getLengthSeconds() const
{
    const uint32_t rate = getSampleRate();
    return rate == 0 ? 0.0 : static_cast<double> (getLengthFrames()) / rate;
}

void CAudioPlayerInput::getLengthHms (int& hours, int& minutes, float& seconds) const
{
    kelpie::secondsToHms (getLengthSeconds(), hours, minutes, seconds);
}

double CAudioPlayerInput::getPositionPercent() const
{
    const double length = getLengthSeconds();
    return length > 0.0 ? getPositionSeconds() / length * 100.0 : 0.0;
}

double CAudioPlayerInput::getPositionSeconds() const
{
    const uint32_t rate = getSampleRate();
    return rate == 0 ? 0.0 : static_cast<double> (getPositionFrames()) / rate;
}

void CAudioPlayerInput::getPositionHms (int& hours, int& minutes, float& seconds) const
{
    kelpie::secondsToHms (getPositionSeconds(), hours, minutes, seconds);
}

double CAudioPlayerInput::setPositionPercent (double percent)
{
    // For 441000 frames, 25 percent seeks to frame 110250. The position is then read back, as
    // setPositionFrames may have clamped it.
    setPositionFrames (truncToFrames (static_cast<double> (getLengthFrames()) * percent * 0.01));
    return getPositionPercent();
}

double CAudioPlayerInput::setPositionSeconds (double seconds)
{
    setPositionFrames (truncToFrames (static_cast<double> (getSampleRate()) * seconds));
    return getPositionSeconds();
}

uint32_t CAudioPlayerInput::readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset)
{
    // Counts are in bits, so 4096 bits fill 512 bytes per channel. The byte 0x96 has four ones and
    // four zeros, which averages to silence; zero bytes would not.
    for (uint16_t c = 0; c < getNumChannels(); ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c] + bitOffset / 8, 0x96, bitCount / 8);
    return 0;
}

uint32_t CAudioPlayerInput::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    // Clears the requested block and answers 0, as none of its frames are real.
    kelpie::clearChannelSamples (channels, frames, getNumChannels(), offset);
    return 0;
}

uint32_t CAudioPlayerInput::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    kelpie::clearChannelSamples2 (channels, frames, getNumChannels(), offset);
    return 0;
}
