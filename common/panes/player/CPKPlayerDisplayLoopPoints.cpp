#include "common/panes/player/CPKPlayerDisplayLoopPoints.h"

CPKPlayerDisplayLoopPoint::CPKPlayerDisplayLoopPoint (const juce::String& name, bool opens) : juce::Button (name), opening (opens)
{
    setSize (5, 10);
}

void CPKPlayerDisplayLoopPoint::paintButton (juce::Graphics& g, bool mouseOver, bool pressed)
{
    if (! mouseOver && ! pressed)
        return;
    const int w = getWidth(), h = getHeight(), x = w / 2;
    g.setColour (juce::Colour (bracketColour));
    g.fillRect (x, 0, 1, h);
    // The ticks point into the loop: right of the line at its start, left of it at its end.
    const int tick = opening ? x + 1 : x - 2;
    g.fillRect (tick, 0, 2, 1);
    g.fillRect (tick, h - 1, 2, 1);
}
