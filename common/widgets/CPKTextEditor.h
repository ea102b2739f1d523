#pragma once

#include "common/widgets/CPKTextField.h"

// A one-line editor that hides its selection highlight while it does not have the keyboard focus;
// it keeps the text fields' key rule.
class CPKTextEditor : public CPKTextField
{
public:
    explicit CPKTextEditor (const juce::String& componentName = {}, juce::juce_wchar passwordCharacter = 0)
        : CPKTextField (componentName, passwordCharacter), rememberedHighlight (findColour (highlightColourId))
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
