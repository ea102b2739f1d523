#pragma once

#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's drop-down list: a combo box with a hint and a font of its own, which the look
// and feel draws its text in.
class CPKComboBox : public juce::ComboBox, public CPKTooltipCustomizer
{
public:
    explicit CPKComboBox (const juce::String& componentName = {}) : juce::ComboBox (componentName) {}

    virtual void setEnabled (bool enabled)
    {
        juce::Component::setEnabled (enabled);
        setTooltipEnabled (enabled);
    }
    juce::String getTooltip() override { return juce::ComboBox::getTooltip(); }
    juce::Component* getTooltipComponent() override { return this; }

    juce::Font font;
};
