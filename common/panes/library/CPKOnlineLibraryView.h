#pragma once

#include "common/panes/library/CPKLibraryListViewBase.h"
#include "common/panes/library/CPKListCells.h"
#include "common/widgets/CPKTableListBox.h"

#include <functional>

// The bar under the online table: "Also search programs in your library". Its state is the
// preference the online search reads; a change runs the current search again.
class CPKOnlineLibraryViewStatusBar : public juce::Component, public juce::Button::Listener
{
public:
    CPKOnlineLibraryViewStatusBar();
    ~CPKOnlineLibraryViewStatusBar() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    juce::ToggleButton& getToggle() noexcept { return toggle; }

private:
    juce::ToggleButton toggle { "ListView_PlektraNET_AlsoSearchInHardDisk" };
};

// The online view's table: it takes no drops, neither rows nor files.
class CPKOnlineLibraryTableListBox : public CPKTableListBox
{
public:
    explicit CPKOnlineLibraryTableListBox (juce::TableListBoxModel* model) : CPKTableListBox ("CPKOnlineLibraryTableListBox", model) {}
    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
};

// The text cell of the online view; in the "Name" column of a program from the service it carries
// the DOWNLOAD button, which posts the row's item ID to the view.
class CPKOnlineListCellName : public CPKListCellName, public juce::Button::Listener
{
public:
    static constexpr int downloadMessage = 0x0D0A1D0A;

    explicit CPKOnlineListCellName (juce::MessageListener* target);
    ~CPKOnlineListCellName() override;

    // Pressed by the left button only: another button's press goes on to the row, as anywhere else
    // on it. It never takes the keyboard focus, so Return stays the table's.
    class DownloadButton : public juce::TextButton
    {
    public:
        DownloadButton();
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        bool passedOn = false;
    };

    void setDownloadVisible (bool visible);
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    juce::TextButton& getDownloadButton() noexcept { return download; }

private:
    juce::MessageListener* target;
    DownloadButton download;
};

// The view of the built-in online library: the service's answer to the current search text (its
// top hits without text), the user's matching programs first when the status bar allows it.
// Picking applies a program at once; DOWNLOAD copies a program from the service into the library.
//
// Threads: answers arrive on the search threads and are only copied and posted; the rows, the node's
// children and the table change on the message thread. An answer that is not for the newest request
// is dropped. The results reach the online node through the library manager, under its tree lock,
// and are never saved with the library.
class CPKOnlineLibraryView : public CPKLibraryListViewBase,
                             public juce::TableListBoxModel,
                             public juce::TableHeaderComponent::Listener,
                             public CPKTableListBoxListener
{
public:
    enum Messages
    {
        rebuildRowsMessage = 0x11223344,
        repaintViewMessage = 0x01233211,
        updateTableMessage = 0x44556677,
        updateCommandsMessage = 0x55667788,
        startSearchMessage = 0x03482793
    };

    CPKOnlineLibraryView (CPKLibData* node, const juce::String& searchText);
    ~CPKOnlineLibraryView() override;

    juce::TableListBox* getTableListBox() override { return tableListBox.get(); }
    CPKTableListBox* getTable() const noexcept { return tableListBox.get(); }
    CPKOnlineLibraryViewStatusBar* getStatusBar() const noexcept { return statusBar.get(); }
    CPKListData* getDisplayedList() override { return workingList; }
    CPKLibData* getLibraryNode() override { return libraryNode; }
    juce::String getColumnSectionName() override { return "OnlineLibrary"; }
    juce::String getEmptyListText() override;
    void updateCommandStates() override;
    void showInfoForSelection() override;

    void resized() override;
    void handleMessage (const juce::Message& message) override;

    // ---- notifications [any thread]: they only post
    void libraryIconChanged (CPKLibraryManager*, CPKLibData*) override;
    void itemAdded (CPKLibraryManager*, CPKLibData* library, CPKLibData*) override;
    void itemModified (CPKLibraryManager*, CPKLibData*) override;
    void libraryWillBeSaved (CPKLibraryManager*) override { saveHeaderLayout(); }
    void guitarProgramChanged (CPKEffectManager*) override { post (updateTableMessage); }
    void sieveProgramChanged (CPKEffectManager*) override { post (updateTableMessage); }
    void searchTextChanged (CPKSearchManager*, const juce::String&) override { post (startSearchMessage); }
    void searchResultsReady (CPKSearchManager*, juce::XmlElement* results, const juce::Uuid& id) override;

    // ---- table model [message]
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& e) override;
    void cellDoubleClicked (int row, int, const juce::MouseEvent&) override { pickRow (row); }
    void returnKeyPressed (int lastRowSelected) override;
    void selectedRowsChanged (int) override { storeSelectionMarks(); }
    void sortOrderChanged (int, bool) override { sortByHeaderColumn(); }
    juce::var getDragSourceDescription (const juce::SparseSet<int>&) override { return {}; }

    void tableColumnsChanged (juce::TableHeaderComponent*) override { saveHeaderLayout(); }
    void tableColumnsResized (juce::TableHeaderComponent*) override { saveHeaderLayout(); }
    void tableSortOrderChanged (juce::TableHeaderComponent*) override { saveHeaderLayout(); }
    void tableColumnDraggingChanged (juce::TableHeaderComponent*, int) override { saveHeaderLayout(); }
    void tableFocusGained (CPKTableListBox*) override;
    void tableFocusLost (CPKTableListBox*) override;

    // ---- search and rows [message]
    void startSearch();
    void takeSearchResults (const juce::XmlElement* results);
    void sortByHeaderColumn();
    bool isSearching() const noexcept { return searching; }

    // ---- row actions [message]
    void pickRow (int row);
    // Copies the row's program from the service into the library and "My Downloads".
    void downloadItem (const juce::Uuid& entryId);
    bool selectionContainsOnlineItem();
    std::unique_ptr<juce::PopupMenu> buildItemPopupMenu (const juce::SparseSet<int>& rows);

    // The duplicate question of a download: 1 create a copy, 2 overwrite, 3 cancel. Tests answer it.
    using DuplicateQuestion = std::function<int (const juce::String& title, const juce::String& message)>;
    static DuplicateQuestion& duplicateQuestion();

private:
    void createTableListBox();
    void replaceWorkingList (CPKListData* list);
    CPKLibData* entryWithId (const juce::Uuid& id);
    // Whether an ID is taken by any node of the tree outside the online library.
    bool idIsTaken (const juce::Uuid& id);
    // The first node with this ID outside the online library (items only when asked), in tree order.
    CPKLibData* findOutsideOnline (const juce::Uuid& id, bool itemsOnly);
    void explainMixedSelection();

    std::unique_ptr<CPKOnlineLibraryTableListBox> tableListBox;
    std::unique_ptr<CPKOnlineLibraryViewStatusBar> statusBar;
    juce::Font listFont;
    CPKLibData* libraryNode = nullptr;
    CPKListData* workingList = nullptr;
    bool closing = false; // written under viewLock: the search manager's thread reads it
    bool searching = true;
};
