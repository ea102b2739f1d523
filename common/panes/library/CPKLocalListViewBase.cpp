/*
 * Keeps a table of library entries in step with the library, the search and the player, and acts
 * on the rows the user picks. Notifications end in posted messages, and handleMessage then builds
 * a new working list or takes over search results. Either way the list goes through
 * sortByHeaderColumn, which orders it, refreshes the table and hands it to the library, player and
 * effect managers. From then on that list counts as shared, and a later sort by a column works on
 * a copy. Pointers that cross threads are swapped under viewLock, while releases and calls into
 * managers happen outside it.
 */
#include "common/panes/library/CPKLocalListViewBase.h"

#include "common/app/CPKLocalization.h"
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSieveData.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/panes/library/CPKLibraryDragText.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
juce::String text (const char* key)
{
    // Without a resource instance the text is empty, so callers need no null check of their own.
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

bool isGuitarProgram (const juce::String& type) { return type == "Effect" || type == "EffectEx"; }
bool isSieveProgram (const juce::String& type) { return type == "Sieve" || type == "Sieve_200"; }

void setCommand (int id, bool enabled)
{
    if (auto* commands = CPKCommandManager::instance())
        commands->setCommandEnabled (id, enabled);
}

// The hold call gives an object or null, and only its ID leaves this function. No program gives
// the null ID.
juce::Uuid currentGuitarProgramId (CPKEffectManager* effects)
{
    // The empty braces run juce::Uuid's default constructor, which makes a fresh random ID and not
    // the null one. Without an effect manager the result therefore matches no row.
    if (effects == nullptr)
        return {};
    auto program = effects->holdCurrentGuitarProgram();
    return program != nullptr ? program->id : juce::Uuid::null();
}

juce::Uuid currentSieveProgramId (CPKEffectManager* effects)
{
    // As for the guitar program: a missing manager yields a new random ID, a missing program the
    // null ID.
    if (effects == nullptr)
        return {};
    auto program = effects->holdCurrentSieveProgram();
    return program != nullptr ? program->id : juce::Uuid::null();
}
} // namespace

CPKLocalListViewBase::CPKLocalListViewBase() : playerManager (CPKAudioPlayerManager::instance())
{
    auto* fonts = CPKFontManager::instance();
    listFont = fonts != nullptr ? fonts->getFont (13) : juce::Font (12.5f);
}

CPKLocalListViewBase::~CPKLocalListViewBase()
{
    // Views call beginDestruction first; this covers one that never finished construction.
    stopListening();
    if (playerManager != nullptr)
        playerManager->removeListener (this);
    // The table goes before the lists, because its rows are drawn from them through this object as
    // its model.
    tableListBox.reset();
    releaseNode (pendingResults);
    releaseNode (workingList);
}

// Gives back one reference and accepts null. The library manager does the release when there is
// one; otherwise the node drops its own reference. Call it without viewLock, as it may enter the
// manager.
void CPKLocalListViewBase::releaseNode (CPKLibData* node)
{
    if (node == nullptr)
        return;
    if (libraryManager != nullptr)
        libraryManager->releaseItem (node);
    else
        node->release();
}

void CPKLocalListViewBase::createTableListBox()
{
    tableListBox = makeTable();
    setUpTable (*tableListBox);
}

// Has to run once the derived class is in place, not from this base constructor: buildWorkingList
// and makeTable are pure virtual here. The header layout is restored before the first sort, so
// that the sort already uses the restored column and direction.
void CPKLocalListViewBase::finishConstruction()
{
    workingList = buildWorkingList();
    if (libraryManager != nullptr)
        libraryManager->setDisplayedLibrary (workingList);
    createTableListBox();
    restoreHeaderLayout();
    sortByHeaderColumn();
    addAndMakeVisible (*tableListBox);
    tableListBox->getHeader().addListener (this);
    if (playerManager != nullptr)
        playerManager->addListener (this);
    tableListBox->addListener (this);
    updateCommandStates();
}

// Detaches the view from what could still call it and saves the header layout while the table
// exists. The table itself and the lists stay until the destructor.
void CPKLocalListViewBase::beginDestruction()
{
    stopListening();
    if (playerManager != nullptr)
        playerManager->removeListener (this);
    saveHeaderLayout();
    if (tableListBox != nullptr)
    {
        tableListBox->removeListener (this);
        tableListBox->getHeader().removeListener (this);
    }
}

