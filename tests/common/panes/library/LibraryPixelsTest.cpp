#include "common/panes/library/CPKFolderView.h"
#include "common/panes/library/CPKLibraryTreeView.h"
#include "common/panes/library/CPKListCells.h"
#include "common/panes/library/CPKListPane.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/panes/library/CPKOnlineLibraryView.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/common/gui/InterfaceLanguage.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/TextContrastAudit.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
juce::File artefact (const juce::String& name)
{
    auto dir = juce::File (juce::String (plektra::test::binaryDir().string())).getChildFile ("artefacts");
    dir.createDirectory();
    return dir.getChildFile (name);
}

void save (const juce::Image& image, const juce::String& name)
{
    juce::PNGImageFormat png;
    auto file = artefact (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    png.writeImageToStream (image, out);
}

// The y of the middle of a row of a table whose header is 22 pixels and rows 16.
int rowMiddle (int row) { return 22 + row * 16 + 8; }
} // namespace

using LibraryPixels = LibraryBrowserFixture;

TEST_F (LibraryPixels, RowsSelectionSeparatorsAndTheDropLine)
{
    CPKLocalLibraryView view (node (listId (0)), {});
    view.setSize (700, 300);
    auto* table = view.getTable();
    table->getHeader().setSortColumnId (1, true);
    view.sortByHeaderColumn();
    table->selectRow (2);
    const int addColumnX = table->getHeader().getColumnPosition (table->getHeader().getIndexOfColumnId (3, true)).getX() + 30;
    auto shot = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getPixelAt (addColumnX, rowMiddle (0)).getARGB(), 0xFF333333u);
    EXPECT_EQ (shot.getPixelAt (addColumnX, rowMiddle (1)).getARGB(), 0xFF4D4D4Du);
    // Not focused: the pale selection colour in place of the row's (over what lies behind the view).
    const auto selected = shot.getPixelAt (addColumnX, rowMiddle (2));
    const auto expected = juce::Colour (0x2FC59B0A);
    EXPECT_NEAR (selected.getAlpha(), expected.getAlpha(), 1);
    EXPECT_NEAR (selected.getRed(), expected.getRed(), 6); // premultiplied storage rounds
    EXPECT_NEAR (selected.getGreen(), expected.getGreen(), 6);
    EXPECT_NEAR (selected.getBlue(), expected.getBlue(), 6);
    // The column separator darkens the row at the column's right edge.
    const int nameRight = table->getHeader().getColumnPosition (table->getHeader().getIndexOfColumnId (10, true)).getRight() - 1;
    EXPECT_LT (shot.getPixelAt (nameRight, rowMiddle (0)).getRed(), 0x33);

    // The drop line: white across the table at the row boundary under the pointer.
    ASSERT_TRUE (table->isPointInContentArea (100, rowMiddle (3), true, true));
    view.tableItemDragMove (table, {}, nullptr, 100, 22 + 3 * 16 + 2);
    EXPECT_EQ (view.getDropLineY(), 22 + 3 * 16);
    auto withLine = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (withLine.getPixelAt (addColumnX, view.getDropLineY()).getARGB(), 0xFFFFFFFFu);
    save (withLine, "library_view_rows.png");
    view.tableItemDragExit (table, {}, nullptr);
    EXPECT_EQ (view.getDropLineY(), -1);
}

TEST_F (LibraryPixels, ListPaneAtBothScreenSizes)
{
    library->setSelectedLibrary (node (CPKLibraryManager::allMusicId), false);
    for (auto size : { juce::Point<int> (1280, 1024), juce::Point<int> (1024, 600) })
    {
        CPKListPane pane;
        pane.setSize (size.x, size.y - 140);
        pump();
        auto* view = dynamic_cast<CPKLocalLibraryView*> (pane.getListView());
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (CPKGuiManager::instance()->getCurrentListView(), view);
        // The tree takes about 22 % of the width beside the 5-pixel bar.
        EXPECT_NEAR (pane.getTreePane()->getWidth(), (size.x - 5) * 0.22, 3.0);
        EXPECT_EQ (pane.getResizerBar()->getWidth(), 5);
        const auto shot = pane.createComponentSnapshot (pane.getLocalBounds(), true, 1.0f);
        save (shot, "list_pane_" + juce::String (size.x) + "x" + juce::String (size.y) + ".png");
        const auto viewTopLeft = view->getBounds().getTopLeft();
        const int x = viewTopLeft.x + view->getTable()->getHeader().getColumnPosition (3).getX() + 30;
        EXPECT_EQ (shot.getPixelAt (x, viewTopLeft.y + rowMiddle (0)).getARGB(), 0xFF333333u);
        EXPECT_EQ (shot.getPixelAt (x, viewTopLeft.y + rowMiddle (1)).getARGB(), 0xFF4D4D4Du);
    }
}

