/*
 * Outside the flat zone the two mappings undo each other: dragStart turns 120 into 130, and
 * snapDrag turns 130 back into 120; raw 90 to 110 gives 100.
 */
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

double CPKTempoKnob::dragStart (double value) noexcept
{
    if (value < 100.0)
        return value - 10.0;
    if (value > 100.0)
        return value + 10.0;
    return 100.0;
}