void CPKLocalListViewBase::resized()
{
    if (tableListBox != nullptr)
        tableListBox->setBounds (0, 0, getWidth(), getHeight());
}

//==================================================================================================
bool CPKLocalListViewBase::isSelectedNode()
{
    auto* node = getLibraryNode();
    return libraryManager != nullptr && node != nullptr && libraryManager->getSelectedLibraryId() == node->id;
}

// exchange returns the flag's former value, so only the caller that turns it from false to true
// posts. Three changes before the message is handled give true, true, true in the flag but one
// message in the queue. Searches and rebuilds have separate flags, so one of each can wait
// together.
void CPKLocalListViewBase::requestRefresh()
{
    const bool searching = searchManager != nullptr && searchManager->getSearchText().isNotEmpty();
    if (searching)
    {
        if (! searchPending.exchange (true))
            post (startSearchMessage);
    }
    else if (! rebuildPending.exchange (true))
        post (rebuildRowsMessage);
}

// The commands are updated whichever node changed, but the rows are refreshed only while this
// view's node is the selected one.
void CPKLocalListViewBase::libraryIconChanged (CPKLibraryManager*, CPKLibData*)
{
    post (updateCommandsMessage);
    if (isSelectedNode())
        requestRefresh();
}

void CPKLocalListViewBase::itemSelectionRequested (CPKLibraryManager*, const juce::Uuid& itemId)
{
    // The table is touched on the message thread only, whoever asks.
    postMessage (new CPKUuidMessage (revealItemMessage, itemId));
}

void CPKLocalListViewBase::searchTextChanged (CPKSearchManager*, const juce::String& t)
{
    if (! isSelectedNode())
        return;
    if (t.isNotEmpty())
    {
        if (! searchPending.exchange (true))
            post (startSearchMessage);
        return;
    }
    {
        // Clearing the ID makes searchResultsReady drop the answer of a search still running;
        // otherwise late matches could replace the full rows after the text was emptied.
        CMBXScopedLock guard (viewLock);
        searchId = juce::Uuid::null();
    }
    if (! rebuildPending.exchange (true))
        post (rebuildRowsMessage);
}

// Turns the answer into a list and parks it in pendingResults for the message thread. It doesn't
// touch workingList or the table, so it can run on the search's thread. The XML is read before
// returning, as it is not valid afterwards.
void CPKLocalListViewBase::searchResultsReady (CPKSearchManager*, juce::XmlElement* results, const juce::Uuid& id)
{
    {
        CMBXScopedLock guard (viewLock);
        // Only the answer to the latest search counts. If search A is followed by search B,
        // searchId holds B and A's answer ends here. The null ID means that no search is wanted.
        if (id != searchId || id.isNull())
            return;
    }
    if (results == nullptr || libraryManager == nullptr)
        return;
    // The attribute is set before the list is created from the XML, so that the creation can see
    // it. Only views whose column section is "LocalLibrary" add it.
    if (auto* node = getLibraryNode(); node != nullptr && getColumnSectionName() == "LocalLibrary")
        results->setAttribute ("OriginalID", node->id.toString());
    auto* list = dynamic_cast<CPKListData*> (libraryManager->createLibraryFromXml (*results));
    CPKListData* old = nullptr;
    {
        CMBXScopedLock guard (viewLock);
        // An earlier answer that the message thread has not taken yet is replaced here and
        // released below. Its message is still queued; whichever message comes second finds
        // pendingResults null and keeps the rows.
        old = pendingResults;
        pendingResults = list;
    }
    releaseNode (old);
    post (takeSearchResultsMessage);
}

// Takes over the caller's reference to the list and gives up the view's reference to the old one.
// The new list starts as not shared, so the next sort may reorder it in place. Passing the list
// already shown releases nothing but still clears the shared flag.
void CPKLocalListViewBase::replaceWorkingList (CPKListData* list)
{
    CPKListData* old = nullptr;
    {
        CMBXScopedLock guard (viewLock);
        old = workingList;
        workingList = list;
        workingListShared = false;
    }
    if (old != list)
        releaseNode (old);
}

