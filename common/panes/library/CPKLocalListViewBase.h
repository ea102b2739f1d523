#pragma once

#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKSearchWords.h"
#include "common/online/CPKSearchXmlTree.h"
#include "common/panes/library/CPKLibraryListViewBase.h"
#include "common/panes/library/CPKListCells.h"
#include "common/player/CPKAudioPlayerManagerListener.h"
#include "common/widgets/CPKTableListBox.h"

#include <atomic>
#include <functional>

class CPKAudioPlayerManager;

// What the folder view and the local library view share: the table of their working list (one
// reference entry per row), its cells, sorting, picking, drags out of it, the reactions to the
// managers and the deferred messages through which every reaction reaches the message thread.
//
// Threads: the library, search, player and effect notifications come on whatever thread made the
// change and only read IDs and post; a refresh asked for while one is still waiting is not posted
// again, so an import of many files costs one rebuild a turn of the message loop. The working list
// is replaced, sorted and read on the message thread only; `viewLock` guards the row list pointers
// and the search results handed over from a search thread, and no manager is called while it is held.
class CMBXResource;

class CPKLocalListViewBase : public CPKLibraryListViewBase,
                             public juce::TableListBoxModel,
                             public juce::TableHeaderComponent::Listener,
                             public juce::Label::Listener,
                             public CPKTableListBoxListener,
                             public CPKAudioPlayerManagerListener,
                             public CPKMainListButtonListener
{
public:
    enum Messages
    {
        rebuildRowsMessage = 0x11223344,
        takeSearchResultsMessage = 0x11223345,
        repaintViewMessage = 0x01233211,
        updateTableMessage = 0x44556677,
        updateCommandsMessage = 0x55667788,
        revealPlayingSongMessage = 0x66778899,
        startSearchMessage = 0x03482793,
        revealItemMessage = 1
    };

    ~CPKLocalListViewBase() override;

    juce::TableListBox* getTableListBox() override { return tableListBox.get(); }
    CPKTableListBox* getTable() const noexcept { return tableListBox.get(); }
    CPKListData* getDisplayedList() override { return workingList; }
    juce::String getEmptyListText() override;
    void updateCommandStates() override;
    void showInfoForSelection() override;
    void newListFromSelection() override;

    void resized() override;
    void handleMessage (const juce::Message& message) override;

    // ---- the managers' notifications [any thread]
    void libraryIconChanged (CPKLibraryManager*, CPKLibData*) override;
    void itemSelectionRequested (CPKLibraryManager*, const juce::Uuid& itemId) override;
    void libraryWillBeSaved (CPKLibraryManager*) override { saveHeaderLayout(); }
    void guitarProgramChanged (CPKEffectManager*) override { post (updateTableMessage); }
    void sieveProgramChanged (CPKEffectManager*) override { post (updateTableMessage); }
    void searchTextChanged (CPKSearchManager*, const juce::String& text) override;
    // The answer of a local search: `results` is the search's and valid during the call only.
    void searchResultsReady (CPKSearchManager*, juce::XmlElement* results, const juce::Uuid& searchId);
    void songUnloaded (CPKAudioPlayerManager*) override { post (revealPlayingSongMessage); }

    // ---- table model [message]
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& e) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& e) override;
    void returnKeyPressed (int lastRowSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    void tableColumnsChanged (juce::TableHeaderComponent*) override { saveHeaderLayout(); }
    void tableColumnsResized (juce::TableHeaderComponent*) override { saveHeaderLayout(); }
    void tableSortOrderChanged (juce::TableHeaderComponent*) override { saveHeaderLayout(); }
    void tableColumnDraggingChanged (juce::TableHeaderComponent*, int) override { saveHeaderLayout(); }
    void labelTextChanged (juce::Label*) override {}

    void tableFocusGained (CPKTableListBox*) override;
    void tableFocusLost (CPKTableListBox*) override;

    void listButtonClicked (CPKMainListButton* button, int row, int columnId, double time, int reserved) override;
    void setRowProgramToSong (int row, double time);

    void pickRow (int row);
    void sortByHeaderColumn();
    void revealPlayingSong();

    // The order of a sort: keys read once per entry, equal keys in the list's own order (order
    // index), the key by the column's attribute and value type ("Status", numbers, text).
    static void sortEntries (std::vector<CPKLibData*>& entries, const juce::String& attribute, const juce::String& valueType,
                             bool forwards);
    // What a local search looks through (CPKLibraryManager::copyForSearch): the source's element
    // with its item entries under their own IDs, only those matching `words` when given.
    static constexpr size_t searchCopySlice = CPKLibraryManager::searchSlice;
    static std::unique_ptr<juce::XmlElement> makeSearchCopy (CPKLibraryManager& manager, CPKLibData* source,
                                                             const std::function<bool()>& stop = {},
                                                             const CPKSearchWords* words = nullptr, bool entriesOnly = false);
    // The same copy, made on the search thread: the node stays alive until the source is let go.
    // With a text, the copy holds the entries that match its words only; with `entriesOnly` too,
    // each match is its entry's ID and place alone (the list view takes the items back from the tree
    // by their IDs; a view that shows the answer's own attributes needs the whole copy).
    static CPKSearchXmlTree::LibrarySource makeSearchSource (CPKLibraryManager& manager, CPKLibData* source,
                                                             const juce::String& text = {}, bool entriesOnly = false);
    // The row a drop at y (table coordinates) goes before.
    static int dropRow (int y, int scrollPixels, int headerHeight, int rowHeight, int numRows);

    // ---- the item popup menu and its actions [message]
    // The menu for the selected rows from the view's "ItemPopup" entries; never null, maybe empty.
    std::unique_ptr<juce::PopupMenu> buildItemPopupMenu (const juce::SparseSet<int>& selectedRows);
    // The text of an "ItemPopup" entry in the language of `strings`: the one that shows a song's
    // file has one text on every desktop here, the others their key's text (else their Name).
    static juce::String itemMenuText (const juce::XmlElement& entry, int id, const CMBXResource& strings);
    // Every entry's text of the library views' item menu, in the menu's order, whatever the
    // selection enables: what the owner's manual lists.
    static juce::StringArray itemMenuTexts (CMBXResource& strings);
    // Shows the item menu at the mouse and carries out the chosen entry.
    void showItemMenu (int clickedRow);
    // Carries out an entry of the item menu; `clickedRow` is the row the right click hit.
    void performItemMenuResult (int result, int clickedRow);
    // Opens the folder that holds the one selected song's file in the file manager.
    void revealSelectedSongFolder();
    // One upload window after the other for the selected programs the user may upload.
    void uploadSelectedPrograms();
    // The folder a song's file lies in, as "Path" (and for a rhythm pattern its folder) names it;
    // a missing File when the path is not absolute.
    static juce::File songFolderOf (const juce::XmlElement& song);
    // Runs a shown item menu and gives its result (0 when dismissed). Tests answer in its place.
    using ItemMenuRunner = std::function<int (juce::PopupMenu&)>;
    static ItemMenuRunner& itemMenuRunner();

    // What picking does with a song, for tests: true when the player took it.
    bool lastPickLoadedSong() const noexcept { return lastPickLoaded; }

protected:
    CPKLocalListViewBase();

    // Builds the table from the view's section of the column resource.
    void createTableListBox();
    virtual std::unique_ptr<CPKTableListBox> makeTable() = 0;
    // A new working list built from the shown node (the caller owns it), made without viewLock.
    virtual CPKListData* buildWorkingList() = 0;
    // The list a search looks through.
    virtual CPKLibData* getSearchSource() = 0;
    // The first rows, the header layout, the first sort and registration: the end of a view's construction.
    void finishConstruction();
    // The end of a view's life while its parts are still there.
    void beginDestruction();
    // The refresh a change of the shown rows asks for: a search again while a search text is
    // typed, the rows rebuilt otherwise; one of each waiting at most.
    void requestRefresh();
    void scrollToItem (const juce::Uuid& itemId);
    bool isSelectedNode();
    virtual bool showsDisplayedList() = 0;
    virtual void afterSort() {}
    virtual void songFailedToLoad (CPKLibData*) {}
    // The item menu's Delete: the folder view removes nothing.
    virtual void deleteChosenFromMenu() {}
    virtual void refreshAvailabilityForReturn (int) {}
    // Refreshes the item's "Invalid" mark; posts a table update when it changed.
    void refreshAvailability (CPKLibData* item);
    void replaceWorkingList (CPKListData* list);
    void releaseNode (CPKLibData* node);

    CPKAudioPlayerManager* playerManager;
    std::unique_ptr<CPKTableListBox> tableListBox;
    CPKListData* workingList = nullptr;
    CPKListData* pendingResults = nullptr;
    juce::Font listFont;
    // Once the managers hold the working list it is never reordered in place: a sort makes a new one.
    bool workingListShared = false;
    bool lastPickLoaded = false;
    std::atomic<bool> rebuildPending { false }, searchPending { false };
};
