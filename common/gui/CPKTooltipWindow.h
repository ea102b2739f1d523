#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's one hint window.
class CPKTooltipWindow : public juce::TooltipWindow
{
public:
    CPKTooltipWindow (juce::Component* parent, int delayMs) : juce::TooltipWindow (parent, delayMs) {}
};