void CPKLocalListViewBase::handleMessage (const juce::Message& message)
{
    // Messages that carry an ID are told apart by their class and end here; the others are told
    // apart by their number in the switch.
    if (auto* u = dynamic_cast<const CPKUuidMessage*> (&message))
    {
        if (u->intParameter1 == revealItemMessage)
            scrollToItem (u->getUuid());
        return;
    }
    switch (CPKPostedMessage::idOf (message))
    {
        case rebuildRowsMessage:
            // The flag is cleared before the rows are built. A change that arrives during the
            // build then posts another rebuild; cleared afterwards, that change would be lost.
            rebuildPending = false;
            replaceWorkingList (buildWorkingList());
            sortByHeaderColumn();
            break;
        case takeSearchResultsMessage:
        {
            CPKListData* taken = nullptr;
            {
                // Taking the pointer and setting it to null in one locked step passes the
                // reference to this thread, so that a new answer cannot release the list while it
                // is being put in place.
                CMBXScopedLock guard (viewLock);
                taken = pendingResults;
                pendingResults = nullptr;
            }
            if (taken != nullptr)
                replaceWorkingList (taken);
            sortByHeaderColumn();
            if (workingList != nullptr)
                post (repaintViewMessage);
            break;
        }
        case repaintViewMessage: repaint(); break;
        case updateTableMessage:
            if (tableListBox != nullptr)
            {
                tableListBox->updateContent();
                tableListBox->repaint();
            }
            break;
        case updateCommandsMessage: updateCommandStates(); break;
        case revealPlayingSongMessage: revealPlayingSong(); break;
        case startSearchMessage:
        {
            // Cleared before the text is read, for the same reason as in the rebuild: text typed
            // from here on asks for a search of its own.
            searchPending = false;
            if (libraryManager == nullptr || searchManager == nullptr)
                break;
            const auto t = searchManager->getSearchText();
            // The answer comes back as a list of the tree's own items (searchResultsReady): the
            // matches' IDs are all it needs.
            auto source = makeSearchSource (*libraryManager, getSearchSource(), t, true);
            if (! source)
                break;
            auto* guids = CPKGuidManager::instance();
            // Without the ID manager, juce::Uuid() still gives a random ID. It must not be null,
            // since searchResultsReady refuses null IDs.
            const auto id = guids != nullptr ? guids->createGuid() : juce::Uuid();
            {
                // The ID is stored before the search starts, because an answer can come back on
                // another thread at once and is compared with it.
                CMBXScopedLock guard (viewLock);
                searchId = id;
            }
            // The copy is made on the search thread; a search that does not start lets the node go.
            if (auto& starter = localSearchStarter())
            {
                // The starter gets the finished copy, made right here with an empty stop function,
                // whereas searchLocal gets the function that makes it. Text of blanks only starts
                // nothing here.
                if (t.trim().isNotEmpty())
                    starter (t, source ({}), id);
            }
            else
                // The source made with the text holds its matches only.
                searchManager->searchLocal (t, std::move (source), id, t.trim().isNotEmpty());
            break;
        }
        default: break;
    }
}

std::unique_ptr<juce::XmlElement> CPKLocalListViewBase::makeSearchCopy (CPKLibraryManager& manager, CPKLibData* source,
                                                                       const std::function<bool()>& stop,
                                                                       const CPKSearchWords* words, bool entriesOnly)
{
    return manager.copyForSearch (source, words, stop, entriesOnly);
}

// Returns a function that makes the copy when called, or an empty one for a null source. The
// function captures the manager as a plain pointer, so the manager must outlive it and its copies.
CPKSearchXmlTree::LibrarySource CPKLocalListViewBase::makeSearchSource (CPKLibraryManager& manager, CPKLibData* source,
                                                                        const juce::String& text, bool entriesOnly)
{
    if (source == nullptr)
        return {};
    // The reference taken here belongs to the shared pointer below, whose deleter gives it back
    // through the manager. Copies of the returned function share it, and the node is released when
    // the last one goes.
    source->retain();
    auto* m = &manager;
    std::shared_ptr<CPKLibData> held (source, [m] (CPKLibData* node) { m->releaseItem (node); });
    // Text of blanks only counts as no text: the copy is made without words and entriesOnly plays
    // no part.
    if (text.trim().isEmpty())
        return [m, held] (const std::function<bool()>& stop) { return makeSearchCopy (*m, held.get(), stop); };
    // The words are folded once, here; the items are matched where they are, on the search thread.
    auto words = std::make_shared<const CPKSearchWords> (text);
    return [m, held, words, entriesOnly] (const std::function<bool()>& stop) {
        return makeSearchCopy (*m, held.get(), stop, words.get(), entriesOnly);
    };
}

