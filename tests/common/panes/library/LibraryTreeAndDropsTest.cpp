/*
 * Drives the library tree, its row component and the library tables through what a user does with
 * them: opening folders, selecting, renaming, dragging nodes and songs, dropping files. Small
 * helpers build the drag texts, which go to the accept and drop functions, and the effect is read
 * back from the nodes' parents, children and XML. Where a change reaches a view through the
 * message loop, the test changes the library, runs pump() and then looks the row up by node ID.
 * Drop row arithmetic and column counts are checked with python and xmllint, so those expected
 * values do not come from the code under test.
 */
#include "common/panes/library/CPKLibraryDragText.h"
#include "common/panes/library/CPKLibraryImports.h"
#include "common/panes/library/CPKLibraryTableListBoxes.h"
#include "common/panes/library/CPKLibraryTreeView.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"

namespace drag = plektra::librarydrag;

namespace
{
// The text is built from the node's own XML, the same form a drag of a tree row carries, so a case
// can name a node instead of spelling out markup.
juce::String treeNodeText (CPKLibData* n) { return drag::describeTreeNode (*n->getXml()); }

// Gives the text of a song drag in its smallest form: a LibraryItems root with one Item per ID, in
// the order given. The IDs are not checked here, so a test can put in whatever it wants the
// receiver to judge.
juce::String itemsText (std::initializer_list<juce::String> ids)
{
    juce::XmlElement root ("LibraryItems");
    for (auto& id : ids)
        root.createNewChildElement ("Item")->setAttribute ("ID", id);
    return drag::writeDocument (root);
}

// Source component and position stay empty, so a table's answer to isInterestedInDragSource has to
// come from the description text and the table's own state.
juce::DragAndDropTarget::SourceDetails details (const juce::String& text)
{
    return { text, nullptr, {} };
}
} // namespace

using LibraryTree = LibraryBrowserFixture;

// The state is written by one tree and read by a second one built later. The inner block matters:
// it destroys the first tree before the preferences section is read, and no save call is made in
// between.
TEST_F (LibraryTree, OpenFoldersAndScrollComeBackFromThePreferences)
{
    auto* prefs = CPKPreferences::instance();
    {
        CPKLibraryTreeView tree ("LibraryTreeView");
        tree.setSize (200, 120);
        // Passing true is what leaves these three nodes open for the second tree to find; the
        // local folder is looked up with false and has to come back closed. Without that fourth
        // node, a tree that simply opened everything would pass too.
        ASSERT_NE (tree.findItemByUniqueName (CPKLibraryManager::myLibraryFolderId, true), nullptr);
        ASSERT_NE (tree.findItemByUniqueName (generatedFolder, true), nullptr);
        ASSERT_NE (tree.findItemByUniqueName (deeperFolder, true), nullptr);
        tree.findItemByUniqueName (CPKLibraryManager::localFolderId, false);
    }
    auto* section = prefs->getSectionElement (CPKLibraryTreeView::stateSection, false);
    ASSERT_NE (section, nullptr);
    ASSERT_NE (section->getFirstChildElement(), nullptr);
    EXPECT_TRUE (section->getFirstChildElement()->hasAttribute ("scrollPos"));

    CPKLibraryTreeView again ("LibraryTreeView");
    for (auto* id : { CPKLibraryManager::myLibraryFolderId, generatedFolder, deeperFolder })
    {
        auto* item = again.findItemForNode (again.getRootItem(), juce::Uuid (id));
        ASSERT_NE (item, nullptr) << id;
        EXPECT_TRUE (item->isOpen()) << id;
    }
    auto* local = again.findItemForNode (again.getRootItem(), juce::Uuid (CPKLibraryManager::localFolderId));
    ASSERT_NE (local, nullptr);
    EXPECT_FALSE (local->isOpen());
}

