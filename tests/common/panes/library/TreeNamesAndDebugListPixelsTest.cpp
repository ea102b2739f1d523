// Two pictures of the library pane's parts: the names the program gives its own lists standing
// whole in the tree at the column's default width in every interface language, and the developer
// window's copy of the list view with its selected row legible.
#include "common/debug/CPKDebugListPane.h"
#include "common/gui/CPKCommandManager.h"
#include "common/panes/library/CPKListPane.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/panes/library/CPKPlayerPane.h"
#include "common/panes/library/CPKTreeView.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/common/gui/InterfaceLanguage.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/support/ReadText.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace
{
bool inked (juce::Colour c) { return c.getPerceivedBrightness() > 0.35f; }

// The columns of `image` that hold ink, as runs (first column, one past the last) with the top and
// bottom row of their ink, from left to right.
struct InkRun
{
    int left, right, top, bottom;
};
std::vector<InkRun> inkRuns (const juce::Image& image)
{
    std::vector<InkRun> runs;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            if (inked (image.getPixelAt (x, y)))
            {
                top = top < 0 ? y : top;
                bottom = y + 1;
            }
        if (top < 0)
            continue;
        if (! runs.empty() && runs.back().right == x)
        {
            auto& run = runs.back();
            run.right = x + 1;
            run.top = std::min (run.top, top);
            run.bottom = std::max (run.bottom, bottom);
        }
        else
            runs.push_back ({ x, x + 1, top, bottom });
    }
    return runs;
}

// Whether the text drawn `scale` times enlarged ends in an ellipsis: three dots, small blobs apart
// from each other on one line, after the last letter.
bool endsInEllipsis (const juce::Image& image, int scale)
{
    const auto runs = inkRuns (image);
    if (runs.size() < 4)
        return false;
    const int dot = 3 * scale;
    return std::all_of (runs.end() - 3, runs.end(), [&] (const InkRun& r) {
        return r.right - r.left <= dot && r.bottom - r.top <= dot && std::abs (r.bottom - runs.back().bottom) <= scale;
    });
}

// What a reader's words are compared by: lower case, accents dropped (the English reader gives "e"
// for "è") and no blanks (the Japanese reader puts some between the characters).
std::string plainLetters (const juce::String& text)
{
    static const std::map<juce::juce_wchar, char> bases { { U'à', 'a' }, { U'â', 'a' }, { U'á', 'a' }, { U'ç', 'c' }, { U'é', 'e' },
                                                          { U'è', 'e' }, { U'ê', 'e' }, { U'ë', 'e' }, { U'í', 'i' }, { U'î', 'i' },
                                                          { U'ï', 'i' }, { U'ñ', 'n' }, { U'ó', 'o' }, { U'ô', 'o' }, { U'ú', 'u' },
                                                          { U'û', 'u' }, { U'ü', 'u' } };
    juce::String plain;
    for (auto c : text.toLowerCase())
        plain << (bases.count (c) != 0 ? juce::juce_wchar (bases.at (c)) : c);
    return juce::StringArray::fromTokens (plain, true).joinIntoString ("").toStdString();
}

CPKTreeViewItemLabel* labelOfItem (juce::TreeView& tree, juce::TreeViewItem* item)
{
    tree.scrollToKeepItemVisible (item);
    auto* row = tree.getItemComponent (item);
    auto* component = row != nullptr && row->getNumChildComponents() > 0 ? dynamic_cast<CPKTreeViewItemComponent*> (row->getChildComponent (0)) : nullptr;
    return component != nullptr ? &component->getLabel() : nullptr;
}

// The program's look for the components made in its scope: its scroll bars are wider than the
// toolkit's, and they narrow the tree's rows.
struct ProgramLook
{
    CPKLookAndFeel look { CMBXResource::instance() };
    ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};
} // namespace

using TreeNamesAndDebugList = LibraryBrowserFixture;

