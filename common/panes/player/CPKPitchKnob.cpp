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