// Covers a stored section that is well-formed XML but of no use as openness: a closed state with
// an unknown ID, and an element of another name. In both cases the root must be open and have
// rows, since otherwise the user would face an empty pane.
TEST_F (LibraryTree, OpennessTextThatIsNoTreeStateGivesTheDefaults)
{
    for (auto* text : { "<CLOSED id=\"x\"/>", "<Nonsense/>" })
    {
        auto* section = new juce::XmlElement (CPKLibraryTreeView::stateSection);
        // release() gives the parsed element to the section, which owns its children from then on,
        // so it must not be deleted here as well.
        if (auto parsed = juce::parseXML (text))
            section->addChildElement (parsed.release());
        CPKPreferences::instance()->setSectionElement (section);
        CPKLibraryTreeView tree ("LibraryTreeView");
        EXPECT_TRUE (tree.getRootItem()->isOpen()) << text;
        EXPECT_GT (tree.getRootItem()->getNumSubItems(), 0) << text;
    }
    // Text that is not XML at all is turned down one step earlier, by the parser itself, which
    // returns null instead of an element.
    EXPECT_EQ (CPKLibraryTreeView::parseOpenness ("garbage"), nullptr);
}

// The selection is made on the library and not on the tree, so the row can only become selected if
// the tree follows the manager. The list lies two folders down, which makes the tree open the path
// to it first.
TEST_F (LibraryTree, SelectingANodeElsewhereOpensThePathAndSelectsItsRowOnly)
{
    CPKLibraryTreeView tree ("LibraryTreeView");
    auto* target = node (listId (5)); // inside Deeper, inside Generated
    library->setSelectedLibrary (target, false);
    pump();
    auto* row = tree.findItemForNode (tree.getRootItem(), target->id);
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->isSelected());
    EXPECT_EQ (tree.getNumSelectedItems(), 1);
    EXPECT_TRUE (tree.findItemForNode (tree.getRootItem(), juce::Uuid (deeperFolder))->isOpen());
}

// Goes through the label of a row component, as typing a new name would. The name has to end up in
// the node's Name attribute, and listeners must hear one contents change for it.
TEST_F (LibraryTree, RenameGoesIntoTheNodeAndTellsTheLibrary)
{
    CPKLibraryTreeView tree ("LibraryTreeView");
    struct Heard : CPKLibraryListener
    {
        int contents = 0;
        void libraryContentsChanged (CPKLibraryManager*, CPKLibData*) override { ++contents; }
    } heard;
    library->addListener (&heard);
    auto* row = tree.findItemForNode (tree.getRootItem(), juce::Uuid (CPKLibraryManager::myLibraryFolderId));
    row->setOpen (true);
    auto* listRow = tree.findItemForNode (tree.getRootItem(), juce::Uuid (generatedFolder));
    ASSERT_NE (listRow, nullptr);
    auto component = listRow->createItemComponent();
    auto* rowComponent = dynamic_cast<CPKLibraryTreeViewItemComponent*> (component.get());
    ASSERT_NE (rowComponent, nullptr);
    EXPECT_TRUE (rowComponent->editable);
    rowComponent->getLabel().setText ("Renamed", true);
    EXPECT_EQ (node (generatedFolder)->getXml()->getStringAttribute ("Name"), "Renamed");
    EXPECT_EQ (heard.contents, 1);
    // The same text again is no change: the counter stays at 1, so committing an untouched label
    // does not make every listener refresh.
    rowComponent->getLabel().setText ("Renamed", true);
    EXPECT_EQ (heard.contents, 1);
    // The listener is a local of this test, while the library holds a pointer to it. It has to be
    // taken off before the function returns.
    library->removeListener (&heard);
}

