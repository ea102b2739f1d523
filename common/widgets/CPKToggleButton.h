#pragma once

#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's check box: its caption is drawn in its own font by the look and feel.
class CPKToggleButton : public juce::ToggleButton, public CPKTooltipCustomizer
{
public:
    explicit CPKToggleButton (const juce::String& text = {}) : juce::ToggleButton (text) {}

    virtual void setEnabled (bool enabled)
    {
        juce::Component::setEnabled (enabled);
        setTooltipEnabled (enabled);
    }
    virtual juce::Font getFont() const { return font; }
    void setFont (const juce::Font& f) { font = f; }
    juce::Component* getTooltipComponent() override { return this; }
    // Kept as given: unlike the other widgets' hints, "##" is not turned into a line break.
    void setHintText (const juce::String& hint) { hintText = hint; }
    const juce::String& getHintText() const noexcept { return hintText; }

private:
    juce::String hintText;
    juce::Font font { 14.0f };
};