TEST_F (LibraryPixels, SelectingAnotherNodeReplacesTheViewOnTheNextTurn)
{
    CPKListPane pane;
    pane.setSize (900, 300);
    library->setSelectedLibrary (node (generatedFolder), false);
    pump();
    EXPECT_NE (dynamic_cast<CPKFolderView*> (pane.getListView()), nullptr);
    juce::Component::SafePointer<juce::Component> old (pane.getListView());
    library->selectLibraryById (juce::Uuid (CPKLibraryManager::topHitId), false);
    EXPECT_NE (old, nullptr); // still there inside the notification
    pump();
    EXPECT_EQ (old, nullptr);
    EXPECT_NE (dynamic_cast<CPKOnlineLibraryView*> (pane.getListView()), nullptr);
    EXPECT_EQ (CPKGuiManager::instance()->getCurrentListView(), pane.getListView());
}

// Revealing a row (as after songs were added) leaves a whole row right under the header: the first
// band of row colour below it is one row high, and the revealed row's number is drawn inside the
// view. A stored scroll is restored to its pixel.
TEST_F (LibraryPixels, TheFirstRowSeenIsWholeAfterARevealAndAStoredScrollKeepsItsPixel)
{
    CPKLocalLibraryView view (node ("3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"), {});
    view.setSize (700, 22 + 117); // the player pane's list: its view is no whole number of rows
    pump();
    auto* table = view.getTable();
    ASSERT_GE (table->getNumRows(), 100);
    const int addColumnX = table->getHeader().getColumnPosition (table->getHeader().getIndexOfColumnId (3, true)).getX() + 30;
    auto firstBand = [&] (const juce::Image& shot) {
        const auto colour = shot.getPixelAt (addColumnX, 22);
        int y = 22;
        while (y < shot.getHeight() && shot.getPixelAt (addColumnX, y) == colour)
            ++y;
        return y - 22;
    };
    auto revealed = [&] (int row) {
        view.postMessage (new CPKUuidMessage (CPKLocalListViewBase::revealItemMessage, view.getRowItemData (row)->id));
        pump();
    };
    const int rows = table->getNumRows();
    for (int row : { rows - 1, 40, 45, 3, rows - 2 })
    {
        SCOPED_TRACE (row);
        revealed (row);
        const auto shot = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        save (shot, "library_reveal_row_" + juce::String (row) + ".png");
        EXPECT_EQ (firstBand (shot), 16);
        const int middle = 22 + row * 16 - table->getViewport()->getViewPositionY() + 8;
        EXPECT_GE (middle, 22 + 4);
        EXPECT_LE (middle, view.getHeight() - 4);
    }
    // A stored scroll goes to its own pixel: the row at the top shows as much of itself as lies
    // below that pixel.
    auto* viewport = table->getViewport();
    const int scrollable = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
    for (double proportion : { 0.37, 0.5, 1.0 })
    {
        SCOPED_TRACE (proportion);
        CPKLibraryListViewBase::setVerticalPosition (*table, proportion);
        pump();
        const int y = juce::roundToInt (proportion * scrollable);
        EXPECT_EQ (viewport->getViewPositionY(), y);
        EXPECT_EQ (firstBand (view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f)), 16 - y % 16);
    }
}

