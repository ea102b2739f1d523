#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/library/CPKLibraryListener.h"
#include "common/online/CPKSearchManager.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CPKEffectManager;
class CPKItemData;
class CPKLibraryManager;
class CPKListCellName;
class CPKListData;

// The common base of the list views at the right of the library browser: registration with the
// library manager, the search manager and the effect engine, the row list's lock, the column
// resource, row access, the empty-list text, selection marks that let a selection survive the
// view's re-creation, the header layout kept on the shown node, and the list icons.
class CPKLibraryListViewBase : public juce::Component,
                               public juce::MessageListener,
                               public CPKLibraryListener,
                               public CPKEffectListener,
                               public CPKSearchListener
{
public:
    CPKLibraryListViewBase();
    ~CPKLibraryListViewBase() override;

    virtual void viewCreated() {}
    virtual juce::TableListBox* getTableListBox() = 0;
    virtual CPKListData* getDisplayedList() = 0;
    virtual CPKLibData* getLibraryNode() = 0;
    virtual juce::String getColumnSectionName() = 0;
    virtual juce::String getEmptyListText() = 0;
    virtual void updateCommandStates() = 0;
    virtual void showInfoForSelection() {}
    virtual void newListFromSelection() {}
    virtual CPKLibData* getRowItem (int row);
    virtual CPKItemData* getRowItemData (int row);
    virtual juce::XmlElement* getRowXml (int row);

    bool getColumnBoolAttribute (int columnId, const juce::String& name) const;
    juce::String getColumnStringAttribute (int columnId, const juce::String& name) const;

    juce::SparseSet<int> getSelectedRows();
    void clearSelection();
    bool selectionContainsType (const juce::StringArray& types);
    bool selectionContainsProgram();
    void storeSelectionMarks();
    void restoreSelectionFromMarks();
    // Whether the master item of this entry carries the selection mark.
    static bool isMarkedSelected (const CPKLibData* entry);

    void saveHeaderLayout();
    void restoreHeaderLayout();

    void paint (juce::Graphics& g) override;
    void paintTypeIcon (juce::Graphics& g, int row, int width, int height, bool rowIsSelected);
    void paintPlaceIcon (juce::Graphics& g, int row, int width, int height, bool rowIsSelected);

    // The square an icon is drawn into in a cell of this size.
    static juce::Rectangle<int> iconSquare (int width, int height);
    // The table's scroll position as a proportion of its scrollable range, and the way back.
    static double verticalPositionOf (const juce::TableListBox& table);
    static void setVerticalPosition (juce::TableListBox& table, double proportion);
    // The table scrolled so that the row shows whole, moving as little as it can, with a whole row
    // at the top: the first row seen never sits half under the header.
    static void revealRow (juce::TableListBox& table, int row);
    // The view's top for that: the current top when the row shows whole already, else the nearest
    // row boundary that shows it, within the scrollable range.
    static int revealedTop (int viewTop, int viewHeight, int rowTop, int rowHeight, int contentHeight);

    // Where a view's local search goes when set (tests stand in for the search thread with it);
    // unset, the search manager's own local search. The view hands over its copy of the list; a
    // search that does not start frees it here.
    using LocalSearchStarter = std::function<void (const juce::String& text, std::unique_ptr<juce::XmlElement> list,
                                                   const juce::Uuid& searchId)>;
    static LocalSearchStarter& localSearchStarter();

    // Commands 101 (new list from the selection) and 111 (Get Info) on the list view the GUI
    // manager knows as current; nothing when that is not a list view.
    static void performListViewCommand (int commandId);

    class CIconImageCache : public juce::DeletedAtShutdown
    {
    public:
        CIconImageCache();
        ~CIconImageCache() override;
        juce::Image images[5];
    };

    CMBXCriticalSection viewLock;

protected:
    // Loads the column resource and gives the table the columns of the view's section, with the
    // look every list table shares.
    void setUpTable (juce::TableListBox& table);
    // A row's background and its right separator: alternating greys, the selection brighter while
    // the table has the focus.
    static void paintListRowBackground (juce::Graphics& g, int row, int width, int height, bool selected, bool focused);

    // ---- the table model both kinds of view share [message]
    // The rows of the shown list.
    int countDisplayedRows();
    // The row background, focused while the view's table has the keyboard focus.
    void paintTableRowBackground (juce::Graphics& g, int row, int width, int height, bool selected);
    // The dark line at a cell's right edge, drawn over whatever the cell holds.
    static void paintCellSeparator (juce::Graphics& g, int width, int height);
    // The "Status" cell of a row, made or reused: the row's number and `status`, which an entry
    // marked "Invalid" overrides with 7. A row with no entry (the list shrank before the table
    // caught up) shows no number.
    juce::Component* refreshStatusCell (juce::Component* existing, CPKItemData* entry, int status, bool selected);
    // A text cell's label: justified by the column's value type, edited on click where the column
    // says so, the row's selection shown.
    void setUpCellLabel (CPKListCellName& cell, int row, int columnId, bool selected);
    void post (int code);

    // The "ItemPopup" entries of the view's section, in order, those with an ID of 1 or more and a
    // text: an entry whose command the window registered shows that command; any other is a plain
    // entry whose result is its ID, enabled as `enabledFor` says (and as its command, if it has one).
    std::unique_ptr<juce::PopupMenu> itemMenuFromResource (const std::function<juce::String (const juce::XmlElement&, int id)>& labelOf,
                                                           const std::function<bool (const juce::XmlElement&, int id)>& enabledFor);

    // The item information window for the shown list's selected rows (mode 0, Get Info). The window
    // is modal and a posted re-creation may delete the view meanwhile: the list and the entries are
    // held for the call, and nothing of the view is used after it.
    void showInfoForSelectedRows (CPKListData* list);

    // Removes the view from every manager's listeners. Views call it first in their destructors, so
    // that no thread calls into a view whose parts are already gone.
    void stopListening();

    std::unique_ptr<juce::XmlElement> columnsDocument;
    juce::XmlElement* columnsElement = nullptr;
    CPKLibraryManager* libraryManager;
    CPKSearchManager* searchManager;
    CPKEffectManager* effectManager;
    juce::Uuid searchId;

private:
    const juce::XmlElement* findColumn (int columnId) const;
    // The column elements by ID, read once: every painted cell asks for its column's attributes.
    std::map<int, const juce::XmlElement*> columnsById;
    bool listening = false;
    static CIconImageCache* iconCache;
};