// What the tree's rows accept, as a table: a folder never goes into itself or below itself.
TEST_F (LibraryTree, RowsAcceptWhatTheirKindTakes)
{
    auto* generated = node (generatedFolder);
    auto* deeper = node (deeperFolder);
    auto* userList = node (listId (0));
    auto* allMusic = node (CPKLibraryManager::allMusicId);
    auto* local = node (CPKLibraryManager::localFolderId);
    auto* myLibrary = node (CPKLibraryManager::myLibraryFolderId);
    // Children of All Music are the songs themselves, so this is a song's own ID and not the ID of
    // an entry in some user list.
    const auto song = allMusic->children[0]->id.toString();
    struct Case
    {
        const char* what;
        CPKLibData* target;
        juce::String text;
        bool accepted;
    };
    // Each refused case differs from an accepted one in a single respect. A list may go into
    // Deeper but Generated may not, because Deeper lies below Generated and the move would cut
    // both off from the tree. Songs fit a user list but neither a master library nor a folder. The
    // last two rows are malformed input: text that does not parse, and an ID of 2 digits where 32
    // are needed.
    const Case cases[] = {
        { "list onto a folder", deeper, treeNodeText (userList), true },
        { "list onto the folder that holds it", generated, treeNodeText (userList), true },
        { "folder onto itself", generated, treeNodeText (generated), false },
        { "folder onto its own sub-folder", deeper, treeNodeText (generated), false },
        { "folder onto My Library", myLibrary, treeNodeText (generated), true },
        { "anything onto a folder that cannot be edited", local, treeNodeText (userList), false },
        { "songs onto a user list", userList, itemsText ({ song }), true },
        { "songs onto a master library", allMusic, itemsText ({ song }), false },
        { "songs onto a folder", generated, itemsText ({ song }), false },
        { "node onto a list", userList, treeNodeText (generated), false },
        { "text that is not XML", userList, "<<<", false },
        { "a node ID that is not 32 digits", deeper,
          "<?xml version=\"1.0\"?><LibraryTreeViewItem><Library ID=\"12\"/></LibraryTreeViewItem>", false },
    };
    for (auto& c : cases)
        EXPECT_EQ (CPKLibraryTreeViewItemComponent::acceptsDescription (*library, c.target, c.text), c.accepted) << c.what;
}

// Calls the drop directly, without asking acceptsDescription first, so the drop has to refuse bad
// input by itself. The steps build on each other: the user list is moved into Deeper and then
// receives songs there.
TEST_F (LibraryTree, DropsMoveNodesAndAddSongsOnce)
{
    auto* userList = node (listId (0));
    auto* deeper = node (deeperFolder);
    auto* generated = node (generatedFolder);

    // Into its own sub-folder: refused by the drop itself too, and by the manager.
    CPKLibraryTreeViewItemComponent::dropDescription (*library, deeper, treeNodeText (generated), nullptr);
    // The parent is still My Library, so the refused drop has left the node where it was instead
    // of detaching it first.
    EXPECT_EQ (generated->parent, node (CPKLibraryManager::myLibraryFolderId));
    EXPECT_FALSE (library->moveNode (generated, deeper));

    CPKLibraryTreeViewItemComponent::dropDescription (*library, deeper, treeNodeText (userList), nullptr);
    EXPECT_EQ (userList->parent, deeper);
    // A node dropped on a folder goes to the end of its children, behind what was there already.
    EXPECT_EQ (deeper->children.back(), userList);

    auto* allMusic = node (CPKLibraryManager::allMusicId);
    const auto a = allMusic->children[0]->id.toString(), b = allMusic->children[1]->id.toString();
    const auto before = userList->children.size();
    juce::XmlElement root ("LibraryItems");
    // Four Items, two of which count: the second ID is malformed, and the third has the right 32
    // digits but belongs to no song. Bad IDs are passed over one by one, so b is still added
    // although it comes after them.
    for (auto& id : { a, juce::String ("not-an-id"), juce::String ("ffffffffffffffffffffffffffffffff"), b })
        root.createNewChildElement ("Item")->setAttribute ("ID", id);
    // Carries a valid song ID under another tag. If the drop went by the ID attribute alone, the
    // list would grow by three instead of two.
    root.createNewChildElement ("Other")->setAttribute ("ID", a);
    CPKLibraryTreeViewItemComponent::dropDescription (*library, userList, drag::writeDocument (root), nullptr);
    ASSERT_EQ (userList->children.size(), before + 2);
    // The new entries are references with IDs of their own, so the comparison goes through owner,
    // the song each one stands for. They sit at the old size and the place after it, in the order
    // of the text.
    EXPECT_EQ (userList->children[before]->owner->id.toString(), a);
    EXPECT_EQ (userList->children[before + 1]->owner->id.toString(), b);
    // Another root adds nothing.
    CPKLibraryTreeViewItemComponent::dropDescription (*library, userList, "<?xml version=\"1.0\"?><Items><Item ID=\"" + a + "\"/></Items>", nullptr);
    EXPECT_EQ (userList->children.size(), before + 2);
}

