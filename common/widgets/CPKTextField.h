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

// A text field of the program, one line or many, that keeps the one key rule above: the toolkit's
// own editor types a comma for Ctrl+, and a letter for Alt with it, where X gives the key's text
// with the modifiers held. A key it does not use goes where it would go from its window.
class CPKTextField : public juce::TextEditor
{
public:
    explicit CPKTextField (const juce::String& componentName = {}, juce::juce_wchar passwordCharacter = 0)
        : juce::TextEditor (componentName, passwordCharacter)
    {
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        bool isCommand = false;
        if (editorUsesCommandKey (*this, key, isCommand))
            return true;
        return ! isCommand && juce::TextEditor::keyPressed (key);
    }
};
