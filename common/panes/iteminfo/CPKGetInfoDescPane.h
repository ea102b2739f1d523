#pragma once

#include "common/panes/iteminfo/CPKItemInfoBase.h"

#include <memory>

// The description tab: the item's free-text "Description". A program being saved as new or
// uploaded without one is offered the description of the song loaded in the player.
class CPKGetInfoDescPane : public juce::Component, public CPKItemInfoBase, public juce::TextEditor::Listener
{
public:
    CPKGetInfoDescPane (CPKLibData* item, int isCurrentProgram, int mode);
    ~CPKGetInfoDescPane() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    void applyChanges() override;
    void showItem() override;
    void showDescription (juce::TextEditor* editor, const juce::String& attribute, bool offerSongValue);

    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    juce::TextEditor* getEditor() const noexcept { return editor.get(); }

private:
    // The toolkit's own look for the editor, not the program's.
    juce::LookAndFeel_V2 editorLook;
    std::unique_ptr<juce::TextEditor> editor;
};