// Where the view's top goes for a row to show: the table of cases a 117-pixel view of 16-pixel rows
// over 200 rows meets.
TEST (CPKLibraryListViewBase, RevealedTopIsARowBoundaryThatShowsTheRow)
{
    const int content = 200 * 16, view = 117;
    struct Case
    {
        int viewTop, row, expected;
    };
    for (auto c : { Case { 0, 0, 0 }, Case { 0, 6, 0 }, Case { 0, 7, 16 }, Case { 0, 20, 224 }, Case { 320, 10, 160 },
                    Case { 320, 22, 320 }, Case { 311, 21, 304 }, Case { 0, 199, 3072 }, Case { 3083, 199, 3072 } })
        EXPECT_EQ (CPKLibraryListViewBase::revealedTop (c.viewTop, view, c.row * 16, 16, content), c.expected)
            << c.viewTop << " " << c.row;
}

// Every status cell draws from one holder of the status pictures: the cell of the current guitar
// program shows the upper half of "ListView_EffectUsed" at its right end.
TEST_F (LibraryPixels, StatusCellsDrawFromTheirSharedPictures)
{
    CPKSongStatusComponent first (nullptr), second (nullptr);
    auto* pictures = CPKSongStatusComponentImages::getInstanceWithoutCreating();
    ASSERT_NE (pictures, nullptr);
    EXPECT_EQ (CPKSongStatusComponentImages::getInstance(), pictures);
    for (auto* picture : { &pictures->missing, &pictures->speaker[0], &pictures->speaker[1], &pictures->speaker[2], &pictures->effectUsed,
                           &pictures->sieveUsed })
    {
        ASSERT_TRUE (picture->isValid());
        EXPECT_EQ (picture->getBounds(), juce::Rectangle<int> (0, 0, 15, 30));
    }
    second.setSize (46, 16);
    second.status = 3;
    const auto shot = second.createComponentSnapshot (second.getLocalBounds(), true, 1.0f);
    int compared = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            if (const auto expected = pictures->effectUsed.getPixelAt (x, y); expected.getAlpha() == 0xFF)
            {
                // The picture is drawn through a resampling of its own size: a few levels may differ.
                const auto shown = shot.getPixelAt (46 - 15 + x, y);
                EXPECT_NEAR (shown.getRed(), expected.getRed(), 6) << x << "," << y;
                EXPECT_NEAR (shown.getGreen(), expected.getGreen(), 6) << x << "," << y;
                EXPECT_NEAR (shown.getBlue(), expected.getBlue(), 6) << x << "," << y;
                ++compared;
            }
    EXPECT_GT (compared, 20);
}

// The tree's rows show what each node holds by a symbol of its own (the drive, music, guitar
// programs, Sieve programs, the online service), drawn free on the row; not letters in a framed badge.
TEST_F (LibraryPixels, TreeRowsShowTheirNodesSymbols)
{
    library->setSelectedLibrary (node (CPKLibraryManager::allMusicId), false);
    CPKListPane pane;
    pane.setSize (1280, 884);
    pump();
    auto& tree = pane.getTreePane()->getTree();
    const auto shot = pane.createComponentSnapshot (pane.getLocalBounds(), true, 1.0f);
    save (shot, "tree_icons.png");
    std::map<juce::String, juce::Image> icons;
    for (int index = 0; index < tree.getNumRowsInTree(); ++index)
    {
        auto* item = tree.getItemOnRow (index);
        // the tree's row holds the item's own component, which draws the icon at (2, 2)
        auto* row = item != nullptr ? tree.getItemComponent (item) : nullptr;
        auto* component = row != nullptr && row->getNumChildComponents() > 0 ? row->getChildComponent (0) : nullptr;
        if (component == nullptr || ! row->isVisible())
            continue;
        const auto origin = pane.getLocalPoint (component, juce::Point<int> (2, 2));
        const auto icon = shot.getClippedImage (juce::Rectangle<int> (origin.x, origin.y, 16, 16)).createCopy();
        const auto name = item->getUniqueName();
        auto* data = library->findNode (juce::Uuid (name), nullptr, true);
        if (data == nullptr || data->getXml()->getStringAttribute ("Icon").isEmpty())
            continue; // a node without an icon shows the empty square
        SCOPED_TRACE (name + " at " + origin.toString());
        // A badge fills its square with its own plate; a symbol leaves the row's ground around it.
        const auto ground = icon.getPixelAt (0, 0);
        int groundShows = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                groundShows += drawntext::differs (icon.getPixelAt (x, y), ground, 24) ? 0 : 1;
        EXPECT_GT (groundShows, 256 / 8) << "the icon is a badge on a plate of its own";
        EXPECT_GT (drawntext::warmInk (icon, icon.getBounds()), 25) << "the icon draws no symbol";
        icons[name] = icon;
    }
    ASSERT_GE (icons.size(), 4u);
    // Nodes of different kinds differ.
    std::vector<juce::Image> kinds;
    for (const auto* id : { CPKLibraryManager::allMusicId, CPKLibraryManager::allEffectProgramsId, CPKLibraryManager::allSieveProgramsId })
    {
        for (const auto& [name, icon] : icons)
            if (name == juce::Uuid (id).toString())
                kinds.push_back (icon);
    }
    ASSERT_EQ (kinds.size(), 3u);
    for (size_t a = 0; a < kinds.size(); ++a)
        for (size_t b = a + 1; b < kinds.size(); ++b)
            EXPECT_GT (drawntext::differingPixels (kinds[a], kinds[b]), 20) << a << " and " << b;
}

