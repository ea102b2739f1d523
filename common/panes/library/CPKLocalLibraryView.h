#pragma once

#include "common/panes/library/CPKLocalListViewBase.h"

// The list view of a local library: its entries, which the user reorders by dragging rows while the
// table shows the library's own order, and into which dropped files are imported.
class CPKLocalLibraryView : public CPKLocalListViewBase
{
public:
    CPKLocalLibraryView (CPKLibData* libraryNode, const juce::Uuid& itemToReveal);
    ~CPKLocalLibraryView() override;

    CPKLibData* getLibraryNode() override { return libraryNode; }
    juce::String getColumnSectionName() override { return "LocalLibrary"; }

    void libraryContentsChanged (CPKLibraryManager*, CPKLibData* library) override;
    void itemAdded (CPKLibraryManager*, CPKLibData* library, CPKLibData*) override;
    void itemRemoved (CPKLibraryManager*, CPKLibData* library, CPKLibData*) override;
    void itemModified (CPKLibraryManager*, CPKLibData*) override;

    void tableFilesDropped (CPKTableListBox*, const juce::StringArray& files, int x, int y) override;
    void tableItemDragMove (CPKTableListBox*, const juce::String& description, juce::Component*, int x, int y) override;
    void tableItemDragExit (CPKTableListBox*, const juce::String&, juce::Component*) override;
    void tableItemDropped (CPKTableListBox*, const juce::String& description, juce::Component*, int x, int y) override;

    void paintOverChildren (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;

    int getDropLineY() const noexcept { return dropLineY; }

protected:
    std::unique_ptr<CPKTableListBox> makeTable() override;
    CPKListData* buildWorkingList() override;
    CPKLibData* getSearchSource() override { return libraryNode; }
    bool showsDisplayedList() override;
    void afterSort() override;
    void refreshAvailabilityForReturn (int row) override;

private:
    int dropRowAt (int y);

    CPKLibData* libraryNode;
    int dropLineY = -1;
    juce::Uuid itemToReveal;
};
