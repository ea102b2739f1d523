/*
 * Shows the answer to a search of the online service as a table, mixed with matches from the
 * user's own programs, and applies or downloads the row the user picks. Most work is started by
 * posted messages: startSearch sends a request under a fresh ID, searchResultsReady carries a copy
 * of the answer to the message thread, takeSearchResults fills the online library node, and
 * sortByHeaderColumn builds from that node the sorted working list the table shows. The view lock
 * guards the search ID, the closing flag and the swap of the working list, while the library
 * manager's tree lock covers searches through the library tree. The node and the working list are
 * held by reference and must be given back when replaced or when the view goes.
 */
#include "common/panes/library/CPKOnlineLibraryView.h"

#include "common/app/CPKLocalization.h"
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSieveData.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/panes/library/CPKLocalListViewBase.h"
#include "common/panes/prefs/CPKLoginPane.h"
#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <utility>
#include <vector>

namespace
{
// Gives an empty string when there is no resource instance, so callers can pass the result on
// without a check.
juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

// Each kind of program has two type names. The kind decides which engine call applies a program
// and which library receives its download.
bool isGuitarProgram (const juce::String& type) { return type == "Effect" || type == "EffectEx"; }
bool isSieveProgram (const juce::String& type) { return type == "Sieve" || type == "Sieve_200"; }
bool isProgram (const juce::String& type) { return isGuitarProgram (type) || isSieveProgram (type); }

void setCommand (int id, bool enabled)
{
    if (auto* commands = CPKCommandManager::instance())
        commands->setCommandEnabled (id, enabled);
}

// The fallback is still usable: a default-constructed juce::Uuid is a new random ID, not the null
// one. That matters because searchResultsReady turns away answers with a null ID.
juce::Uuid newGuid()
{
    auto* guids = CPKGuidManager::instance();
    return guids != nullptr ? guids->createGuid() : juce::Uuid();
}

// An answer of the search manager on its way to the message thread: a copy, taken in the call.
struct CSearchMessage : juce::Message
{
    // A null answer stays null but is still carried over, so that takeSearchResults can end the
    // "searching" state.
    CSearchMessage (const juce::XmlElement* r, const juce::Uuid& id)
        : results (r != nullptr ? std::make_unique<juce::XmlElement> (*r) : nullptr), searchId (id)
    {
    }
    std::unique_ptr<juce::XmlElement> results;
    juce::Uuid searchId;
};
// The guitar programs' search copy followed by the sieve programs' items, in one element; "Order"
// goes on counting.
std::unique_ptr<juce::XmlElement> joinSearchCopies (std::unique_ptr<juce::XmlElement> first, std::unique_ptr<juce::XmlElement> second)
{
    // Without a first list the result is null, even if the second has items. Without a second, the
    // first goes back untouched, with the "Order" values it already had.
    if (first == nullptr || second == nullptr)
        return first;
    // Between removal and prepending, the items belong to no element and are held only by these
    // raw pointers, so no early return may be put in between.
    std::vector<juce::XmlElement*> items;
    for (auto* from : { first.get(), second.get() })
        while (auto* child = from->getFirstChildElement())
        {
            // The false detaches the child without deleting it. Each pass takes away the first
            // child, which is what ends the loop.
            from->removeChildElement (child, false);
            // The vector's size before the push is the running number: with two guitar and three
            // sieve items, the guitar ones get 0 and 1 and the sieve ones 2, 3 and 4.
            child->setAttribute ("Order", (int) items.size());
            items.push_back (child);
        }
    // Prepending from the back keeps a long list linear to build.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        first->prependChildElement (*it);
    return first;
}
} // namespace

//==================================================================================================
CPKOnlineLibraryViewStatusBar::CPKOnlineLibraryViewStatusBar()
{
    addAndMakeVisible (toggle);
    toggle.addListener (this);
    toggle.setButtonText (text ("ListView_PlektraNET_AlsoSearchInHardDisk"));
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    setSize (800, 24);
    auto* prefs = CPKPreferences::instance();
    // Without preferences the switch counts as on, the same default startSearch uses. No
    // notification is sent, since the listener is already attached and buttonClicked would write
    // the setting and restart the search.
    toggle.setToggleState (prefs == nullptr || prefs->getBoolValue ("PlektraNet", "Search", "SearchInLocal", true), juce::dontSendNotification);
}

CPKOnlineLibraryViewStatusBar::~CPKOnlineLibraryViewStatusBar() { toggle.removeListener (this); }

void CPKOnlineLibraryViewStatusBar::resized() { toggle.setBounds (0, 0, 208, 24); }

void CPKOnlineLibraryViewStatusBar::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xFF161616));
    g.setColour (juce::Colour (0x2FFFFFFF));
    // The translucent white lightens the dark ground: 0x16 under white with alpha 0x2F comes out
    // as a grey of about 0x41. The gradient below then lays a soft shadow over the top four
    // pixels.
    g.fillRect (0, 0, w, h);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x60000000), 0.0f, 0.0f, juce::Colour (0x00000000), 0.0f, 3.0f, false));
    g.fillRect (0, 0, w, 4);
}

