/*
 * Maps a drag onto pan values from 0 to 127 with a wide catch at the centre, and draws the
 * matching film-strip frame. A press sets a flag that the first drag event clears, so the
 * immediate tooltip starts with the second one.
 */
#include "common/panes/side/CPKPanKnob.h"

#include <cmath>

CPKPanKnob::CPKPanKnob (const juce::String& componentName, juce::Image* filmStrip, int numFrames)
    : CPKKnob (componentName, filmStrip, numFrames)
{
}

void CPKPanKnob::mouseDown (const juce::MouseEvent& e)
{
    if (! operable)
        return;
    justPressed = true;
    CPKKnob::mouseDown (e);
}

void CPKPanKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! operable)
        return;
    juce::Slider::mouseDrag (e);
    if (justPressed)
        justPressed = false;
    else
        setTooltipImmediate (true);
}

// While dragging, v is a position on the longer travel: 44 or less gives v + 20, 84 or more gives
// v - 20, so 44, 60 and 84 all give 64. Other changes are only clamped.
double CPKPanKnob::snapAttempt (double v, juce::Slider::DragMode mode)
{
    if (mode != juce::Slider::notDragging)
    {
        if (v <= 44.0)
            return v + 20.0;
        if (v < 84.0)
            return 64.0;
        return v - 20.0;
    }
    return juce::jlimit (0.0, 127.0, v);
}

int CPKPanKnob::panFrame (double value, int frames) noexcept
{
    // The formula divides by frames - 1: one frame (or none) has only frame 0 to show.
    if (frames <= 1 || std::isnan (value))
        return 0;
    const double v = juce::jlimit (0.0, 127.0, value);
    // With 31 frames, 127 gives 30.97 and so frame 30, while 64 gives 15.59 and frame 15.
    const double f = v / 127.0 * frames - 1.0 / (frames - 1);
    return juce::jlimit (0, frames - 1, (int) std::trunc (f));
}

void CPKPanKnob::paint (juce::Graphics& g)
{
    if (strip == nullptr || frames < 1)
    {
        juce::Slider::paint (g);
        return;
    }
    const int frame = panFrame (getValue(), frames);
    const int w = strip->getWidth(), h = strip->getHeight() / frames;
    fillFocusBackground (g);
    g.setOpacity (1.0f);
    g.drawImage (*strip, offsetX, offsetY, w, h, 0, frame * h, w, h);
    fillFocusHighlight (g);
}
