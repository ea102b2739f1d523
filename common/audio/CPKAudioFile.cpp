/*
 * Supplies defaults for tag readers: an empty value for any name, and a length of frames over
 * rate, 0 without a positive rate.
 */
#include "common/audio/CPKAudioFile.h"

#include <cstdio>

juce::String CPKAudioFile::getValue (const juce::String&) const
{
    return {};
}

double CPKAudioFile::getLengthSeconds() const
{
    const double rate = getSampleRate();
    return rate > 0 ? static_cast<double> (getLengthFrames()) / rate : 0.0;
}

juce::String CPKAudioFile::getTimeText() const
{
    char text[64];
    std::snprintf (text, sizeof text, "%.9g", getLengthSeconds());
    return text;
}