void CPKOnlineLibraryViewStatusBar::buttonClicked (juce::Button* button)
{
    if (button != &toggle)
        return;
    // The setting is stored before the search is restarted, because startSearch reads it to decide
    // whether the local half takes part. With no search text nothing restarts, as the top hits do
    // not depend on it.
    if (auto* prefs = CPKPreferences::instance())
        prefs->setIntValue ("PlektraNet", "Search", "SearchInLocal", toggle.getToggleState() ? 1 : 0);
    // Clearing first makes the same text a change again: every view searches anew.
    if (auto* search = CPKSearchManager::instance())
        if (const auto current = search->getSearchText(); current.isNotEmpty())
        {
            search->setSearchText ({}, false);
            search->setSearchText (current, true);
        }
}

//==================================================================================================
CPKOnlineListCellName::CPKOnlineListCellName (juce::MessageListener* t) : target (t)
{
    label->editOnClick = false;
    download.setButtonText (text ("ListView_DownloadButtonText"));
    download.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFC59B0A));
    download.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    download.addListener (this);
    // Added as a hidden child: the button appears only once setDownloadVisible (true) is called
    // for a row from the service.
    addChildComponent (download);
}

CPKOnlineListCellName::~CPKOnlineListCellName() { download.removeListener (this); }

CPKOnlineListCellName::DownloadButton::DownloadButton()
{
    // A click on the button leaves the keyboard focus where it was, so the table does not lose it
    // to a cell.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void CPKOnlineListCellName::DownloadButton::mouseDown (const juce::MouseEvent& e)
{
    // Presses other than the left button go to the cell, so a right click over the button acts on
    // the row as it does elsewhere. The decision is kept for the whole gesture: drag and release
    // must reach the same receiver as the press.
    passedOn = ! e.mods.isLeftButtonDown();
    if (! passedOn)
        juce::TextButton::mouseDown (e);
    else if (auto* cell = getParentComponent())
        cell->mouseDown (e.getEventRelativeTo (cell));
}

void CPKOnlineListCellName::DownloadButton::mouseDrag (const juce::MouseEvent& e)
{
    // The position is converted to the cell's coordinates, as the cell would otherwise take a
    // point near the button's corner for one near its own.
    if (! passedOn)
        juce::TextButton::mouseDrag (e);
    else if (auto* cell = getParentComponent())
        cell->mouseDrag (e.getEventRelativeTo (cell));
}

void CPKOnlineListCellName::DownloadButton::mouseUp (const juce::MouseEvent& e)
{
    if (! passedOn)
        juce::TextButton::mouseUp (e);
    else if (auto* cell = getParentComponent())
        cell->mouseUp (e.getEventRelativeTo (cell));
    // Cleared only after the release has been delivered, so the next gesture starts with the
    // button's own handling.
    passedOn = false;
}

void CPKOnlineListCellName::setDownloadVisible (bool visible)
{
    download.setVisible (visible);
    // Showing or hiding a child does not change the cell's size, so the layout has to be asked for
    // here, or the label would keep its old width.
    resized();
    repaint();
}

void CPKOnlineListCellName::resized()
{
    // In a cell of 200 by 20 a visible button takes x 140 to 200 with a height of 18, and the
    // label gets 140. With the button hidden the label gets all 200.
    const int buttonWidth = download.isVisible() ? 60 : 0;
    label->setBounds (0, 0, getWidth() - buttonWidth, getHeight());
    download.setBounds (getWidth() - buttonWidth, 1, buttonWidth, juce::jmax (0, getHeight() - 2));
}

void CPKOnlineListCellName::buttonClicked (juce::Button* button)
{
    // The ID is posted rather than the item's pointer: the rows may be rebuilt before the message
    // arrives, and downloadItem looks the entry up again.
    if (button == &download && target != nullptr && item != nullptr)
        target->postMessage (new CPKUuidMessage (downloadMessage, item->id));
}

//==================================================================================================
CPKOnlineLibraryView::DuplicateQuestion& CPKOnlineLibraryView::duplicateQuestion()
{
    // One question shared by all views. While it is empty, downloadItem opens its own alert
    // window; when set, it is called instead and must return 1 to create a copy or 2 to overwrite,
    // and any other number cancels.
    static DuplicateQuestion question;
    return question;
}

// Both arguments are ignored, as the view shows the same library whatever it is given. The node
// and working list come first, since the table and the command states built after them refer to
// the rows.
CPKOnlineLibraryView::CPKOnlineLibraryView (CPKLibData*, const juce::String&)
{
    auto* fonts = CPKFontManager::instance();
    listFont = fonts != nullptr ? fonts->getFont (13) : juce::Font (12.5f);
    if (libraryManager != nullptr)
    {
        // Always the built-in online library, re-made when the file had lost it.
        libraryNode = libraryManager->getLibrary (juce::Uuid (CPKLibraryManager::topHitId), true);
        if (libraryNode != nullptr)
        {
            // The view keeps its own reference to the node, which the destructor gives back.
            libraryNode->retain();
            libraryManager->clearLibrary (libraryNode);
            // The list is not retained here but is released later like the node: the view treats
            // it as handed over together with its reference.
            workingList = dynamic_cast<CPKListData*> (libraryManager->createWorkingList (libraryNode, {}));
        }
        libraryManager->setDisplayedLibrary (workingList);
    }
    createTableListBox();
    statusBar = std::make_unique<CPKOnlineLibraryViewStatusBar>();
    addAndMakeVisible (*statusBar);
    updateCommandStates();
    tableListBox->addListener (this);
    tableListBox->getHeader().addListener (this);
    restoreHeaderLayout();
    // Posted rather than called, so the first search starts from the message loop when the view is
    // fully built.
    post (startSearchMessage);
}

CPKOnlineLibraryView::~CPKOnlineLibraryView()
{
    {
        // The search manager's thread reads it under the view lock, up to the moment the view stops
        // listening.
        CMBXScopedLock guard (viewLock);
        // From here on searchResultsReady drops each answer instead of posting it to a view that
        // is going away.
        closing = true;
    }
    stopListening();
    // The layout is read from the table's header, so this has to come before the table is
    // destroyed.
    saveHeaderLayout();
    if (tableListBox != nullptr)
    {
        tableListBox->removeListener (this);
        tableListBox->getHeader().removeListener (this);
    }
    statusBar.reset();
    tableListBox.reset();
    // Both members become null before either node is released, so nothing called during the
    // release can find an old pointer in them. Without a library manager the node drops its
    // reference itself.
    for (auto* node : { (CPKLibData*) std::exchange (libraryNode, nullptr), (CPKLibData*) std::exchange (workingList, nullptr) })
        if (node != nullptr)
            libraryManager != nullptr ? libraryManager->releaseItem (node) : node->release();
}

void CPKOnlineLibraryView::createTableListBox()
{
    tableListBox = std::make_unique<CPKOnlineLibraryTableListBox> (this);
    setUpTable (*tableListBox);
    addAndMakeVisible (*tableListBox);
}

void CPKOnlineLibraryView::resized()
{
    // Either child may be missing, so each is checked. In a view of 600 by 400 the bar keeps its
    // own height of 24 at the bottom and the table gets the 376 above it.
    const int h = statusBar != nullptr ? statusBar->getHeight() : 0;
    if (statusBar != nullptr)
        statusBar->setBounds (0, getHeight() - h, getWidth(), h);
    if (tableListBox != nullptr)
        tableListBox->setSize (getWidth(), getHeight() - h);
}

void CPKOnlineLibraryView::updateCommandStates()
{
    auto* gui = CPKGuiManager::instance();
    const bool current = gui != nullptr && gui->getCurrentListView() == this;
    setCommand (101, false);
    // Command 111 needs both a selected row and this view being the current list view; otherwise a
    // view in the background would switch commands for rows the user is not working with. Command
    // 101 is switched off on each update.
    setCommand (111, current && tableListBox != nullptr && tableListBox->getNumSelectedRows() > 0);
}

juce::String CPKOnlineLibraryView::getEmptyListText()
{
    // The order matters: startSearch empties the node before an answer can arrive, so without this
    // test a running search would read as "not found".
    if (searching)
        return text ("ListView_AccessingPlektraOnline");
    return libraryNode != nullptr && ! libraryNode->children.empty() ? juce::String() : text ("ListView_DataNotFound");
}

//==================================================================================================
void CPKOnlineLibraryView::libraryIconChanged (CPKLibraryManager*, CPKLibData* library)
{
    // The online library's own icon follows its results: restarting on it would search forever.
    if (library != nullptr && library == libraryNode)
        return;
    // The listener methods only post. The work is done later in handleMessage, outside the
    // caller's own call.
    post (startSearchMessage);
    post (updateCommandsMessage);
}

void CPKOnlineLibraryView::itemAdded (CPKLibraryManager* manager, CPKLibData* library, CPKLibData*)
{
    // Only additions to the downloads library concern this view. They call for a refresh of the
    // table, not a new search, so the rows stay as they are.
    if (manager != nullptr && library != nullptr && library->id == juce::Uuid (CPKLibraryManager::myDownloadsId))
        post (updateTableMessage);
}

void CPKOnlineLibraryView::itemModified (CPKLibraryManager* manager, CPKLibData*)
{
    if (manager == nullptr || libraryNode == nullptr || manager->getSelectedLibraryId() != libraryNode->id)
        return;
    // With a search text, a changed item may match or stop matching, so the search runs again.
    // With the top hits shown, the same rows only need to be listed and sorted anew.
    if (searchManager != nullptr && searchManager->getSearchText().isNotEmpty())
    {
        post (startSearchMessage);
        post (updateTableMessage);
    }
    else
        post (rebuildRowsMessage);
}

void CPKOnlineLibraryView::searchResultsReady (CPKSearchManager*, juce::XmlElement* results, const juce::Uuid& id)
{
    {
        // Only the newest request's answer is shown: a late older one would replace newer rows.
        CMBXScopedLock guard (viewLock);
        // A null ID is refused even when it equals the stored one, so an answer without a real ID
        // cannot pass before the first search has set one.
        if (closing || id != searchId || id.isNull())
            return;
    }
    // The message copies the XML while this call runs, so the caller's element need not outlive
    // it. A null answer is posted as well.
    postMessage (new CSearchMessage (results, id));
}

void CPKOnlineLibraryView::tableFocusGained (CPKTableListBox*)
{
    post (updateCommandsMessage);
    post (repaintViewMessage);
}

void CPKOnlineLibraryView::tableFocusLost (CPKTableListBox*)
{
    post (updateCommandsMessage);
    post (repaintViewMessage);
}

void CPKOnlineLibraryView::handleMessage (const juce::Message& message)
{
    // Messages with a payload are recognised by their class and return early; the others carry
    // only a number, which the switch below reads.
    if (auto* answer = dynamic_cast<const CSearchMessage*> (&message))
    {
        // The ID is compared a second time because a newer search may have started between the
        // posting and the delivery of this answer.
        bool current = false;
        {
            CMBXScopedLock guard (viewLock);
            current = answer->searchId == searchId;
        }
        if (! closing && current)
            takeSearchResults (answer->results.get());
        return;
    }
    if (auto* u = dynamic_cast<const CPKUuidMessage*> (&message))
    {
        if (u->intParameter1 == CPKOnlineListCellName::downloadMessage)
            downloadItem (u->getUuid());
        return;
    }
    switch (CPKPostedMessage::idOf (message))
    {
        case rebuildRowsMessage: sortByHeaderColumn(); break;
        case repaintViewMessage: repaint(); break;
        case updateTableMessage:
            // The table brings its cell components up to date but paints a row again only when the
            // row or its selection changed: the painted Place and Type pictures need the repaint.
            if (tableListBox != nullptr)
            {
                tableListBox->updateContent();
                tableListBox->repaint();
            }
            break;
        case updateCommandsMessage: updateCommandStates(); break;
        case startSearchMessage: startSearch(); break;
        default: break;
    }
}

//==================================================================================================
void CPKOnlineLibraryView::startSearch()
{
    if (libraryManager == nullptr || searchManager == nullptr || libraryNode == nullptr)
        return;
    const auto id = newGuid();
    {
        CMBXScopedLock guard (viewLock);
        // From this moment answers to earlier requests no longer match and are dropped, both on
        // arrival and in handleMessage.
        searchId = id;
    }
    libraryManager->clearLibrary (libraryNode);
    post (rebuildRowsMessage);
    // Set before the request goes out. Even an answer given at once travels as a posted message,
    // so takeSearchResults clears the flag only after this method has ended.
    searching = true;
    const auto searchText = searchManager->getSearchText();
    auto* prefs = CPKPreferences::instance();
    // The search manager may answer before the call returns: the ID is stored before it.
    if (searchText.trim().isEmpty())
        searchManager->requestTopHits (prefs != nullptr ? prefs->getIntValue ("PlektraNet", "Search", "MaxSearchResults", 20) : 20, id);
    else
    {
        // Stays empty when the setting is off or there is no source for the guitar programs; the
        // request then goes out without a local half.
        CPKSearchXmlTree::LibrarySource local;
        if (prefs == nullptr || prefs->getBoolValue ("PlektraNet", "Search", "SearchInLocal", true))
        {
            // The user's programs with their names, so that the local half can match them; copied
            // on the search thread.
            auto* manager = libraryManager;
            auto guitar = CPKLocalListViewBase::makeSearchSource (
                *manager, manager->findLibrary (juce::Uuid (CPKLibraryManager::allEffectProgramsId), nullptr, true), searchText);
            auto sieve = CPKLocalListViewBase::makeSearchSource (
                *manager, manager->findLibrary (juce::Uuid (CPKLibraryManager::allSieveProgramsId), nullptr, true), searchText);
            // The lambda owns copies of both sources and does not capture the view, so it can run
            // on the search thread whatever happens to the view. Both sources get the same stop
            // function, and a missing sieve source simply leaves the guitar list as it is.
            if (guitar)
                local = [guitar, sieve] (const std::function<bool()>& stop) { return joinSearchCopies (guitar (stop), sieve ? sieve (stop) : nullptr); };
        }
        const auto field = CPKSearchManager::searchFieldName (0);
        if (local)
            searchManager->searchOnline (searchText, std::move (local), id, field);
        else
            searchManager->searchOnlineWithId (searchText, id, field);
    }
    // Brings up the "accessing" text in place of the cleared rows.
    post (repaintViewMessage);
}

void CPKOnlineLibraryView::takeSearchResults (const juce::XmlElement* results)
{
    // Cleared for a null answer too, so the empty list changes from "accessing" to "not found".
    searching = false;
    if (libraryManager == nullptr || libraryNode == nullptr)
        return;
    std::vector<CPKLibData*> entries;
    if (results != nullptr)
        for (auto* child : results->getChildIterator())
        {
            // Only programs enter the online node: whatever else an answer holds is passed over.
            const auto type = child->getStringAttribute ("Type");
            if (! isProgram (type))
                continue;
            CPKLibData* entry = nullptr;
            if (child->getStringAttribute ("Place") == "Local")
            {
                // The lock spans both the search and the making of the reference, so the item
                // cannot leave the tree in between. A local match that is no longer found gets no
                // row.
                CMBXScopedLock guard (libraryManager->getTreeLock());
                if (auto* found = libraryManager->findItem (juce::Uuid (child->getStringAttribute ("OriginalID")), type, nullptr, true))
                    entry = CPKLibData::createReference (found, juce::Uuid (child->getStringAttribute ("ID")));
            }
            else
            {
                // The answer is const, so the mark goes on a copy. Anything not marked "Local",
                // even with no "Place" at all, becomes "Online", which is what later gives the row
                // its DOWNLOAD button and the login check.
                juce::XmlElement copy (*child);
                copy.setAttribute ("Place", "Online");
                entry = CPKLibData::createFromXml (&copy);
            }
            if (entry != nullptr)
                entries.push_back (entry);
        }
    // The entries go over in one call, and also when there are none, which leaves the library
    // without rows.
    libraryManager->setOnlineResults (libraryNode, entries);
    post (rebuildRowsMessage);
}

void CPKOnlineLibraryView::replaceWorkingList (CPKListData* list)
{
    CPKListData* old = nullptr;
    {
        CMBXScopedLock guard (viewLock);
        // Only the swap happens under the lock. The old list is released after it, so whatever the
        // release sets off does not run while the view lock is held.
        old = std::exchange (workingList, list);
    }
    // Passing the list already in place releases nothing, since its only reference here is still
    // in use.
    if (old != nullptr && old != list)
        libraryManager != nullptr ? libraryManager->releaseItem (old) : old->release();
}

void CPKOnlineLibraryView::sortByHeaderColumn()
{
    if (tableListBox == nullptr || libraryManager == nullptr || libraryNode == nullptr)
        return;
    // A fresh list each time: the manager may hold the shown one as its displayed library.
    auto* list = dynamic_cast<CPKListData*> (libraryManager->createWorkingList (libraryNode, {}));
    // When no new list can be made, the present one stays on show.
    if (list == nullptr)
        return;
    auto& header = tableListBox->getHeader();
    // An ID of 0 means no column is chosen: the attribute and value type are then empty and the
    // direction counts as forward.
    const int column = header.getSortColumnId();
    const auto attribute = column > 0 ? getColumnStringAttribute (column, "Attr") : juce::String();
    CPKLocalListViewBase::sortEntries (list->children, attribute, column > 0 ? getColumnStringAttribute (column, "ValueType") : juce::String(),
                                       column <= 0 || header.isSortedForwards());
    // The list is put in place only after sorting, so nobody reading the rows sees them half
    // ordered.
    replaceWorkingList (list);
    // When the rows do not fill the table, the view itself is repainted as well: five rows of 20
    // pixels cover 100 of a table 376 high, and the rest belongs to no row.
    if (tableListBox->getRowHeight() * (int) list->children.size() < tableListBox->getHeight())
        repaint();
    tableListBox->updateContent();
    tableListBox->repaint();
    // Comes after updateContent, because the selection can only be set on rows the table already
    // counts.
    restoreSelectionFromMarks();
    libraryManager->setDisplayedLibrary (workingList);
}

//==================================================================================================
int CPKOnlineLibraryView::getNumRows() { return countDisplayedRows(); }

void CPKOnlineLibraryView::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    paintTableRowBackground (g, row, width, height, selected);
}

