#include "common/panes/player/CPKPitchKnob.h"

#include <cmath>

CPKPitchKnob::CPKPitchKnob (const juce::String& componentName, juce::Image* filmStrip, int numFrames)
    : CPKTransportKnob (componentName, filmStrip, numFrames, -500.0, 500.0)
{
}

double CPKPitchKnob::snapDrag (double r) noexcept
{
    // Symmetrical, and continuous at every zone edge, so the mirror needs no care for which side
    // of an edge is inclusive.
    if (r < 0.0)
        return -snapDrag (-r);
    if (r < 30.0)
        return 0.0;
    // After the centre's half zone each semitone takes 100 units of following and 60 of holding;
    // past the fourth semitone the drag follows to the end of the range.
    const double u = r - 30.0;
    const double semitone = std::min (std::floor (u / 160.0), 4.0);
    const double within = u - 160.0 * semitone;
    return 100.0 * semitone + (semitone < 4.0 ? std::min (within, 100.0) : within);
}

double CPKPitchKnob::dragStart (double value) noexcept
{
    if (value < 0.0)
        return -dragStart (-value);
    // Semitone s holds over 160 s - 30 to 160 s + 30; between two held semitones the drag
    // follows 60 units further out for each semitone passed, and on past the fourth.
    const double semitone = std::min (std::floor (value / 100.0), 4.0);
    if (value == 100.0 * semitone)
        return 160.0 * semitone;
    return value + 30.0 + 60.0 * semitone;
}
