/*
 * Gives a knob its value limits, film strip picture and arrow keys, while the subclass supplies
 * the drag snapping and the step sizes. Dragged values go through snapWhileDragging; others are
 * only limited to lowerLimit and upperLimit, which also choose the picture.
 */
#include "common/panes/player/CPKTransportKnob.h"

CPKTransportKnob::CPKTransportKnob (const juce::String& componentName, juce::Image* filmStrip, int numFrames, double lower,
                                    double upper)
    : CPKKnob (componentName, filmStrip, numFrames), lowerLimit (lower), upperLimit (upper)
{
}

double CPKTransportKnob::snapAttempt (double attempted, juce::Slider::DragMode mode)
{
    // Only a drag can stick at a rest value: on the tempo knob a dragged 95 becomes 100, but a 95
    // set otherwise stays 95, and 170 becomes 150.
    if (mode != juce::Slider::notDragging)
        return snapWhileDragging (attempted);
    return juce::jlimit (lowerLimit, upperLimit, attempted);
}

int CPKTransportKnob::frameForValue (double value) const noexcept
{
    return frameFor (value, lowerLimit, upperLimit, frames);
}

void CPKTransportKnob::paint (juce::Graphics& g)
{
    // Leaving here for frames below 1 also guards the division below.
    if (strip == nullptr || frames < 1)
    {
        juce::Slider::paint (g);
        return;
    }
    const int w = strip->getWidth(), h = strip->getHeight() / frames;
    fillFocusBackground (g);
    g.setOpacity (1.0f);
    g.drawImage (*strip, offsetX, offsetY, w, h, 0, frameForValue (getValue()) * h, w, h);
    fillFocusHighlight (g);
}

bool CPKTransportKnob::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    // Down and left mirror the up and right steps: from 100 with a right step of 0.1, left gives
    // 99.9.
    const double v = getValue();
    double next = 0.0;
    if (key.isKeyCode (juce::KeyPress::upKey))
        next = juce::jmin (getMaximum(), upStep (v));
    else if (key.isKeyCode (juce::KeyPress::downKey))
        next = v - (upStep (v) - v);
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        next = juce::jmin (getMaximum(), rightStep (v));
    else if (key.isKeyCode (juce::KeyPress::leftKey))
        next = v - (rightStep (v) - v);
    else
        return false;
    // Asynchronous, so the owner hears of a key step on the message thread after this returns.
    juce::Slider::setValue (snapValue (next, juce::Slider::notDragging), juce::sendNotificationAsync);
    if (! isMouseOver (true))
        showTooltipNow (100);
    return true;
}