void CPKOnlineLibraryView::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    // Type and Place are drawn as pictures and the other attributes as text. The name of an online
    // row is left out because its cell component draws it, and painting it here too would put the
    // text there twice.
    const auto attribute = getColumnStringAttribute (columnId, "Attr");
    if (attribute == "Type")
        paintTypeIcon (g, row, width, height, selected);
    else if (attribute == "Place")
        paintPlaceIcon (g, row, width, height, selected);
    else if (attribute.isNotEmpty())
        if (auto* entry = getRowItemData (row); entry != nullptr && entry->getXml() != nullptr
                                                 && ! (attribute == "Name" && entry->getXml()->getStringAttribute ("Place") == "Online"))
        {
            // What a cell label would show, painted: the item's display text ("2:05", "3 / 12"), placed
            // as the column's kind of value places it. Only the DOWNLOAD button needs a component.
            const auto justification = getColumnJustification (getColumnStringAttribute (columnId, "ValueType"));
            g.setColour (juce::Colours::white);
            g.setFont (listFont);
            g.drawText (entry->getDisplayText (attribute), 2, 0, width - 4, height, juce::Justification (justification), true);
        }
    // Drawn for each cell, also for one without an entry or attribute, so the column lines run
    // through without gaps.
    paintCellSeparator (g, width, height);
}