// Real files and directories are needed here, because a path is judged by what is on the disk as
// well as by its name. The first half checks acceptance by tree rows and tables, the second when
// the import runs.
TEST_F (LibraryTree, FileDropsOnRowsAndTables)
{
    auto dir = home.getChildFile ("drops");
    dir.getChildFile ("Songs").createDirectory();
    dir.getChildFile ("Tool.app").createDirectory();
    auto wav = dir.getChildFile ("a.wav");
    wav.replaceWithText ("x");
    auto txt = dir.getChildFile ("b.txt");
    txt.replaceWithText ("x");
    const auto songs = dir.getChildFile ("Songs").getFullPathName(), app = dir.getChildFile ("Tool.app").getFullPathName();
    struct Case
    {
        const char* what;
        juce::StringArray paths;
        bool row, table;
    };
    // Row and table agree except when a .app folder comes first and a wave file follows: the row
    // refuses, the table accepts. A text file in front of a wave file does not put off either of
    // them.
    const Case cases[] = {
        { "a text and a wave file", { txt.getFullPathName(), wav.getFullPathName() }, true, true },
        { "an ordinary folder", { songs }, true, true },
        { "a folder named .app", { app }, false, false },
        { "a folder named .app first", { app, wav.getFullPathName() }, false, true },
        { "only text files", { txt.getFullPathName() }, false, false },
    };
    auto* userList = node (listId (0));
    for (auto& c : cases)
    {
        EXPECT_EQ (CPKLibraryTreeViewItemComponent::acceptsFiles (userList, c.paths), c.row) << c.what;
        EXPECT_EQ (CPKLocalLibraryTableListBox::acceptsPaths (c.paths), c.table) << c.what;
    }
    // The same wave file that a user list takes is refused by a folder, which holds lists and not
    // songs.
    EXPECT_FALSE (CPKLibraryTreeViewItemComponent::acceptsFiles (node (generatedFolder), { wav.getFullPathName() }));

    // A drop imports after the drop call has returned, into the library it was dropped on.
    std::vector<std::pair<juce::StringArray, juce::Uuid>> imports;
    // The hook stands in for the import and only records what it was given. It receives a node
    // although importLater was given an ID, so the ID is resolved when the import runs. The list
    // of imports is captured by reference, which is why the hook is emptied again at the end of
    // the test.
    CPKLibraryImports::hook() = [&] (const juce::StringArray& paths, CPKLibData* target) { imports.emplace_back (paths, target->id); };
    CPKLibraryImports::importLater ({ wav.getFullPathName() }, userList->id);
    // Nothing may have run yet: the import waits for the message loop, so the drop call can return
    // first.
    EXPECT_TRUE (imports.empty());
    pump();
    ASSERT_EQ (imports.size(), 1u);
    EXPECT_EQ (imports[0].second, userList->id);
    CPKLibraryImports::hook() = {};
}

