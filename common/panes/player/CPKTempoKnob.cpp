#include "common/panes/player/CPKTempoKnob.h"

CPKTempoKnob::CPKTempoKnob (const juce::String& componentName, juce::Image* filmStrip, int numFrames)
    : CPKTransportKnob (componentName, filmStrip, numFrames, 50.0, 150.0)
{
}

double CPKTempoKnob::snapDrag (double r) noexcept
{
    if (r < 90.0)
        return r + 10.0;
    if (r > 110.0)
        return r - 10.0;
    return 100.0;
}
