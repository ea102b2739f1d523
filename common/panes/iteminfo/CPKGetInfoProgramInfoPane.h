#pragma once

#include "common/panes/iteminfo/CPKItemInfoBase.h"

#include <memory>

class CPKImageComponent;
class CPKLabel;
class CPKTextEditor;
class CPKToggleButton;

// The form the guitar-program and Sieve-program information pages share: icon, title, author line,
// the program's name and the song tags it carries. The two pages differ in what they do with the
// edits (applyChanges).
class CPKGetInfoProgramInfoPane : public juce::Component,
                                  public ItemDataDisplayBase,
                                  public juce::TextEditor::Listener,
                                  public juce::Button::Listener
{
public:
    ~CPKGetInfoProgramInfoPane() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    void showItem() override;
    // Writes the form into the item, then by the mode: Get Info commits the change (to the library
    // item, or to the engine's program), save as new stores the engine's program, upload sends it.
    void applyChanges() override;
    virtual void saveAsNewProgram() = 0;
    virtual void uploadItem() = 0;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override {}

    // The 14 editors in the order the set-up visits them (tests, the window's keyboard walk).
    std::vector<juce::TextEditor*> getEditors() const;
    juce::ToggleButton* getCompilationToggle() const noexcept;
    juce::Label* getTitleLabel() const noexcept;
    juce::Label* getAuthorLabel() const noexcept;
    CPKImageComponent* getIcon() const noexcept { return icon.get(); }

protected:
    // plainSeparators: the guitar-program page draws its "/" with a plain label.
    CPKGetInfoProgramInfoPane (const juce::String& componentName, bool plainSeparators, CPKLibData* item, int isCurrentProgram,
                               int mode);

    // The engine's current program takes the descriptive attributes of the item.
    virtual void describeCurrentProgram() = 0;
    // Adds a program captured from the engine (of `type`) as a new library item with the user as its
    // author, where the selection says; null, and the program released, when the library refuses it.
    CPKLibData* addNewProgram (CPKLibData* captured, const juce::String& type);
    // Sends a copy of the library item's master with a new identity to the online service; the item
    // keeps its author, or gets the user when it had none, and is stamped.
    void uploadLibraryItem();
    // Sends a copy of `program` under a fresh ID (its OriginalID kept); the program is the caller's.
    static void uploadCopy (CPKLibData* program, bool dropOriginalId, const juce::String& author);
    // The author a program is uploaded under: its own, else the user.
    juce::String uploadAuthor() const;
    // Makes the engine's current program list the selected library and asks the views to select it.
    void selectInLibrary (CPKLibData* list, const juce::Uuid& programId);

private:
    void setUpChildren();

    std::unique_ptr<CPKImageComponent> icon;
    std::unique_ptr<CPKLabel> title, author, nameCaption;
    std::unique_ptr<CPKTextEditor> nameEditor;
    std::unique_ptr<CPKLabel> songCaption;
    std::unique_ptr<CPKTextEditor> songEditor;
    std::unique_ptr<CPKLabel> yearCaption;
    std::unique_ptr<CPKTextEditor> yearEditor;
    std::unique_ptr<CPKLabel> artistCaption;
    std::unique_ptr<CPKTextEditor> artistEditor;
    std::unique_ptr<CPKLabel> trackCaption;
    std::unique_ptr<CPKTextEditor> trackEditor;
    std::unique_ptr<juce::Label> trackSeparator;
    std::unique_ptr<CPKTextEditor> totalTracksEditor;
    std::unique_ptr<CPKLabel> albumCaption;
    std::unique_ptr<CPKTextEditor> albumEditor;
    std::unique_ptr<CPKLabel> discCaption;
    std::unique_ptr<CPKTextEditor> discEditor;
    std::unique_ptr<juce::Label> discSeparator;
    std::unique_ptr<CPKTextEditor> totalDiscsEditor;
    std::unique_ptr<CPKLabel> guitaristCaption;
    std::unique_ptr<CPKTextEditor> guitaristEditor;
    std::unique_ptr<CPKLabel> bpmCaption;
    std::unique_ptr<CPKTextEditor> bpmEditor;
    std::unique_ptr<CPKLabel> composerCaption;
    std::unique_ptr<CPKTextEditor> composerEditor;
    std::unique_ptr<CPKLabel> commentCaption;
    std::unique_ptr<CPKTextEditor> commentEditor;
    std::unique_ptr<CPKLabel> genreCaption;
    std::unique_ptr<CPKTextEditor> genreEditor;
    std::unique_ptr<CPKToggleButton> compilationToggle;
};
