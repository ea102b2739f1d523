#pragma once

#include "common/panes/library/CPKLocalListViewBase.h"

// The list view of a folder: every item of every library below it, each master item once.
class CPKFolderView : public CPKLocalListViewBase
{
public:
    explicit CPKFolderView (CPKLibData* folderNode);
    ~CPKFolderView() override;

    CPKLibData* getLibraryNode() override { return folderNode; }
    juce::String getColumnSectionName() override { return "Folder"; }

    void itemAdded (CPKLibraryManager*, CPKLibData* library, CPKLibData* item) override;

    // The folder view paints each text cell's raw value beneath its label.
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;

protected:
    std::unique_ptr<CPKTableListBox> makeTable() override;
    CPKListData* buildWorkingList() override;
    CPKLibData* getSearchSource() override { return temporaryLibrary; }
    bool showsDisplayedList() override;

private:
    CPKLibData* folderNode;
    juce::Uuid folderId;
    CPKLibData* temporaryLibrary = nullptr;
};
