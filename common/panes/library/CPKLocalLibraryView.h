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
    void resized() override;
    void focusGained (FocusChangeType cause) override;

    int getDropLineY() const noexcept { return dropLineY; }

    // ---- removal and relocation [message]
    void deleteKeyPressed (int lastRowSelected) override;
    // True when the selected items may be removed: asked unless the user said not to ask again.
    bool confirmItemDeletion();
    // Removes the selected rows' items from the shown library, highest row first, and tells once.
    void deleteSelectedItems();
    // Offers to find a song's moved file; a chosen file that does not open leaves "Path" as it was.
    void relocateMissingSong (CPKLibData* song);
    // The file chooser's patterns for a moved song: the usual seven, then every other audio
    // extension the importer takes.
    static juce::String relocationPatterns();

    // The removal question: true for OK; `dontAskAgain` gives the toggle's state. Tests answer it.
    using DeletionQuestion = std::function<bool (const juce::String& title, const juce::String& message, bool& dontAskAgain)>;
    static DeletionQuestion& deletionQuestion();

protected:
    std::unique_ptr<CPKTableListBox> makeTable() override;
    CPKListData* buildWorkingList() override;
    CPKLibData* getSearchSource() override { return libraryNode; }
    bool showsDisplayedList() override;
    void afterSort() override;
    void refreshAvailabilityForReturn (int row) override;
    // A song whose file is not there is offered for search; one whose file is there but does not
    // open is said to be unreadable (or not to have opened in time), not missing.
    void songFailedToLoad (CPKLibData* song) override;
    void deleteChosenFromMenu() override;

private:
    int dropRowAt (int y);
    // Shows the row the view was made for, once the table is high enough to show a row.
    void revealItemOnce();

    CPKLibData* libraryNode;
    int dropLineY = -1;
    juce::Uuid itemToReveal;
};
