#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A one-line editor that hides its selection highlight while it does not have the keyboard focus.
class CPKTextEditor : public juce::TextEditor
{
public:
    explicit CPKTextEditor (const juce::String& componentName = {}, juce::juce_wchar passwordCharacter = 0)
        : juce::TextEditor (componentName, passwordCharacter), rememberedHighlight (findColour (highlightColourId))
    {
    }

    void focusGained (FocusChangeType cause) override
    {
        juce::TextEditor::focusGained (cause);
        setColour (highlightColourId, rememberedHighlight);
        repaint();
    }
    void focusLost (FocusChangeType cause) override
    {
        juce::TextEditor::focusLost (cause);
        setColour (highlightColourId, juce::Colour (0x00000000u));
        repaint();
    }
    void colourChanged() override
    {
        juce::TextEditor::colourChanged();
        const auto current = findColour (highlightColourId);
        if (current != rememberedHighlight && current != juce::Colour (0x00000000u))
            rememberedHighlight = current;
    }

private:
    juce::Colour rememberedHighlight;
};
