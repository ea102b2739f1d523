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
        if (isCommand)
        {
            holdEditedLabel (false);
            return false;
        }
        const bool used = juce::TextEditor::keyPressed (key);
        if (used)
            holdEditedLabel (true);
        return used;
    }

private:
    // A label edited in place in this field is modal while the edit lasts, so that a click
    // elsewhere in its window ends the edit. The toolkit raises a modal component's window over
    // any other window that comes to the front, and hands it back the focus: a window that a
    // command key brought up (the preferences, for Ctrl+,) went behind the label's window at once,
    // and whether the edit ended depended on which of the two windows' focus notices came first. So
    // a command key lets the hold go before it goes on, and the edit ends as on any loss of the
    // focus; the next key the field takes holds its window again.
    void holdEditedLabel (bool hold)
    {
        auto* label = dynamic_cast<juce::Label*> (getParentComponent());
        if (label == nullptr || label->getCurrentTextEditor() != this || label->isCurrentlyModal (false) == hold)
            return;
        if (hold)
            label->enterModalState (false);
        else
            label->exitModalState (0);
    }
};