juce::Component* CPKOnlineLibraryView::refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing)
{
    auto* entry = getRowItemData (row);
    const auto attribute = getColumnStringAttribute (columnId, "Attr");
    auto* element = entry != nullptr ? entry->getXml() : nullptr;
    if (attribute == "Status")
    {
        const auto id = entry != nullptr ? entry->id : juce::Uuid::null();
        // 3 marks the row of the current guitar program, 4 that of the current sieve program and 0
        // any other row. The null checks keep a row without an entry from matching a program that
        // has no ID.
        int status = 0;
        if (effectManager != nullptr)
        {
            auto guitar = effectManager->holdCurrentGuitarProgram();
            auto sieve = effectManager->holdCurrentSieveProgram();
            if (guitar != nullptr && guitar->id == id && ! id.isNull())
                status = 3;
            else if (sieve != nullptr && sieve->id == id && ! id.isNull())
                status = 4;
        }
        return refreshStatusCell (existing, entry, status, selected);
    }
    if (attribute.isEmpty() || attribute == "Place" || attribute == "Type")
        return existing;
    // Nothing here is edited in place: paintCell draws the texts as the cell labels would, and only
    // a program from the service has a component, for its DOWNLOAD button. A label in every cell
    // made each answer cost several times its own exchange to paint.
    const bool online = element != nullptr && element->getStringAttribute ("Place") == "Online";
    if (attribute != "Name" || ! online)
    {
        // The table hands over ownership of the existing component: it must be returned or deleted
        // here. This happens when a row changes from online to local, for example after a
        // download.
        delete existing;
        return nullptr;
    }
    auto* cell = dynamic_cast<CPKOnlineListCellName*> (existing);
    // A component of another class cannot be reused and makes way for a new cell.
    if (cell == nullptr)
    {
        delete existing;
        cell = new CPKOnlineListCellName (this);
    }
    cell->setAttributeName (attribute);
    // The table may reuse a cell for a different row, so the item is set on each refresh; a stale
    // one would make the button download the wrong program.
    cell->setItem (entry);
    cell->setDownloadVisible (true);
    setUpCellLabel (*cell, row, columnId, selected);
    return cell;
}