// The list's texts as drawn in the interface languages of Latin script, with the program's look and fonts: the "Auto
// Change" header and the SET TO SONG pills are drawn whole in their columns' default widths (their
// ink is what it is in a column wide enough for anything), and a name too long for the Name column
// ends before the row buttons, where its ellipsis can be seen, never under them.
TEST_F (LibraryPixels, ColumnTextsAreWholeAndNamesEndClearOfTheRowButtons)
{
    auto inkColumns = [] (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> isInk) {
        juce::Range<int> ink;
        bool any = false;
        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (isInk (image.getPixelAt (x, y)))
                {
                    ink = any ? ink.getUnionWith (juce::Range<int> (x, x + 1)) : juce::Range<int> (x, x + 1);
                    any = true;
                    break;
                }
        return ink;
    };
    auto white = [] (juce::Colour c) { return c.getBrightness() > 0.7f; };
    ScopedInterfaceLanguage languages;
    for (const char* language : { "en", "de", "fr", "es" })
    {
        SCOPED_TRACE (language);
        languages.use (language);
        CPKLookAndFeel look (CMBXResource::instance());
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        {
            auto* programs = library->findMasterLibrary ("EffectEx", nullptr);
            ASSERT_NE (programs, nullptr);
            ASSERT_FALSE (programs->children.empty());
            programs->children.front()->getXml()->setAttribute ("Name", "Aldor FennelTE Clean Crunch Lead With Echo");
            CPKLocalLibraryView view (programs, {});
            view.setSize (1100, 300);
            pump();
            auto* table = view.getTable();
            auto& header = table->getHeader();
            const int sequence = header.getIndexOfColumnId (3, true);
            ASSERT_GE (sequence, 0);

            // The header's text and the pill's, at the default width and in a wide column.
            auto headerInk = [&] {
                const auto area = header.getColumnPosition (sequence);
                return inkColumns (header.createComponentSnapshot (header.getLocalBounds()), area, white).getLength();
            };
            auto pillInk = [&] {
                auto* cell = table->getCellComponent (3, 0);
                // The pill's text, light on the pill: a band through the text's middle, inside the
                // outline's rounded ends.
                if (cell == nullptr)
                    return -1;
                const auto b = cell->getLocalBounds();
                const juce::Rectangle<int> band (b.getX() + 8, b.getCentreY() - 3, b.getWidth() - 16, 6);
                return inkColumns (cell->createComponentSnapshot (b), band, white).getLength();
            };
            const int headerAtDefault = headerInk(), pillAtDefault = pillInk();
            save (view.createComponentSnapshot (view.getLocalBounds()), juce::String ("library_columns_") + language + ".png");
            header.setColumnWidth (3, 400);
            pump();
            EXPECT_GT (pillAtDefault, 10);
            EXPECT_EQ (headerAtDefault, headerInk()) << "the header text is cut or squeezed";
            EXPECT_EQ (pillAtDefault, pillInk()) << "the pill's text is cut or squeezed";

            // The long name: with the buttons hidden (the label keeps its width), nothing of the
            // text lies where the tab-search button is.
            auto* name = dynamic_cast<CPKLocalListCellName*> (table->getCellComponent (10, 0));
            ASSERT_NE (name, nullptr);
            const int buttonX = name->getButton (1)->getX();
            name->setButtonsVisible (false, true);
            const auto cell = name->createComponentSnapshot (name->getLocalBounds());
            const auto text = inkColumns (cell, { 0, 2, name->getWidth() - 2, name->getHeight() - 4 }, white);
            EXPECT_GT (text.getLength(), 40);
            EXPECT_LE (text.getEnd(), buttonX) << "the name runs under the row buttons";
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
}

// "SET TO SONG" reads at 4.5 : 1 or more on every row's ground, enabled (a song is loaded) and
// disabled (none is): the text's ink against the pill drawn without it.
TEST_F (LibraryPixels, SetToSongReadsOnEveryRowEnabledOrNot)
{
    for (const juce::uint32 ground : { 0xFF333333u, 0xFF4D4D4Du })
        for (const bool enabled : { true, false })
        {
            SCOPED_TRACE (juce::String::toHexString ((int) ground) + (enabled ? " enabled" : " disabled"));
            juce::Component row;
            row.setSize (90, 16);
            CPKSetToSongButton cell;
            row.addAndMakeVisible (cell);
            cell.setBounds (row.getLocalBounds());
            cell.setEnabled (enabled);
            auto draw = [&] {
                juce::Image image (juce::Image::RGB, row.getWidth(), row.getHeight(), true);
                juce::Graphics g (image);
                g.fillAll (juce::Colour (ground));
                row.paintEntireComponent (g, true);
                return image;
            };
            const auto text = cell.button->getButtonText();
            ASSERT_TRUE (text.isNotEmpty());
            const auto with = draw();
            cell.button->setButtonText ({});
            const auto without = draw();
            cell.button->setButtonText (text);
            save (with, "set_to_song_" + juce::String::toHexString ((int) ground) + (enabled ? "_on" : "_off") + ".png");
            // the text's ink against the pill under it; the glyphs' rims blend into the pill, so the
            // strongest tenth of the ink (the glyphs' cores) is what must read
            std::vector<double> ratios;
            for (int y = 0; y < with.getHeight(); ++y)
                for (int x = 0; x < with.getWidth(); ++x)
                    if (drawntext::differs (with.getPixelAt (x, y), without.getPixelAt (x, y), 60))
                        ratios.push_back (drawntext::contrast (with.getPixelAt (x, y), without.getPixelAt (x, y)));
            EXPECT_GT (ratios.size(), 30u);
            std::sort (ratios.begin(), ratios.end());
            if (! ratios.empty())
            {
                EXPECT_GE (ratios[ratios.size() * 9 / 10], 4.5);
            }
        }
}

// Every text of the library pane (tree, column headers, rows, pills, a selected row) reads at
// 4.5 : 1 or more on what lies under it, in each of the lists a user opens most.
TEST_F (LibraryPixels, EveryTextOfTheLibraryPaneReadsOnItsGround)
{
    CPKLookAndFeel look (CMBXResource::instance());
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    for (const char* id : { CPKLibraryManager::allMusicId, CPKLibraryManager::allEffectProgramsId, CPKLibraryManager::allSieveProgramsId,
                            CPKLibraryManager::presetGuitarProgramsId })
    {
        SCOPED_TRACE (id);
        library->setSelectedLibrary (node (id), false);
        CPKListPane pane;
        pane.setSize (1280, 884);
        pump();
        auto* view = dynamic_cast<CPKLocalLibraryView*> (pane.getListView());
        ASSERT_NE (view, nullptr);
        if (view->getTable()->getNumRows() > 1)
            view->getTable()->selectRow (1);
        pump();
        const auto audit = drawntext::auditTexts (pane);
        drawntext::saveArtefact (audit.with, "panes/library", juce::String ("texts_") + id + ".png");
        EXPECT_GT (audit.all.size(), 8u);
        EXPECT_TRUE (audit.below.empty()) << audit.report();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
