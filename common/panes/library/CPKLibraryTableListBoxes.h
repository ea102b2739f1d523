#pragma once

#include "common/widgets/CPKTableListBox.h"

class CPKLibData;

// The folder view's table: takes tree nodes dragged over it (the view ignores their drop) and no files.
class CPKFolderTableListBox : public CPKTableListBox
{
public:
    explicit CPKFolderTableListBox (juce::TableListBoxModel* model) : CPKTableListBox ("CPKFolderTableListBox", model) {}
    bool isInterestedInDragSource (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
};

// The library view's table: rows dragged within the library while it is shown in its own order,
// and files and folders to import, unless the library cannot be edited.
class CPKLocalLibraryTableListBox : public CPKTableListBox
{
public:
    CPKLocalLibraryTableListBox (juce::TableListBoxModel* model, CPKLibData* libraryNode)
        : CPKTableListBox ("CPKLocalLibraryTableListBox", model), libraryNode (libraryNode)
    {
    }
    bool isInterestedInDragSource (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray& paths) override;

    // The file test on its own (tests).
    static bool acceptsPaths (const juce::StringArray& paths);

private:
    bool isLibraryEditable() const;
    CPKLibData* libraryNode;
};