//==================================================================================================
void CPKOnlineLibraryView::returnKeyPressed (int)
{
    // The row passed in is ignored. With several rows selected only the first of them, the
    // topmost, is applied.
    const auto rows = getSelectedRows();
    if (! rows.isEmpty())
        pickRow (rows[0]);
}

void CPKOnlineLibraryView::pickRow (int row)
{
    // The row is read under the view lock, the program applied outside it: the engine takes its
    // own lock and tells its listeners, who may post back into this view.
    CPKLibData* program = nullptr;
    juce::String type, place;
    {
        CMBXScopedLock guard (viewLock);
        auto* entry = getRowItemData (row);
        auto* e = entry != nullptr ? entry->getXml() : nullptr;
        if (e == nullptr)
            return;
        type = e->getStringAttribute ("Type");
        place = e->getStringAttribute ("Place");
        program = entry->getMaster();
        // Keeps the program alive after the lock is left, even if the rows are rebuilt before the
        // engine has taken it. Each way out below must call release exactly once.
        program->retain();
    }
    // Copies of the pointers, so that the release after the engine call does not need the view's
    // members.
    auto* manager = libraryManager;
    auto* effects = effectManager;
    auto release = [&] { manager != nullptr ? manager->releaseItem (program) : program->release(); };
    // The type is tested first, so a row that is no program does not bring up a login question.
    // Only online rows need a login; local ones are applied without it.
    if (! isProgram (type) || (place == "Online" && ! checkUserLoggedIn (true)))
    {
        release();
        return;
    }
    if (effects != nullptr)
    {
        if (isGuitarProgram (type))
            effects->applyGuitarProgram (program, true);
        else
        {
            effects->applySieveProgram (program, true);
            auto* prefs = CPKPreferences::instance();
            if (prefs != nullptr && prefs->getBoolValue ("SieveHelper", "Settings", "AutoShowEditPane", false))
                if (auto* gui = CPKGuiManager::instance())
                    gui->setSieveEditPanelShown (true);
        }
    }
    release();
}