// A song drop on a table means a place in the library's order, so it is accepted while the table
// shows that order, column 1. Sorted by name (10) or with no sort column (0), a line between two
// rows would say nothing about a place in the library.
TEST_F (LibraryTree, TablesAcceptTheirDrags)
{
    auto* userList = node (listId (0));
    CPKLocalLibraryView view (userList, {});
    auto& table = *dynamic_cast<CPKLocalLibraryTableListBox*> (view.getTable());
    const auto rows = itemsText ({ userList->children[0]->id.toString() });
    table.getHeader().setSortColumnId (1, true);
    EXPECT_TRUE (table.isInterestedInDragSource (details (rows)));
    EXPECT_FALSE (table.isInterestedInDragSource (details ("not xml")));
    EXPECT_FALSE (table.isInterestedInDragSource (details (treeNodeText (userList))));
    table.getHeader().setSortColumnId (10, true);
    EXPECT_FALSE (table.isInterestedInDragSource (details (rows)));
    table.getHeader().setSortColumnId (0, true);
    EXPECT_FALSE (table.isInterestedInDragSource (details (rows)));

    CPKLocalLibraryView master (node (CPKLibraryManager::myRecordingsId), {});
    master.getTable()->getHeader().setSortColumnId (1, true);
    // Column 1 is already the sort column, so the order is no reason to refuse here. The attribute
    // is set after the view was built, and with it the table must turn down both songs and files.
    node (CPKLibraryManager::myRecordingsId)->getXml()->setAttribute ("CantEdit", "1");
    EXPECT_FALSE (master.getTable()->isInterestedInDragSource (details (rows)));
    EXPECT_FALSE (master.getTable()->isInterestedInFileDrag ({ home.getFullPathName() }));

    // A folder's table is the other way round: it takes tree nodes and refuses songs and files. It
    // needs no view for these answers, hence the null argument.
    CPKFolderTableListBox folderTable (nullptr);
    EXPECT_TRUE (folderTable.isInterestedInDragSource (details (treeNodeText (userList))));
    EXPECT_FALSE (folderTable.isInterestedInDragSource (details (rows)));
    EXPECT_FALSE (folderTable.isInterestedInFileDrag ({ home.getFullPathName() }));
}

// The row a drop goes before, against python's arithmetic of the same values (truncation toward
// zero, then at most the row count), and the worked values: 16-pixel rows, pointer 7 pixels below
// the top of row 3 gives 3, 8 pixels gives 4.
TEST_F (LibraryTree, DropRowMatchesPython)
{
    // With a 22-pixel header and 10 rows, y is 77 and the sum is (77 - 22 + 8) / 16 = 63 / 16,
    // which truncates to 3. One pixel further it is 64 / 16 = 4, so the step lies at the middle of
    // a row.
    EXPECT_EQ (CPKLocalListViewBase::dropRow (22 + 3 * 16 + 7, 0, 22, 16, 10), 3);
    EXPECT_EQ (CPKLocalListViewBase::dropRow (22 + 3 * 16 + 8, 0, 22, 16, 10), 4);
    juce::StringArray lines;
    juce::String values;
    // 72 combinations, chosen to reach both limits. Pointer 0 without scroll lies inside the
    // header and gives -14 / 16, so row 0. Pointer 1000 with scroll 160 gives 1146 / 16 = 71,
    // which is cut to the row count, 50 at most. Zero rows must always give 0.
    for (int y : { 0, 5, 22, 29, 30, 100, 400, 1000 })
        for (int scroll : { 0, 7, 160 })
            for (int rows : { 0, 3, 50 })
                values << y << " " << scroll << " 22 16 " << rows << "\n";
    const auto oracle = runPython ({ "-c", "import math,sys\n"
                                           "for line in sys.argv[1].split('\\n'):\n"
                                           "  if not line: continue\n"
                                           "  y,s,h,r,n=map(int,line.split())\n"
                                           "  print(max(0,min(n,math.trunc((s+y-h+r//2)/r))))",
                                     values });
    ASSERT_EQ (oracle.exitCode, 0) << oracle.output;
    // Trimmed first, because the newline after python's last number would otherwise count as one
    // more, empty line.
    const auto expected = juce::StringArray::fromLines (oracle.output.trim());
    int i = 0;
    // Input lines and python's answers are matched by position alone, so both must keep the same
    // order.
    for (auto& line : juce::StringArray::fromLines (values.trim()))
    {
        auto v = juce::StringArray::fromTokens (line, " ", "");
        EXPECT_EQ (juce::String (CPKLocalListViewBase::dropRow (v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue(),
                                                                v[3].getIntValue(), v[4].getIntValue())),
                   expected[i++])
            << line;
    }
}

