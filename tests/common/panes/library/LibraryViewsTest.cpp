/*
 * Checks the list views that show a library node: which view a node gets, the order of its rows,
 * what is remembered when a view is destroyed and built again, and the commands and threads that
 * work on it. A view takes its layout, scroll position and selection from the nodes, so many tests
 * save through one view and read through a fresh one. Entries of a user list are references, so
 * songs are compared through owner. Search manager, command hooks and search starter are shared by
 * the whole process, so a test that sets one puts it back before it ends.
 */
#include "common/panes/iteminfo/CPKGetInfoMultiPane.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/panes/library/CPKFolderView.h"
#include "common/panes/library/CPKLibraryDragText.h"
#include "common/panes/library/CPKListPane.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/panes/library/CPKOnlineLibraryView.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"

#include <thread>

namespace
{
// Column IDs of the LocalLibrary and Folder sections.
constexpr int statusColumn = 1, nameColumn = 10, artistColumn = 12, timeColumn = 19;

// Gives one song ID per row, in the order shown. A reference entry yields the ID of its owner; a
// song without an owner yields its own, so rows of folders, user lists and master libraries can be
// compared with each other.
juce::StringArray masterIdsOf (CPKLocalListViewBase& view)
{
    juce::StringArray ids;
    for (int row = 0; row < view.getNumRows(); ++row)
    {
        auto* entry = view.getRowItem (row);
        ids.add ((entry->owner != nullptr ? entry->owner->id : entry->id).toString());
    }
    return ids;
}

// Sets the header and sorts right away, so the caller can read the rows in the next line without
// running the message loop for the header's own notification.
void sortBy (CPKLocalListViewBase& view, int column, bool forwards)
{
    view.getTable()->getHeader().setSortColumnId (column, forwards);
    view.sortByHeaderColumn();
}
} // namespace

using LibraryViews = LibraryBrowserFixture;

TEST_F (LibraryViews, EachNodeKindGetsItsView)
{
    auto folder = createLibraryListView (node (generatedFolder), {}, {});
    EXPECT_NE (dynamic_cast<CPKFolderView*> (folder.get()), nullptr);
    auto list = createLibraryListView (node (listId (0)), {}, {});
    EXPECT_NE (dynamic_cast<CPKLocalLibraryView*> (list.get()), nullptr);
    auto online = createLibraryListView (node (CPKLibraryManager::topHitId), {}, {});
    EXPECT_NE (dynamic_cast<CPKOnlineLibraryView*> (online.get()), nullptr);
    // No node at all is a valid request: the result is an empty plain component, not a null
    // pointer, so a caller can show it without a check.
    for (auto* other : { (CPKLibData*) nullptr })
    {
        auto empty = createLibraryListView (other, {}, {});
        ASSERT_NE (empty, nullptr);
        EXPECT_EQ (dynamic_cast<CPKLibraryListViewBase*> (empty.get()), nullptr);
        EXPECT_EQ (empty->getNumChildComponents(), 0);
    }
}

// The folder's rows against an independent reading of the same file: every song of the lists below
// the folder once, by song ID, then sorted as python sorts (stable, str.casefold for text).
TEST_F (LibraryViews, FolderRowsAndSortOrdersMatchPython)
{
    CPKFolderView view (node (generatedFolder));
    view.setSize (800, 400);
    struct Case
    {
        int column;
        bool forwards;
        const char* attribute;
        const char* kind;
    };
    // Text and number columns are both taken forwards and backwards, as they compare differently.
    // Column 0 means no sorting, so it shows the order in which the folder collects its songs, and
    // the script leaves its list unsorted too.
    const Case cases[] = { { 0, true, "Name", "none" },         { nameColumn, true, "Name", "text" },
                           { nameColumn, false, "Name", "text" }, { artistColumn, true, "Artist", "text" },
                           { timeColumn, true, "Time", "number" }, { timeColumn, false, "Time", "number" } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.attribute) + " " + c.kind + (c.forwards ? " forwards" : " backwards"));
        if (c.column == 0)
        {
            view.getTable()->getHeader().setSortColumnId (0, true);
            view.sortByHeaderColumn();
        }
        else
            sortBy (view, c.column, c.forwards);
        // The script gets the library file on disk, the folder's ID and the attribute to sort by,
        // so it collects the songs by itself and shares nothing with the view but the file.
        juce::StringArray args { script ("library_oracle.py"), libraryFile.getFullPathName(), generatedFolder, c.attribute, c.kind };
        if (! c.forwards)
            args.add ("reverse");
        const auto oracle = runPython (args);
        ASSERT_EQ (oracle.exitCode, 0) << oracle.output;
        auto expected = juce::StringArray::fromLines (oracle.output.trim());
        const auto rows = masterIdsOf (view);
        // The counts come first: a song shown twice or left out then shows up as a wrong number,
        // apart from a mere difference in order.
        ASSERT_EQ (rows.size(), expected.size());
        EXPECT_EQ (rows, expected);
    }
}