bool CPKOnlineLibraryView::selectionContainsOnlineItem()
{
    const auto rows = getSelectedRows();
    for (int i = rows.size(); --i >= 0;)
        if (auto* e = getRowXml (rows[i]); e != nullptr && e->getStringAttribute ("Place") == "Online")
            return true;
    return false;
}

std::unique_ptr<juce::PopupMenu> CPKOnlineLibraryView::buildItemPopupMenu (const juce::SparseSet<int>& rows)
{
    const bool several = rows.size() > 1;
    bool program = false;
    // One program among the selected rows is enough to keep the entries marked "EffectOnly".
    for (int i = 0; i < rows.size(); ++i)
        if (auto* e = getRowXml (rows[i]))
            program = program || isProgram (e->getStringAttribute ("Type"));
    // The first function names an entry, the second decides whether it stays. With three rows
    // selected, one of them a program, an "EffectOnly" entry stays if it also has
    // "AllowMultiSelection" and goes if it does not.
    return itemMenuFromResource ([] (const juce::XmlElement& entry, int) { return getLocalizedAttribute (&entry, "LocalizedKey", "Name"); },
                                 [&] (const juce::XmlElement& entry, int) {
                                     return ! (entry.getBoolAttribute ("EffectOnly", false) && ! program)
                                            && ! (several && ! entry.getBoolAttribute ("AllowMultiSelection", false));
                                 });
}