// Looks for the first row with this ID. If the same item is listed twice, the upper row is
// revealed; an ID that is not in the list changes nothing.
void CPKLocalListViewBase::scrollToItem (const juce::Uuid& itemId)
{
    if (tableListBox == nullptr || workingList == nullptr)
        return;
    for (size_t row = 0; row < workingList->children.size(); ++row)
        if (workingList->children[row]->id == itemId)
        {
            revealRow (*tableListBox, (int) row);
            return;
        }
}

//==================================================================================================
void CPKLocalListViewBase::sortEntries (std::vector<CPKLibData*>& entries, const juce::String& attribute,
                                        const juce::String& valueType, bool forwards)
{
    // Entries may arrive in the order of an earlier sort. Going back to the order index first
    // gives equal keys the same order whatever column was sorted before, and with an empty
    // attribute this is the whole result.
    std::stable_sort (entries.begin(), entries.end(), [] (const CPKLibData* a, const CPKLibData* b) { return a->orderIndex < b->orderIndex; });
    if (attribute.isEmpty())
        return;
    // Each key is read once, next to its entry, and the pairs sorted whole: equal keys keep the
    // list's own order in either direction.
    auto sortBy = [&] (auto keyOf) {
        using Key = decltype (keyOf ((const CPKLibData*) nullptr));
        std::vector<std::pair<Key, CPKLibData*>> keyed;
        keyed.reserve (entries.size());
        for (auto* entry : entries)
            keyed.emplace_back (keyOf (entry), entry);
        // Descending order swaps the comparison and does not reverse the result, which would also
        // turn equal keys round. With names "b", "A", "a" at indexes 0, 1, 2, ascending gives 1,
        // 2, 0 and descending gives 0, 1, 2: "A" stays before "a" both times.
        if (forwards)
            std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        else
            std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return b.first < a.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            entries[i] = keyed[i].second;
    };
    // The status is not an attribute read from the entries, so this column sorts by order index:
    // forwards is the list's own order, backwards its reverse.
    if (attribute == "Status")
        sortBy ([] (const CPKLibData* e) { return e != nullptr ? e->orderIndex : 0; });
    else if (valueType == "Int" || valueType == "Float" || valueType == "Time")
        sortBy ([&] (const CPKLibData* e) {
            auto* x = e != nullptr ? e->getXml() : nullptr;
            return x != nullptr ? x->getDoubleAttribute (attribute, 0.0) : 0.0;
        });
    else
        // Text without regard to case: folded once; UTF-8 bytes compare in code point order.
        sortBy ([&] (const CPKLibData* e) {
            auto* x = e != nullptr ? e->getXml() : nullptr;
            return x != nullptr ? x->getStringAttribute (attribute).toLowerCase().toStdString() : std::string();
        });
}