// The names the program gives its own lists (the built-in ones and a new folder's and a new list's)
// in the tree of the main window's default layout, every folder open, in each interface language:
// each stands whole in its row, narrowed where it must be but never cut to an ellipsis, and the
// reader reads it as the program names it.
TEST_F (TreeNamesAndDebugList, TheProgramsOwnNamesStandWholeInEveryLanguage)
{
    for (const char* language : { "en", "de", "fr", "ja", "es" })
    {
        SCOPED_TRACE (juce::String ("LANGUAGE=") + language);
        ScopedInterfaceLanguage interfaceLanguage (language);
        ProgramLook look;
        // A new folder and a new list in My Library, named by the program.
        std::set<juce::String> ownNames;
        for (int command : { 102, 100 })
        {
            library->setSelectedLibrary (node (CPKLibraryManager::myLibraryFolderId), false);
            CPKCommandManager::instance()->performCommand (command, false);
            auto* made = library->getSelectedNode();
            ASSERT_NE (made, nullptr);
            ASSERT_FALSE (CPKLibraryManager::isBuiltInId (made->id));
            ownNames.insert (made->id.toString());
        }
        pump();
        {
            CPKMainPane main;
            main.setSize (CPKMainPane::paneWidth, CPKMainPane::normalHeight);
            pump();
            auto& tree = main.getPlayerPane()->getListPane()->getTreePane()->getTree();
            for (int index = 0; index < tree.getNumRowsInTree(); ++index)
                tree.getItemOnRow (index)->setOpen (true);
            int checked = 0;
            for (int index = 0; index < tree.getNumRowsInTree(); ++index)
            {
                auto* item = tree.getItemOnRow (index);
                const auto id = item->getUniqueName();
                if (! CPKLibraryManager::isBuiltInId (juce::Uuid (id)) && ownNames.count (id) == 0)
                    continue;
                auto* label = labelOfItem (tree, item);
                ASSERT_NE (label, nullptr) << id;
                const auto name = label->getText();
                SCOPED_TRACE (name + " in " + juce::String (label->getWidth()) + " pixels");
                ASSERT_TRUE (name.isNotEmpty());
                constexpr int scale = 4;
                const auto shown = drawntext::renderEnlarged (*label, scale);
                const auto stem = juce::String ("tree_name_") + language + "_row" + juce::String (index);
                drawntext::saveArtefact (shown, "panes/library", stem + ".png");
                const auto runs = inkRuns (shown);
                ASSERT_FALSE (runs.empty()) << "the name is not drawn";
                EXPECT_LE (runs.back().right, label->getWidth() * scale) << "the name runs past its row";
                EXPECT_FALSE (endsInEllipsis (shown, scale)) << "the name ends in an ellipsis";
                // The reader's model of the name's script: Japanese for kana and kanji, else English.
                bool japanese = false;
                for (auto c : name)
                    japanese = japanese || c >= 0x3000;
                EXPECT_EQ (plainLetters (plektra::test::readText (shown, stem.toStdString(), japanese ? "jpn" : "eng")), plainLetters (name));
                ++checked;
            }
            EXPECT_GE (checked, 14) << "rows of the program's own lists";
        }
        for (const auto& id : ownNames)
            library->removeNode (node (id), true);
    }
}

// The developer window's List tab: the selected row's name reads on its ground (4.5 : 1 at least),
// as it does in the main window, not white on a cream highlight.
TEST_F (TreeNamesAndDebugList, TheDebugListsSelectedRowIsLegible)
{
    library->setSelectedLibrary (node (CPKLibraryManager::allMusicId), false);
    CPKDebugListPane page;
    page.setSize (600, 400);
    pump();
    auto* view = dynamic_cast<CPKLocalLibraryView*> (page.getListView());
    ASSERT_NE (view, nullptr);
    auto* table = view->getTable();
    ASSERT_GT (table->getNumRows(), 2);
    table->selectRow (1);
    pump();
    const auto shot = drawntext::render (page);
    drawntext::saveArtefact (shot, "debug", "list_tab_selected_row.png");
    // The selected row: 16 high under the 22-pixel header of the view at y 40.
    const auto origin = page.getLocalPoint (table, juce::Point<int> (0, 0));
    const juce::Rectangle<int> row (origin.x, origin.y + 22 + 16, table->getWidth() - 20, 16);
    // Its ground: the colour most of the row shows; its text: what stands out most from it.
    std::map<juce::uint32, int> counts;
    for (int y = row.getY() + 1; y < row.getBottom() - 1; ++y)
        for (int x = row.getX(); x < row.getRight(); ++x)
            ++counts[shot.getPixelAt (x, y).getARGB()];
    const auto ground = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
    double best = 1.0;
    for (const auto& [argb, n] : counts)
        if (n >= 4)
            best = std::max (best, drawntext::contrast (juce::Colour (argb), ground));
    EXPECT_GE (best, 4.5) << "the selected row's text stands " << best << " : 1 from its ground " << ground.toDisplayString (false);
    // And it is still the selection colour that marks it: the row differs from its unselected neighbours.
    const auto neighbour = shot.getPixelAt (row.getX() + row.getWidth() - 4, row.getY() + 16 + 8);
    EXPECT_TRUE (drawntext::differs (ground, neighbour, 20)) << ground.toDisplayString (false) << " and " << neighbour.toDisplayString (false);
}