void CPKOnlineLibraryView::explainMixedSelection()
{
    // A box with neither title nor message tells the user nothing, not even why the menu or the
    // information window did not come: it says that an online program is shown on its own.
    CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, text ("AlertDialogWindow_GetInfoOnlineSelection_Title"),
                                         text ("AlertDialogWindow_GetInfoOnlineSelection_Message"), text ("Common_Action_OK"));
}

void CPKOnlineLibraryView::cellClicked (int, int, const juce::MouseEvent& e)
{
    post (updateCommandsMessage);
    if (! e.mods.isPopupMenu())
        return;
    // A single online row gets the menu; two or more rows get it only when none of them is online.
    if (getSelectedRows().size() >= 2 && selectionContainsOnlineItem())
    {
        explainMixedSelection();
        return;
    }
    // The update posted above has not run yet, and the menu needs the command states of the
    // selection as it is now.
    updateCommandStates();
    auto menu = buildItemPopupMenu (getSelectedRows());
    const auto& runner = CPKLocalListViewBase::itemMenuRunner();
    // Command entries carry out their command themselves; the result is not needed here.
    juce::Component::SafePointer<juce::Component> safe (this);
    // The menu runs its own message loop, during which the view may be deleted. That is why the
    // pointer made above is checked before anything of the view is used again.
    const int result = runner ? runner (*menu) : menu->show();
    // Get Info standing as a plain entry (its command not registered) does its work here.
    if (safe != nullptr && result == 1)
        showInfoForSelection();
}

void CPKOnlineLibraryView::showInfoForSelection()
{
    const auto rows = getSelectedRows();
    // The same test as in cellClicked, repeated because this method can be reached without going
    // through the menu's check.
    if (rows.size() >= 2 && selectionContainsOnlineItem())
    {
        explainMixedSelection();
        return;
    }
    showInfoForSelectedRows (workingList);
}

//==================================================================================================
CPKLibData* CPKOnlineLibraryView::entryWithId (const juce::Uuid& id)
{
    // The lock ends with the call and the entry is returned without a reference, so the pointer
    // may go stale. downloadItem therefore looks the ID up again before it reads the entry.
    CMBXScopedLock guard (viewLock);
    if (workingList != nullptr)
        for (auto* entry : workingList->children)
            if (entry->id == id)
                return entry;
    return nullptr;
}

// Counts nodes of any class, folders and libraries included, since an ID must not be used twice in
// the tree.
bool CPKOnlineLibraryView::idIsTaken (const juce::Uuid& id) { return findOutsideOnline (id, false) != nullptr; }

CPKLibData* CPKOnlineLibraryView::findOutsideOnline (const juce::Uuid& id, bool itemsOnly)
{
    if (libraryManager == nullptr)
        return nullptr;
    // downloadItem already holds this lock when it comes here for the duplicate check, and goes on
    // holding it while it reads the node found. A caller without the lock may only compare the
    // result with null.
    CMBXScopedLock guard (libraryManager->getTreeLock());
    // A stack of its own replaces recursion. With A and B under the root and A1 under A, the order
    // is root, A, A1, B.
    std::vector<CPKLibData*> stack { libraryManager->getRoot() };
    while (! stack.empty())
    {
        auto* node = stack.back();
        stack.pop_back();
        // Skipping the node here also leaves out everything below it, as its children are not
        // pushed.
        if (node == nullptr || node == libraryNode)
            continue;
        if (node->id == id && (! itemsOnly || dynamic_cast<CPKItemData*> (node) != nullptr))
            return node;
        // Depth first, in tree order: the first match is the one a walk of the file meets first.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back (*it);
    }
    return nullptr;
}