// Every path that changes the rows ends here, also when no column is sorted: the table, the
// selection and the managers must all move to the list that is now shown. Runs on the message
// thread, which alone replaces workingList.
void CPKLocalListViewBase::sortByHeaderColumn()
{
    if (tableListBox == nullptr || workingList == nullptr)
        return;
    auto& header = tableListBox->getHeader();
    const int column = header.getSortColumnId();
    // Column ID 0 means that no column is sorted. The attribute is then empty and the list keeps
    // the order it has.
    const auto attribute = column > 0 ? getColumnStringAttribute (column, "Attr") : juce::String();
    const auto valueType = column > 0 ? getColumnStringAttribute (column, "ValueType") : juce::String();

    if (attribute.isNotEmpty())
    {
        // The managers walk a list they hold on their own threads: a list they have is never
        // reordered, the sorted order goes into a fresh copy with the same entries and indexes.
        CPKListData* list = workingList;
        if (workingListShared && libraryManager != nullptr)
        {
            // The copy is paired with the old list by position to carry the order indexes over.
            // Without them, ties and the "Status" column would follow the last sorted order and
            // not the list's own. If the copy fails, the sort is skipped and the old list stays.
            list = dynamic_cast<CPKListData*> (libraryManager->createWorkingList (workingList, {}));
            if (list != nullptr && list->children.size() == workingList->children.size())
                for (size_t i = 0; i < list->children.size(); ++i)
                    list->children[i]->orderIndex = workingList->children[i]->orderIndex;
        }
        if (list != nullptr)
        {
            sortEntries (list->children, attribute, valueType, column <= 0 || header.isSortedForwards());
            if (list != workingList)
                replaceWorkingList (list);
        }
    }
    tableListBox->updateContent();
    tableListBox->repaint();
    restoreSelectionFromMarks();
    if (libraryManager != nullptr)
        libraryManager->setDisplayedLibrary (workingList);
    if (playerManager != nullptr)
        playerManager->setSourceList (workingList, true);
    if (effectManager != nullptr)
        effectManager->setGuitarProgramList (workingList, true);
    // replaceWorkingList has cleared the flag if a new list came in. It is set again now that the
    // managers have the list, so the next sort by a column makes a copy.
    workingListShared = true;
    afterSort();
}

void CPKLocalListViewBase::revealPlayingSong()
{
    if (tableListBox == nullptr)
        return;
    if (showsDisplayedList() && playerManager != nullptr && workingList != nullptr)
        scrollToItem (playerManager->getCurrentSongId());
    tableListBox->updateContent();
}

//==================================================================================================
int CPKLocalListViewBase::getNumRows() { return countDisplayedRows(); }

void CPKLocalListViewBase::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    paintTableRowBackground (g, row, width, height, selected);
}

// Only the type icon and the separator are painted here; the other columns with an attribute show
// components made by refreshComponentForCell.
void CPKLocalListViewBase::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const auto attribute = getColumnStringAttribute (columnId, "Attr");
    if (attribute == "Type")
        paintTypeIcon (g, row, width, height, selected);
    paintCellSeparator (g, width, height);
}

// The table passes in the component the cell had before, or null, and takes ownership of what is
// returned. A component of the wrong class must therefore be deleted here before a new one takes
// its place. Cells are reused for other rows, so everything that depends on the row is set again
// on each call.
juce::Component* CPKLocalListViewBase::refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing)
{
    // The lock only while the entry is looked up: the managers asked below take their own locks,
    // and the entry stays, as only this thread replaces the rows.
    CPKItemData* entry = nullptr;
    {
        CMBXScopedLock guard (viewLock);
        entry = getRowItemData (row);
    }
    const auto attribute = getColumnStringAttribute (columnId, "Attr");
    auto* element = entry != nullptr ? entry->getXml() : nullptr;

    if (attribute == "Status")
    {
        const auto id = entry != nullptr ? entry->id : juce::Uuid::null();
        // The first match wins: the player's current song gives 1, the current guitar program 3,
        // the current sieve program 4, and any other row 0.
        int status = 0;
        if (playerManager != nullptr && id == playerManager->getCurrentSongId())
            status = 1;
        else if (id == currentGuitarProgramId (effectManager))
            status = 3;
        else if (id == currentSieveProgramId (effectManager))
            status = 4;
        return refreshStatusCell (existing, entry, status, selected);
    }
    if (attribute == "AddToSequence")
    {
        auto* cell = dynamic_cast<CPKSetToSongButton*> (existing);
        if (cell == nullptr)
        {
            delete existing;
            cell = new CPKSetToSongButton();
            cell->listener = this;
        }
        const auto type = element != nullptr ? element->getStringAttribute ("Type") : juce::String();
        // The button shows on program rows only and can be used only while the player has a
        // current song to set the program to.
        cell->button->setVisible (entry != nullptr && (isGuitarProgram (type) || isSieveProgram (type)));
        cell->row = row;
        cell->columnId = columnId;
        cell->setEnabled (playerManager != nullptr && ! playerManager->getCurrentSongId().isNull());
        cell->button->setButtonText (text ("ListView_SetToSongButtonText"));
        cell->repaint();
        return cell;
    }
    if (attribute.isNotEmpty() && attribute != "Type")
    {
        auto* cell = dynamic_cast<CPKLocalListCellName*> (existing);
        if (cell == nullptr)
        {
            delete existing;
            cell = new CPKLocalListCellName (row);
        }
        cell->setAttributeName (attribute);
        cell->setItem (entry);
        cell->setButtonsVisible (attribute == "Name", true);
        // Only the name must not be left empty; the other columns accept empty text.
        cell->getLabel().allowEmptyText = attribute != "Name";
        setUpCellLabel (*cell, row, columnId, selected);
        cell->updateButtonHints();
        return cell;
    }
    return existing;
}

