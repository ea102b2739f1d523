#pragma once

#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A group frame drawn as a translucent orange panel with rounded corners; its text is never drawn.
class CPKGroup : public juce::GroupComponent, public CPKTooltipCustomizer
{
public:
    CPKGroup (const juce::String& componentName = {}, const juce::String& text = {}) : juce::GroupComponent (componentName, text) {}

    void paint (juce::Graphics& g) override
    {
        // 10 and 13 come from a 13-pixel bold title font: the panel starts below where a title would sit.
        const int w = juce::jmax (getWidth() - 6, 0), h = juce::jmax (getHeight() - 13, 0);
        if (w == 0 || h == 0)
            return;
        g.setColour (juce::Colour (0xA0FEB325u));
        g.fillRoundedRectangle (3.0f, 10.0f, (float) w, (float) h, 10.0f);
    }
    juce::Component* getTooltipComponent() override { return this; }
};