void CPKOnlineLibraryView::downloadItem (const juce::Uuid& entryId)
{
    auto* entry = entryWithId (entryId);
    auto* manager = libraryManager;
    if (entry == nullptr || manager == nullptr || ! checkUserLoggedIn (true))
        return;
    // The entry may go with a rebuild while the questions below are open: the download works on
    // copies taken now.
    juce::XmlElement element ("Item");
    {
        CMBXScopedLock guard (manager->getTreeLock());
        // The login question may have let the rows change, so the entry must still be the one
        // found under this ID. entryWithId takes the view lock inside the tree lock; taking them
        // the other way round elsewhere could deadlock.
        if (entryWithId (entryId) != entry)
            return;
        if (auto* e = entry->getXml())
            element = *e;
    }
    const auto originalId = entry->getEffectiveOriginalId();
    const auto type = element.getStringAttribute ("Type");
    if (! isProgram (type))
        return;
    // Guitar programs and sieve programs each have a library of their own, and the type decides
    // which one receives the download.
    auto* target = manager->getLibrary (juce::Uuid (isGuitarProgram (type) ? CPKLibraryManager::allEffectProgramsId
                                                                           : CPKLibraryManager::allSieveProgramsId),
                                        true);
    if (target == nullptr)
        return;
    auto nameOf = [] (const juce::XmlElement& e) {
        const auto name = getLocalizedAttribute (&e, "LocalizedKey", "Name");
        return name.isNotEmpty() ? name : e.getStringAttribute ("Name");
    };
    juce::String title = nameOf (element);
    CPKLibData* newItem = nullptr;
    bool overwritten = false;
    juce::Component::SafePointer<juce::Component> safe (this);

    // Filled with a copy while the lock is held, because the question to the user is asked without
    // it and the item may change or go meanwhile.
    juce::XmlElement found ("Item");
    bool inLibrary = false;
    {
        CMBXScopedLock guard (manager->getTreeLock());
        // The online row itself lies in the tree too: only a program outside the online library counts.
        if (auto* f = findOutsideOnline (originalId, true))
            if (auto* fe = f->getXml(); fe != nullptr && fe->getStringAttribute ("Place") != "Online")
            {
                found = *fe;
                inLibrary = true;
            }
    }
    if (inLibrary)
    {
        title = nameOf (found);
        const auto message = text ("AlertDialogWindow_DownloadFromPlektraNET_Duplicate_Message");
        // Starts as "cancel". 1 creates a copy, 2 overwrites, and any other answer leaves the
        // method without a change to the library.
        int choice = 3;
        if (auto& question = duplicateQuestion())
            choice = question (title, message);
        else
        {
            juce::AlertWindow window (title, message, juce::MessageBoxIconType::WarningIcon);
            window.addButton (text ("AlertDialogWindow_DownloadFromPlektraNET_Duplicate_CreateCopyButton"), 1,
                              juce::KeyPress (juce::KeyPress::returnKey));
            window.addButton (text ("AlertDialogWindow_DownloadFromPlektraNET_Duplicate_OverwriteButton"), 2);
            window.addButton (text ("Common_Action_Cancel"), 3, juce::KeyPress (juce::KeyPress::escapeKey));
            choice = window.runModalLoop();
        }
        if (choice == 1)
        {
            juce::XmlElement copy (element);
            // The same new ID serves as "ID" and "OriginalID", so the copy stands on its own and
            // is not taken for the program already there.
            const auto fresh = newGuid().toString();
            copy.setAttribute ("ID", fresh);
            copy.setAttribute ("OriginalID", fresh);
            copy.setAttribute ("Place", "Local");
            newItem = manager->addItemFromXml (&copy, target, { true, true });
        }
        else if (choice == 2)
        {
            juce::XmlElement copy (element);
            copy.setAttribute ("Place", "Local");
            juce::Uuid foundOriginal (found.getStringAttribute ("OriginalID"));
            // An item without an original ID of its own is addressed by its "ID" instead.
            if (foundOriginal.isNull())
                foundOriginal = juce::Uuid (found.getStringAttribute ("ID"));
            if (! manager->replaceItemData (foundOriginal, copy))
            {
                // Nothing was written: the user hears so, and no "completed" box follows.
                CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, title,
                                                     text ("AlertDialogWindow_DownloadOverwriteFailed_Message"), text ("Common_Action_OK"));
                return;
            }
            // Overwriting makes no new item, so newItem stays null. This flag keeps the test below
            // from reporting a failure.
            overwritten = true;
        }
        else
            return;
    }
    else
    {
        juce::XmlElement copy (element);
        copy.setAttribute ("Place", "Local");
        // The service's ID may already name a folder, a library or another item here: the
        // download then lives under an ID of its own.
        if (idIsTaken (juce::Uuid (copy.getStringAttribute ("ID"))))
        {
            const auto fresh = newGuid().toString();
            copy.setAttribute ("ID", fresh);
            copy.setAttribute ("OriginalID", fresh);
        }
        newItem = manager->addItemFromXml (&copy, target, { true, true });
        if (newItem != nullptr)
        {
            // The row itself now stands for a program of the library: no DOWNLOAD button any more.
            CMBXScopedLock guard (manager->getTreeLock());
            // The row is changed only if the entry is still in the list; after a rebuild the
            // pointer must not be used.
            if (entryWithId (entryId) == entry)
                if (auto* e = entry->getXml())
                    e->setAttribute ("Place", "Local");
        }
    }
    // Reached with neither result when addItemFromXml gave no item, for a copy as well as for a
    // first download.
    if (newItem == nullptr && ! overwritten)
    {
        showIncompatibleProgramAlert();
        return;
    }
    if (searchManager != nullptr)
        searchManager->sendFavorite (originalId.toString());
    // A new item is also entered in the downloads library, which is made if it is missing. An
    // overwritten program gets no further entry there.
    if (newItem != nullptr)
        if (auto* downloads = manager->getLibrary (juce::Uuid (CPKLibraryManager::myDownloadsId), true))
            manager->addItem (newItem, downloads, { true, true });
    CPKDialogService::get().showMessage (juce::MessageBoxIconType::InfoIcon, title, text ("AldorSoftwareUpdate_DownloadFinished_Title"),
                                         text ("Common_Action_OK"));
    // The message box may have outlasted the view, so the refresh is posted only if the view still
    // exists. It redraws the row whose "Place" has changed.
    if (safe != nullptr)
        post (updateTableMessage);
}