// Compares the entries' own IDs and not the songs', since the status column is about places in
// this list, and a place belongs to the entry.
TEST_F (LibraryViews, StatusOrderIsTheListsOwnOrderAndItsReverse)
{
    CPKLocalLibraryView view (node (listId (1)), {});
    auto* list = node (listId (1));
    juce::StringArray own;
    for (auto* entry : list->children)
        own.add (entry->id.toString());
    auto ids = [&] {
        juce::StringArray out;
        for (int row = 0; row < view.getNumRows(); ++row)
            out.add (view.getRowItem (row)->id.toString());
        return out;
    };
    sortBy (view, statusColumn, true);
    EXPECT_EQ (ids(), own);
    // Backwards is the exact mirror of the list. Row 0 then holds the last entry, whose orderIndex
    // still counts from the front: in a list of 12 it is 11.
    sortBy (view, statusColumn, false);
    juce::StringArray reversed;
    for (int i = own.size(); --i >= 0;)
        reversed.add (own[i]);
    EXPECT_EQ (ids(), reversed);
    // The number shown is the place in the list whatever the sort.
    EXPECT_EQ (view.getRowItem (0)->orderIndex, own.size() - 1);
}

// The first view lives in a block of its own, so it is gone before the second is built and the
// selection has to come from the library. Song IDs are kept for the comparison because they stay
// valid without the view.
TEST_F (LibraryViews, SelectionMarksSurviveTheViewsRecreationAndShowInOtherLists)
{
    juce::StringArray chosen;
    {
        CPKLocalLibraryView view (node (listId (0)), {});
        view.setSize (800, 400);
        juce::SparseSet<int> rows;
        // A range leaves out its end, so { 1, 2 } is row 1 alone and { 3, 4 } is row 3. The gap
        // between them shows that single rows are remembered and not a span.
        rows.addRange ({ 1, 2 });
        rows.addRange ({ 3, 4 });
        // The notification is needed: it tells the view about the change, and the view puts the
        // marks on the songs.
        view.getTable()->setSelectedRows (rows, juce::sendNotification);
        chosen = { view.getRowItem (1)->owner->id.toString(), view.getRowItem (3)->owner->id.toString() };
    }
    CPKLocalLibraryView again (node (listId (0)), {});
    ASSERT_EQ (again.getSelectedRows().size(), 2);
    juce::StringArray selected;
    for (int i = 0; i < again.getSelectedRows().size(); ++i)
        selected.add (again.getRowItem (again.getSelectedRows()[i])->owner->id.toString());
    EXPECT_EQ (selected, chosen);

    // The marks are on the songs: All Music shows the same two selected.
    CPKLocalLibraryView master (node (CPKLibraryManager::allMusicId), {});
    const auto rows = master.getSelectedRows();
    ASSERT_EQ (rows.size(), 2);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_TRUE (chosen.contains (master.getRowItem (rows[i])->id.toString()));
}