juce::String CPKLocalListViewBase::getEmptyListText()
{
    const bool searching = searchManager != nullptr && searchManager->getSearchText().isNotEmpty();
    return text (searching ? "ListView_DataNotFound" : "ListView_SourceListEmpty");
}

//==================================================================================================
void CPKLocalListViewBase::refreshAvailability (CPKLibData* item)
{
    if (item == nullptr || libraryManager == nullptr)
        return;
    auto* e = item->getXml();
    const bool wasInvalid = e != nullptr && e->getBoolAttribute ("Invalid", false);
    const bool available = libraryManager->updateItemAvailability (item);
    // The two flags have opposite senses, so equal values mean a change. Marked invalid and now
    // available is true == true and posts; not marked and available is true == false and does not.
    if (available == wasInvalid)
        post (updateTableMessage);
}

void CPKLocalListViewBase::cellClicked (int row, int, const juce::MouseEvent& e)
{
    refreshAvailability (getRowItemData (row));
    if (e.mods.isPopupMenu())
        showItemMenu (row);
}

void CPKLocalListViewBase::cellDoubleClicked (int row, int, const juce::MouseEvent&) { pickRow (row); }

void CPKLocalListViewBase::returnKeyPressed (int lastRowSelected)
{
    // The lowest selected row is picked, which need not be the row passed in; that one goes only
    // to the availability hook.
    const auto rows = getSelectedRows();
    if (rows.isEmpty())
        return;
    refreshAvailabilityForReturn (lastRowSelected);
    pickRow (rows[0]);
}

// Loads or applies the row's item by its "Type": songs go to the player, programs to the effect
// manager, and other types do nothing. The row's entry is only a reference, so the item itself is
// looked up in the library tree by ID.
void CPKLocalListViewBase::pickRow (int row)
{
    lastPickLoaded = false;
    auto* entry = getRowItemData (row);
    // Held locally: the relocation question is modal, and the view may be gone after it.
    auto* manager = libraryManager;
    if (entry == nullptr || manager == nullptr)
        return;
    CPKLibData* item = nullptr;
    {
        // Finding and retaining happen under one tree lock, so the item cannot be released between
        // the two. The reference keeps it alive through the modal question and is given back at
        // the end.
        CMBXScopedLock guard (manager->getTreeLock());
        item = manager->findItem (entry->id, {}, nullptr, true);
        if (item != nullptr)
            item->retain();
    }
    if (item == nullptr)
        return;
    auto* e = item->getXml();
    const auto type = e != nullptr ? e->getStringAttribute ("Type") : juce::String();
    juce::Component::SafePointer<juce::Component> safe (this);
    if (type == "Music")
    {
        if (playerManager != nullptr)
        {
            playerManager->setSourceList (workingList, false);
            lastPickLoaded = playerManager->loadSong (item, true);
            // The commands are enabled only after a successful load; a failed one goes to
            // songFailedToLoad, provided the view still exists.
            if (lastPickLoaded && playerManager->getRecordState() != 2)
            {
                setCommand (205, true);
                setCommand (204, true);
            }
            else if (! lastPickLoaded && safe != nullptr)
                songFailedToLoad (item);
        }
    }
    else if (isGuitarProgram (type))
    {
        if (effectManager != nullptr)
            effectManager->applyGuitarProgram (item, true);
    }
    else if (isSieveProgram (type))
    {
        if (effectManager != nullptr)
            effectManager->applySieveProgram (item, true);
        auto* prefs = CPKPreferences::instance();
        if (prefs != nullptr && prefs->getBoolValue ("SieveHelper", "Settings", "AutoShowEditPane", false))
            if (auto* gui = CPKGuiManager::instance())
                gui->setSieveEditPanelShown (true);
    }
    manager->releaseItem (item);
}

