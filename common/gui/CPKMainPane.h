#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's content: the home of every pane of the program.
class CPKMainPane : public juce::Component
{
public:
    CPKMainPane();
    void paint (juce::Graphics& g) override;
};
