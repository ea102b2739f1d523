#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A key that an editor takes for a command, not for a letter to type: a printable key with Ctrl or
// Alt held (not both: AltGr types letters that way on some keyboards). The editor's own command
// keys (Ctrl+A, C, V, X, Z and Y, the caret keys) stay its own; any other goes on to the window,
// so that Ctrl+, reaches the preferences rather than typing a comma. True when `editor` used it.
inline bool editorUsesCommandKey (juce::TextEditor& editor, const juce::KeyPress& key, bool& isCommand)
{
    const auto mods = key.getModifiers();
    isCommand = ! editor.isReadOnly() && mods.isCtrlDown() != mods.isAltDown() && key.getTextCharacter() >= ' ';
    return isCommand && juce::TextEditorKeyMapper<juce::TextEditor>::invokeKeyFunction (editor, key);
}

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
    bool keyPressed (const juce::KeyPress& key) override
    {
        bool isCommand = false;
        if (editorUsesCommandKey (*this, key, isCommand))
            return true;
        return ! isCommand && juce::TextEditor::keyPressed (key);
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
