/*
 * Paints the area beside the tab bar itself, without calling the toolkit's own paint. setOutline
 * stores the colour and thickness that paint reads. Painting first clips the tab bar away, then
 * lays down a faint fill and three outlines, each one pixel further in than the last. With a
 * thickness of zero or less nothing is drawn.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tabbed container of the item information window: its content area is a softly shaded
// rounded panel with a three-step fading outline.
class CPKTabbedComponent : public juce::TabbedComponent
{
public:
    explicit CPKTabbedComponent (juce::TabbedButtonBar::Orientation o) : juce::TabbedComponent (o) {}

    virtual void setOutline (juce::Colour colour, int thickness)
    {
        outlineColour = colour;
        outlineThickness = thickness;
        // The base class keeps its own thickness, which insets the content component, so both
        // copies are set together.
        juce::TabbedComponent::setOutline (thickness);
    }

    void paint (juce::Graphics& g) override
    {
        int x = 0, y = 0, right = getWidth(), bottom = getHeight();
        const int depth = getTabBarDepth();
        switch (getOrientation())
        {
            case juce::TabbedButtonBar::TabsAtTop: y += depth; break;
            case juce::TabbedButtonBar::TabsAtBottom: bottom -= depth; break;
            case juce::TabbedButtonBar::TabsAtLeft: x += depth; break;
            case juce::TabbedButtonBar::TabsAtRight: right -= depth; break;
        }
        g.reduceClipRegion (x, y, right - x, bottom - y);
        if (outlineThickness <= 0)
            return;
        // The clip is already fixed, so this widens only the panel, by one pixel towards the bar.
        // With a 30-pixel bar on top, y drops to 29 and y0 becomes 37.
        switch (getOrientation())
        {
            case juce::TabbedButtonBar::TabsAtTop: --y; break;
            case juce::TabbedButtonBar::TabsAtBottom: ++bottom; break;
            case juce::TabbedButtonBar::TabsAtLeft: --x; break;
            case juce::TabbedButtonBar::TabsAtRight: ++right; break;
        }
        const float w = (float) (right - x);
        const float y0 = (float) y + 8.0f;
        const float h = (float) bottom - y0;
        const auto t = (float) outlineThickness;
        g.setColour (juce::Colours::black.withAlpha (0.08f));
        g.fillRoundedRectangle ((float) x, y0, w, h, 5.0f);
        g.setColour (outlineColour.withMultipliedAlpha (0.8f));
        g.drawRoundedRectangle ((float) x, y0, w, h, 6.0f, t);
        g.setColour (outlineColour.withAlpha (0.5f));
        g.drawRoundedRectangle ((float) x + 1.0f, y0 + 1.0f, w - 2.0f, h - 2.0f, 5.0f, t);
        g.setColour (outlineColour.withAlpha (0.25f));
        g.drawRoundedRectangle ((float) x + 2.0f, y0 + 2.0f, w - 4.0f, h - 4.0f, 4.0f, t);
    }

private:
    juce::Colour outlineColour { 0xFF808080u };
    int outlineThickness = 1;
};
