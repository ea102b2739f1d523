#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The translucent band over the time bar's loop region. It never takes the mouse, so a click on
// it seeks as a click on the bar beneath does.
class CPKDisplayLoopAreaComponent : public juce::Component
{
public:
    static constexpr juce::uint32 bandColour = 0x540078FF;

    CPKDisplayLoopAreaComponent() : juce::Component ("PKDisplayLoopAreaComponent") { setSize (100, 8); }

    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bandColour)); }
    void resized() override {}
};
