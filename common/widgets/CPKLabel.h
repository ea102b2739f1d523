#pragma once

#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's label: a juce::Label with a hint, an optional hover highlight, an optional light
// copy of its text one pixel below and to the right, and the text drawing its subclasses share.
class CPKLabel : public juce::Label, public CPKTooltipCustomizer
{
public:
    CPKLabel (const juce::String& componentName = {}, const juce::String& text = {});

    // Every "##" becomes a line break.
    virtual void setText (const juce::String& text, bool broadcast);
    virtual void setEnabled (bool enabled);

    // Only the first "##" becomes a line break.
    void setHintText (const juce::String& hint);
    const juce::String& getHintText() const noexcept { return hintText; }
    void setTooltip (const juce::String& text) override;
    void setHoverHighlight (bool enabled, juce::Colour colour);
    void drawLabelContents (juce::Graphics& g);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    juce::Component* getTooltipComponent() override { return this; }

    bool textShadow = false;

protected:
    juce::TextEditor* createEditorComponent() override;
    // The label's look on an editor made for it: font, colours, no pop-up menu.
    void dressEditor (juce::TextEditor& editor);

    juce::String hintText;
    juce::Colour hoverColour { 0xFFFFFFFFu };
    bool hoverHighlight = false;
};