// The stored layout is JUCE's own table header text, so a stock header reads and writes it alike;
// fixed-width columns keep their width, and texts that are not a layout leave the resource's columns.
TEST_F (LibraryViews, HeaderLayoutRoundTripsThroughAStockHeader)
{
    auto* list = node (listId (2));
    {
        CPKLocalLibraryView view (list, {});
        auto& header = view.getTable()->getHeader();
        // Artist is moved to the place of Name, so the stored order differs from the resource's
        // and a layout that was never applied would be noticed. The false makes the index count
        // hidden columns as well.
        header.moveColumn (artistColumn, header.getIndexOfColumnId (nameColumn, false));
        header.setSortColumnId (artistColumn, false);
        view.saveHeaderLayout();
    }
    const auto stored = list->getXml()->getStringAttribute ("TableHeaderLayout");
    auto parsed = juce::parseXML (stored);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getIntAttribute ("sortedCol"), artistColumn);
    EXPECT_EQ (parsed->getStringAttribute ("sortForwards"), "0");

    juce::TableHeaderComponent stock;
    CPKLocalLibraryView shape (list, {});
    auto& shown = shape.getTable()->getHeader();
    // restoreFromString finds columns by ID and passes over those it does not know, so the stock
    // header first needs every ID the view has. The width of 100 is a placeholder that the stored
    // widths replace.
    for (int i = 0; i < shown.getNumColumns (false); ++i)
    {
        const int id = shown.getColumnIdOfIndex (i, false);
        stock.addColumn ({}, id, 100, 16, 500, juce::TableHeaderComponent::defaultFlags);
    }
    stock.restoreFromString (stored);
    EXPECT_EQ (stock.toString(), stored);
    // The view built from the node writes the same text as well, so saving and loading again and
    // again does not shift the layout.
    EXPECT_EQ (shown.toString(), stored);
    EXPECT_LT (shown.getIndexOfColumnId (artistColumn, false), shown.getIndexOfColumnId (nameColumn, false));

    // A stored width never changes a fixed column; a broken text gives the resource's layout.
    struct Case
    {
        const char* layout;
        int statusWidth;
        int sortColumn;
    };
    // The first text is a good layout: its sort column 10 is taken, but width 80 for column 1 is
    // not, as that column is fixed at the 46 pixels of the resource. The second has a sortedCol
    // too, yet under another root tag, so nothing of it is used and no column is sorted.
    const Case cases[] = { { "<TABLELAYOUT sortedCol=\"10\" sortForwards=\"1\"><COLUMN id=\"1\" visible=\"1\" width=\"80\"/></TABLELAYOUT>", 46, 10 },
                           { "<OTHER sortedCol=\"10\"/>", 46, 0 },
                           { "not xml at all", 46, 0 } };
    for (auto& c : cases)
    {
        list->getXml()->setAttribute ("TableHeaderLayout", c.layout);
        // Each text gets a new view and no restore call, because the stored layout is read while
        // the view is being built.
        CPKLocalLibraryView view (list, {});
        EXPECT_EQ (view.getTable()->getHeader().getColumnWidth (statusColumn), c.statusWidth) << c.layout;
        EXPECT_EQ (view.getTable()->getHeader().getSortColumnId(), c.sortColumn) << c.layout;
    }
}