// Counts columns and menu items in the resource with xmllint, apart from the program's own reading
// of it. A column added, removed or made editable in the XML changes a number here, and the table
// has to be changed with it.
TEST_F (LibraryTree, ColumnResourceCountsByXmllint)
{
    struct Case
    {
        const char* xpath;
        int count;
    };
    const Case cases[] = {
        { "count(/TableListBox/LocalLibrary/Columns/Column)", 18 },
        { "count(/TableListBox/OnlineLibrary/Columns/Column)", 17 },
        { "count(/TableListBox/Folder/Columns/Column)", 18 },
        { "count(/TableListBox/LocalLibrary/Columns/Column[@Editable='1'])", 7 },
        { "count(/TableListBox/OnlineLibrary/Columns/Column[@Editable])", 0 },
        { "count(/TableListBox/Folder/Columns/Column[@ID='1' and @Width='20' and not(@Sortable)])", 1 },
        { "count(/TableListBox/LocalLibrary/Columns/Column[@ID='1' and @Width='46' and @Sortable='1'])", 1 },
        { "count(//Column[@MinWidth or @MaxWidth or @SortedForwards or @SortedBackwards])", 0 },
        { "count(/TableListBox/LocalLibrary/ItemPopup/MenuItem)", 5 },
        { "count(/TableListBox/OnlineLibrary/ItemPopup/MenuItem[@CommandID='111'])", 1 },
        { "count(//Column[@Attr='Status' or @Attr='Type' or @Attr='AddToSequence'][@Resizable])", 0 },
    };
    for (auto& c : cases)
    {
        const auto run = runTool ({ "xmllint", "--xpath", c.xpath, PLEKTRA_COLUMNS_XML });
        // Checked before the number is read: getIntValue() gives 0 for text that does not start
        // with a number, so an error message from the tool would pass as a correct answer in the
        // cases that expect 0.
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.output.trim().getIntValue(), c.count) << c.xpath;
    }
}

// A rebuild keeps what was open but never brings back the old selection over the manager's.
TEST_F (LibraryTree, ANewListSelectedDuringTheRebuildStaysSelected)
{
    CPKLibraryTreeView tree ("LibraryTreeView");
    library->setSelectedLibrary (node (CPKLibraryManager::allMusicId), false);
    pump();
    // There is no pump() between adding the list and selecting it, so the tree's rebuild and the
    // new selection are both still to come when the loop runs. All Music was selected before and
    // must not win.
    const auto id = library->addLibrary ({}, "Local", juce::Uuid (CPKLibraryManager::myLibraryFolderId), {});
    library->selectLibraryById (id, false);
    pump (100);
    EXPECT_EQ (library->getSelectedLibraryId(), id);
    auto* row = tree.findItemForNode (tree.getRootItem(), id);
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->isSelected());
    EXPECT_EQ (tree.getNumSelectedItems(), 1);
}

// A list added to a tree taller than its pane (Ctrl+N) is scrolled into the pane's rows, drawn
// where the user looks.
TEST_F (LibraryTree, ANewListIsScrolledIntoView)
{
    CPKLibraryTreeView tree ("LibraryTreeView");
    tree.setSize (200, 60);
    pump (50);
    // If all rows fitted into 60 pixels, the new one would be visible without any scrolling and
    // the test would prove nothing.
    ASSERT_GT (tree.getViewport()->getViewedComponent()->getHeight(), 60);
    const auto id = library->addLibrary ({}, "Local", juce::Uuid (CPKLibraryManager::myLibraryFolderId), {});
    library->selectLibraryById (id, false);
    auto* row = static_cast<juce::TreeViewItem*> (nullptr);
    // Gives the row's top as seen in the pane: its place in the whole tree minus the scroll
    // position, so a row at 140 with the view at 100 gives 40. The row is looked up anew on each
    // call, since a rebuild replaces the items and an old pointer would dangle. A missing row
    // gives -1000, which can never pass as visible.
    auto rowTop = [&] {
        row = tree.findItemForNode (tree.getRootItem(), id);
        return row != nullptr ? row->getItemPosition (false).getY() - tree.getViewport()->getViewPositionY() : -1000;
    };
    EXPECT_TRUE (plektra::test::waitUntil ([&] {
        pump (20);
        const int top = rowTop();
        // The whole row has to fit, not just its top edge, so its height is added before comparing
        // with the pane.
        return top >= 0 && row != nullptr && top + row->getItemHeight() <= tree.getViewport()->getViewHeight();
    }, 20)) << "row at " << rowTop() << " of " << tree.getViewport()->getViewHeight();
}

