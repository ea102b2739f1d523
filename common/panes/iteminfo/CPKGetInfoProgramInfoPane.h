#pragma once

#include "common/panes/iteminfo/CPKGetInfoFormPane.h"

// The form the guitar-program and Sieve-program information pages share: icon, title, author line,
// the program's name and the song tags it carries. The two pages differ in what they do with the
// edits (applyChanges).
class CPKGetInfoProgramInfoPane : public CPKGetInfoFormPane
{
public:
    ~CPKGetInfoProgramInfoPane() override;

    void resized() override;

    void showItem() override;
    // Writes the form into the item, then by the mode: Get Info commits the change (to the library
    // item, or to the engine's program), save as new stores the engine's program, upload sends it.
    void applyChanges() override;
    virtual void saveAsNewProgram() = 0;
    virtual void uploadItem() = 0;

    void textEditorTextChanged (juce::TextEditor&) override;

    juce::Label* getAuthorLabel() const noexcept;

protected:
    // plainSeparators: the guitar-program page draws its "/" with a plain label.
    CPKGetInfoProgramInfoPane (const juce::String& componentName, bool plainSeparators, CPKLibData* item, int isCurrentProgram,
                               int mode);

    // The engine's current program takes the descriptive attributes of the item.
    virtual void describeCurrentProgram() = 0;
    // Adds a program captured from the engine (of `type`) as a new library item with the user as its
    // author, where the selection says; null, and the program released, when the library refuses it.
    CPKLibData* addNewProgram (CPKLibData* captured, const juce::String& type);
    // Sends a copy of the library item's master with a new identity to the online service; the user
    // becomes the item's author, and it is stamped.
    void uploadLibraryItem();
    // Sends a copy of `program` under a fresh ID (its OriginalID kept unless dropped) with the user as
    // its author; the program is the caller's.
    static void uploadCopy (CPKLibData* program, bool dropOriginalId);
    // Makes the engine's current program list the selected library and asks the views to select it.
    void selectInLibrary (CPKLibData* list, const juce::Uuid& programId);

private:
    void setUpChildren();

    std::unique_ptr<CPKLabel> author;
};