// The position is stored as a proportion from 0 to 1 of the distance that can be scrolled, not in
// pixels, so it still fits when the pane or the list has another height. Numbers outside the range
// go to the nearer end, 7 to 1 and -3 to 0; text that is no number reads as 0.
TEST_F (LibraryViews, VerticalPositionIsClampedAndBadTextReadsAsTop)
{
    auto* list = node (CPKLibraryManager::allMusicId);
    struct Case
    {
        const char* stored;
        double expected;
    };
    const Case cases[] = { { "0.5", 0.5 }, { "0.37", 0.37 }, { "7", 1.0 }, { "-3", 0.0 }, { "abc", 0.0 }, { "nan", 0.0 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // A layout left on the node could bring its own sorting and columns, so it is removed and
        // the position is the one stored setting in play.
        list->getXml()->removeAttribute ("TableHeaderLayout");
        list->getXml()->setAttribute ("VerticalPosition", c.stored);
        CPKLocalLibraryView view (list, {});
        view.setSize (600, 200);
        auto* viewport = view.getTable()->getViewport();
        // The distance is the height of all rows minus the visible height. It is worked out on
        // each call because a change of the view's size changes it.
        auto scrollableNow = [viewport] { return viewport->getViewedComponent()->getHeight() - viewport->getViewHeight(); };
        // 3030 pixels to scroll, as a user's list may have, when the list is long enough for that.
        if (const int taller = scrollableNow() - 3030; taller > 0 && taller < 600)
            view.setSize (600, 200 + taller);
        // Has to come after the sizing: a proportion can become pixels only once there is a height
        // to scroll.
        view.restoreHeaderLayout();
        const int scrollable = scrollableNow();
        // With nothing to scroll, each position would be 0 and every case would pass without
        // testing anything.
        ASSERT_GT (scrollable, 0);
        // The nearest pixel, and the same proportion written back when it falls on a pixel.
        const int y = juce::roundToInt (c.expected * scrollable);
        EXPECT_EQ (viewport->getViewPositionY(), y) << "of " << scrollable;
        view.saveHeaderLayout();
        const double written = list->getXml()->getDoubleAttribute ("VerticalPosition");
        // At 3030 pixels, 0.37 means 1121.1 and the view stands at 1121. The proportion written
        // back is then slightly below 0.37, so it is compared by the pixel it leads to.
        EXPECT_EQ (juce::roundToInt (written * scrollable), y) << written;
        // Only a proportion that falls on a whole pixel can come back exactly: 0.5 of 3030 is
        // 1515, and 1515 / 3030 is 0.5 again.
        if (c.expected * scrollable == (double) y)
        {
            EXPECT_EQ (written, c.expected);
        }
    }
}

TEST_F (LibraryViews, DragDescriptionListsTheSelectedRowsInOrder)
{
    CPKLocalLibraryView view (node (listId (0)), {});
    juce::SparseSet<int> rows;
    // Added out of order on purpose. The set keeps its rows sorted, so the text must list 2, 5, 9,
    // the order on screen and not the order of clicking.
    for (int r : { 9, 2, 5 })
        rows.addRange ({ r, r + 1 });
    const auto text = view.getDragSourceDescription (rows).toString();
    auto doc = juce::parseXML (text);
    ASSERT_NE (doc, nullptr);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (doc->getTagName(), "LibraryItems");
    ASSERT_EQ (doc->getNumChildElements(), 3);
    int i = 0;
    for (int r : { 2, 5, 9 })
    {
        auto* item = doc->getChildElement (i++);
        auto* entry = view.getRowItem (r);
        EXPECT_EQ (item->getStringAttribute ("ID"), entry->id.toString());
        // A reference entry is described by the song it stands for.
        EXPECT_EQ (item->getStringAttribute ("OriginalID"), entry->owner->id.toString());
        EXPECT_EQ (item->getStringAttribute ("Type"), "Music");
        EXPECT_EQ (item->getStringAttribute ("Name"), entry->getXml()->getStringAttribute ("Name"));
    }
    // The reader used on the receiving side must find the same three items, which ties the text
    // written by a drag to what a drop understands.
    EXPECT_EQ (plektra::librarydrag::readItemIds (text).size(), 3u);
}

// Commands 101 and 111 act on the selection of the current list view only.
TEST_F (LibraryViews, NewListAndGetInfoFollowTheSelection)
{
    auto* commands = CPKCommandManager::instance();
    auto* gui = CPKGuiManager::instance();
    // Connects the command manager with the list views for this test: commands that concern a list
    // are passed on to performListViewCommand, which picks the current view.
    CPKCommandManager::hooks().listViewCommand = [] (int id) { CPKLibraryListViewBase::performListViewCommand (id); };
    auto view = std::make_unique<CPKLocalLibraryView> (node (listId (0)), juce::Uuid());
    juce::SparseSet<int> rows;
    for (int r : { 4, 1, 7 })
        rows.addRange ({ r, r + 1 });
    view->getTable()->setSelectedRows (rows, juce::sendNotification);
    // Three rows are selected already, so what keeps the commands disabled is that this view is
    // not the current one yet.
    EXPECT_FALSE (commands->isCommandEnabled (101)); // not the current view
    EXPECT_FALSE (commands->isCommandEnabled (111));
    // Making the view current is followed by an explicit update, so that the enabled states are
    // worked out again from its selection.
    gui->setCurrentListView (view.get());
    view->updateCommandStates();
    EXPECT_TRUE (commands->isCommandEnabled (101));
    EXPECT_TRUE (commands->isCommandEnabled (111));

    juce::StringArray expectedNames, expectedSongs;
    for (int r : { 1, 4, 7 })
    {
        expectedNames.add (view->getRowItem (r)->getXml()->getStringAttribute ("Name"));
        expectedSongs.add (view->getRowItem (r)->owner->id.toString());
    }
    // Get Info opens the item information window on the three items, in row order.
    juce::StringArray shownNames;
    // Get Info runs the window modally and returns when it is closed, so nothing after the command
    // could read it. This timer runs inside the modal loop, notes the names shown and closes the
    // window.
    struct CloseInfoWindow : juce::Timer
    {
        juce::StringArray* names = nullptr;
        void timerCallback() override
        {
            auto* window = dynamic_cast<CPKItemInfoWindow*> (juce::Component::getCurrentlyModalComponent());
            // The timer may fire before the window is up; it then simply tries again at the next
            // tick.
            if (window == nullptr)
                return;
            stopTimer();
            if (auto* page = dynamic_cast<CPKGetInfoMultiPane*> (window->getPage()))
                for (auto* item : page->getItems())
                    names->add (item->getXml()->getStringAttribute ("Name"));
            // Closes the window even when its page is not the expected one. The names then stay
            // empty and the comparison fails, instead of the test hanging in the modal loop.
            window->exitModalState (0);
        }
    } closer;
    closer.names = &shownNames;
    // Must be started before the command, because that call does not come back until the window
    // has been closed.
    closer.startTimer (10);
    commands->performCommand (111, true);
    EXPECT_EQ (shownNames, expectedNames);

    auto* myLibrary = node (CPKLibraryManager::myLibraryFolderId);
    const auto before = myLibrary->children.size();
    // Command 101 makes a list of the selected songs at the end of My Library and selects it. Its
    // entries are new references, so they are compared with the songs through owner.
    commands->performCommand (101, true);
    ASSERT_EQ (myLibrary->children.size(), before + 1);
    auto* made = myLibrary->children.back();
    juce::StringArray songsInList;
    for (auto* entry : made->children)
        songsInList.add (entry->owner->id.toString());
    EXPECT_EQ (songsInList, expectedSongs);
    EXPECT_EQ (library->getSelectedLibraryId(), made->id);

    view->getTable()->setSelectedRows ({}, juce::sendNotification);
    EXPECT_FALSE (commands->isCommandEnabled (101));
    // The manager holds a plain pointer to the view, so it is cleared before the view is destroyed
    // at the end of the test.
    gui->setCurrentListView (nullptr);
    CPKCommandManager::hooks() = {};
}

// An import thread adds songs to the list on screen while a search thread answers and the message
// thread sorts: every notification only posts, a waiting refresh is not posted again, and in the
// end every row is there.
TEST_F (LibraryViews, ImportSearchAndSortTogether)
{
    auto* list = node (listId (3));
    library->setSelectedLibrary (list, false);
    CPKLocalLibraryView view (list, {});
    view.setSize (800, 400);
    const int existing = view.getNumRows();

    std::vector<std::pair<std::unique_ptr<juce::XmlElement>, juce::Uuid>> requests;
    std::mutex requestsLock;
    // Instead of starting a real search, each request is put in a queue for the thread below. The
    // queue is used from more than one thread, so it is touched under the lock only.
    CPKLibraryListViewBase::localSearchStarter() = [&] (const juce::String&, std::unique_ptr<juce::XmlElement> xml, const juce::Uuid& id) {
        std::lock_guard<std::mutex> guard (requestsLock);
        requests.emplace_back (std::move (xml), id);
    };
    CPKSearchManager::instance()->setSearchText ("a");
    pump();

    std::atomic<bool> done { false };
    constexpr int added = 1000;
    std::thread importer ([&] {
        for (int i = 0; i < added; ++i)
        {
            juce::XmlElement e ("Item");
            e.setAttribute ("Type", "Music");
            // Counting up from 0x7000 and filling to 32 digits gives every song a valid ID of its
            // own, from ...7000 to ...73e7. Two equal IDs could merge and make the final count
            // wrong.
            e.setAttribute ("ID", juce::String::toHexString (0x7000 + i).paddedLeft ('0', 32));
            e.setAttribute ("Name", "imported " + juce::String (i));
            library->addItemFromXml (&e, list, { true, true });
        }
        done = true;
    });
    std::thread searcher ([&] {
        while (! done)
        {
            std::pair<std::unique_ptr<juce::XmlElement>, juce::Uuid> request;
            {
                // The lock covers just the taking of a request. The answer is given outside it,
                // since the starter takes the same lock and a std::mutex cannot be locked twice by
                // one thread.
                std::lock_guard<std::mutex> guard (requestsLock);
                if (! requests.empty())
                {
                    request = std::move (requests.back());
                    requests.pop_back();
                }
            }
            if (request.first == nullptr)
            {
                std::this_thread::yield();
                continue;
            }
            // The answer lists every ID it was asked about, so the search hides none of them, and
            // it carries the request's own ID so that the view can tell which question it belongs
            // to.
            juce::XmlElement results ("Results");
            for (auto* item : request.first->getChildIterator())
                results.createNewChildElement ("Item")->setAttribute ("ID", item->getStringAttribute ("ID"));
            view.searchResultsReady (CPKSearchManager::instance(), &results, request.second);
        }
    });
    int sorts = 0;
    while (! done)
    {
        // Alternates between a text sort and the list's own order, so the rows are really
        // rearranged each time while songs arrive. The short pump() lets the posted refreshes in
        // between two sorts.
        sortBy (view, (sorts++ % 2) == 0 ? nameColumn : statusColumn, true);
        pump (5);
    }
    // Both threads use locals of this function by reference, so they must have ended before
    // anything here goes away.
    importer.join();
    searcher.join();
    // The searcher stops with the import and may leave requests unanswered. Clearing the search
    // makes the final rows independent of them, and the longer pump() lets the last refresh
    // through.
    CPKSearchManager::instance()->setSearchText ({});
    pump (200);
    CPKLibraryListViewBase::localSearchStarter() = {};
    EXPECT_EQ (view.getNumRows(), existing + added);
    // Shows that the message thread sorted at least once while the import was running; otherwise
    // nothing would have overlapped.
    EXPECT_GT (sorts, 0);
}

TEST_F (LibraryViews, NameCellEditWritesTheSongAndOnlyARealChangeTellsTheListeners)
{
    CPKLocalLibraryView view (node (listId (0)), {});
    auto* entry = view.getRowItem (0);
    struct Heard : CPKLibraryListener
    {
        // Atomic, so the count stays right whichever thread a notification comes from.
        std::atomic<int> modified { 0 };
        void itemModified (CPKLibraryManager*, CPKLibData*) override { ++modified; }
    } heard;
    library->addListener (&heard);
    CPKListCellName cell;
    cell.setAttributeName ("Name");
    cell.setItem (entry);
    const auto old = entry->owner->getXml()->getStringAttribute ("Name");
    // Committing the old name must pass without a notification, so leaving the cell unchanged does
    // not mark the song as modified.
    cell.getLabel().setText (old, true);
    EXPECT_EQ (heard.modified.load(), 0);
    cell.getLabel().setText ("Renamed song", true);
    // The cell was given the entry, but the new name is expected in the song behind it, where
    // every list that refers to the song finds it. DateModified is written along with it.
    EXPECT_EQ (entry->owner->getXml()->getStringAttribute ("Name"), "Renamed song");
    EXPECT_TRUE (entry->owner->getXml()->hasAttribute ("DateModified"));
    EXPECT_EQ (heard.modified.load(), 1);
    library->removeListener (&heard);
}

// An empty view has two reasons and a text for each: the list has no songs, or a search is active
// and found none. The search text decides, so the same empty list changes its message as soon as
// one is set.
TEST_F (LibraryViews, EmptyListShowsItsText)
{
    const auto id = library->addLibrary ("Empty", "Local", juce::Uuid (CPKLibraryManager::myLibraryFolderId), {});
    CPKLocalLibraryView view (library->findNode (id, nullptr, true), {});
    view.setSize (400, 200);
    EXPECT_EQ (view.getNumRows(), 0);
    EXPECT_EQ (view.getEmptyListText(), CMBXResource::instance()->getString ("ListView_SourceListEmpty"));
    CPKSearchManager::instance()->setSearchText ("zzz");
    EXPECT_EQ (view.getEmptyListText(), CMBXResource::instance()->getString ("ListView_DataNotFound"));
    // The search manager outlives this test, so a text left in it would filter the views of the
    // tests that follow.
    CPKSearchManager::instance()->setSearchText ({});
}