// Rows dropped into the library's own order land after the row above the line (before the row
// below it when the order is reversed), in the order they were dragged.
TEST_F (LibraryTree, RowsDroppedOnTheTableMoveInTheLibrary)
{
    auto* list = node (listId (1));
    CPKLocalLibraryView view (list, {});
    view.setSize (800, 400);
    auto* table = view.getTable();
    // Reads the order from the library's children and not from the rows on screen, as the drop is
    // meant to change the library itself.
    auto ids = [&] {
        juce::StringArray out;
        for (auto* entry : list->children)
            out.add (entry->id.toString());
        return out;
    };
    const auto before = ids();
    const auto dragged = itemsText ({ before[0], before[1] });
    // dropRow turns this into (88 - 22 + 8) / 16 = 4, the gap between rows 3 and 4 counted from 0.
    // Rows 0 and 1 dropped there leave the library as 2, 3, 0, 1.
    const int yBelowRow3 = 22 + 4 * 16 + 2; // the line under row 3
    table->getHeader().setSortColumnId (1, true);
    // The header reports a new sort column later, through the message loop. Sorting at once makes
    // sure the drop sees rows that match the header.
    view.sortByHeaderColumn();
    view.tableItemDropped (table, dragged, nullptr, 100, yBelowRow3);
    auto after = ids();
    EXPECT_EQ (after[0], before[2]);
    EXPECT_EQ (after[1], before[3]);
    EXPECT_EQ (after[2], before[0]);
    EXPECT_EQ (after[3], before[1]);

    // Shown backwards: the anchor is the row below the line, the dragged IDs go in reverse.
    table->getHeader().setSortColumnId (1, false);
    view.sortByHeaderColumn();
    pump();
    // Noted before the drop, because afterwards another entry may stand in row 4. In a reversed
    // view the entry shown just above another comes right after it in the library, which is why
    // the dropped ID is looked for one place behind this one.
    const auto shown = view.getRowItem (4)->id.toString();
    view.tableItemDropped (table, itemsText ({ after[0] }), nullptr, 100, yBelowRow3);
    const auto last = ids();
    EXPECT_EQ (last[last.indexOf (shown) + 1], after[0]);
    // A drop must also take away the insertion line; -1 means that none is shown.
    EXPECT_EQ (view.getDropLineY(), -1);
}

// Rows dropped above the first row shown go first in the library; shown backwards, rows dropped below
// the last row go first too (that is where the last row shown stands).
TEST_F (LibraryTree, RowsDroppedAtTheStartOfTheLibraryGoFirst)
{
    auto* list = node (listId (2));
    CPKLocalLibraryView view (list, {});
    auto* table = view.getTable();
    const int rows = (int) list->children.size();
    ASSERT_GT (rows, 4);
    // Tall enough for the header, every row and 40 pixels more, so nothing is scrolled and y can
    // be worked out from the row numbers alone.
    view.setSize (800, 22 + rows * 16 + 40);
    struct Case
    {
        bool forwards;
        int y;
    };
    // Forwards, y is 24 and gives 10 / 16 = 0, above the first row. Backwards, the pointer is 2
    // pixels above the end of the last row, which gives (rows * 16 + 6) / 16 = rows, below the
    // last one. Neither place has an entry on the side where the anchor would normally be.
    for (auto c : { Case { true, 22 + 2 }, Case { false, 22 + rows * 16 - 2 } })
    {
        SCOPED_TRACE (c.forwards ? "forwards" : "backwards");
        table->getHeader().setSortColumnId (1, c.forwards);
        view.sortByHeaderColumn();
        pump();
        // Taken anew in each round, since the first drop has already changed the order. The entry
        // at index 3 is not at the front, so finding it there shows that it moved; the unchanged
        // count shows that it was not copied.
        const auto moved = list->children[3]->id.toString();
        view.tableItemDropped (table, itemsText ({ moved }), nullptr, 100, c.y);
        EXPECT_EQ (list->children.front()->id.toString(), moved);
        EXPECT_EQ ((int) list->children.size(), rows);
    }
}