void CPKLocalListViewBase::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected >= 0 && libraryManager != nullptr)
    {
        // The ID is copied under viewLock and passed on after it is released, as the manager must
        // not be called with the lock held. A row number below 0 leaves the focused item alone,
        // but the marks and commands are still updated.
        juce::Uuid id;
        {
            CMBXScopedLock guard (viewLock);
            auto* entry = getRowItemData (lastRowSelected);
            id = entry != nullptr ? entry->id : juce::Uuid::null();
        }
        libraryManager->setFocusedItem (id);
    }
    storeSelectionMarks();
    updateCommandStates();
}

void CPKLocalListViewBase::sortOrderChanged (int, bool) { sortByHeaderColumn(); }

// Rows without an entry are left out, so the description can hold fewer items than there are
// selected rows.
juce::var CPKLocalListViewBase::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    std::vector<CPKLibData*> entries;
    for (int i = 0; i < rows.size(); ++i)
        if (auto* entry = getRowItemData (rows[i]))
            entries.push_back (entry);
    return plektra::librarydrag::describeItems (entries);
}

void CPKLocalListViewBase::tableFocusGained (CPKTableListBox*)
{
    post (updateCommandsMessage);
    post (repaintViewMessage);
}

void CPKLocalListViewBase::tableFocusLost (CPKTableListBox*)
{
    post (updateCommandsMessage);
    post (repaintViewMessage);
}

// Both commands need this view to be the current list view and to have a selected row. Focus
// changes therefore post this update as well as selection changes.
void CPKLocalListViewBase::updateCommandStates()
{
    auto* gui = CPKGuiManager::instance();
    const bool current = gui != nullptr && gui->getCurrentListView() == this;
    const bool selected = tableListBox != nullptr && tableListBox->getNumSelectedRows() > 0;
    setCommand (101, current && selected);
    setCommand (111, current && selected);
}

//==================================================================================================
void CPKLocalListViewBase::listButtonClicked (CPKMainListButton*, int row, int columnId, double time, int)
{
    if (getColumnStringAttribute (columnId, "Attr") == "AddToSequence")
        setRowProgramToSong (row, time);
}

void CPKLocalListViewBase::setRowProgramToSong (int row, double time)
{
    auto* e = getRowXml (row);
    if (e == nullptr || playerManager == nullptr)
        return;
    const auto type = e->getStringAttribute ("Type");
    const juce::Uuid id (e->getStringAttribute ("ID"));
    const bool guitar = isGuitarProgram (type);
    if (! guitar && ! isSieveProgram (type))
        return;
    // The player clamps the time to the song and refuses (with its alert) when the markers are full.
    playerManager->addMarker (time, guitar ? id : juce::Uuid::null(), guitar ? juce::Uuid::null() : id, guitar ? 0 : 1, 0, false, true);
}

//==================================================================================================
void CPKLocalListViewBase::showInfoForSelection() { showInfoForSelectedRows (workingList); }

void CPKLocalListViewBase::newListFromSelection()
{
    const auto rows = getSelectedRows();
    if (rows.isEmpty() || libraryManager == nullptr)
        return;
    auto* manager = libraryManager;
    const auto newId = manager->addLibrary ({}, "Local", juce::Uuid (CPKLibraryManager::myLibraryFolderId), juce::Uuid::null());
    if (newId.isNull())
        return;
    // The entries are retained before any item is added, so they outlive a change of the rows.
    // They are collected under viewLock but added and released without it, as those are manager
    // calls.
    std::vector<CPKLibData*> entries;
    {
        CMBXScopedLock guard (viewLock);
        for (int i = 0; i < rows.size(); ++i)
            if (auto* entry = getRowItemData (rows[i]))
            {
                entry->retain();
                entries.push_back (entry);
            }
    }
    // If the new node is not found, nothing is added, but the references below are still given
    // back.
    if (auto* library = manager->findNode (newId, nullptr, true))
        for (auto* entry : entries)
            manager->addItem (entry, library, { false, true });
    for (auto* entry : entries)
        manager->releaseItem (entry);
    // Selecting the new list deletes this view: nothing of it is touched after this call.
    manager->selectLibraryById (newId, false);
}
