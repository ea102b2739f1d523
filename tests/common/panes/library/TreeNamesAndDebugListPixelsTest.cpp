// Two pictures of the library pane's parts: the tree's names drawn in the tree's own face however
// narrow the column, and the developer window's copy of the list view with its selected row legible.
#include "common/debug/CPKDebugListPane.h"
#include "common/panes/library/CPKListPane.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/panes/library/CPKTreeView.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"
#include "tests/common/widgets/DrawnTextContrast.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
bool inked (juce::Colour c) { return c.getPerceivedBrightness() > 0.35f; }

// The first and last column and the top and bottom row holding ink; empty when there is none.
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (inked (image.getPixelAt (x, y)))
            {
                left = left < 0 ? x : left;
                right = x;
                top = top < 0 ? y : juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    return left < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

CPKTreeViewItemLabel* labelOfNode (juce::TreeView& tree, const char* id)
{
    for (int index = 0; index < tree.getNumRowsInTree(); ++index)
    {
        auto* item = tree.getItemOnRow (index);
        if (item == nullptr || item->getUniqueName() != juce::Uuid (id).toString())
            continue;
        auto* row = tree.getItemComponent (item);
        auto* component = row != nullptr && row->getNumChildComponents() > 0 ? dynamic_cast<CPKTreeViewItemComponent*> (row->getChildComponent (0)) : nullptr;
        return component != nullptr ? &component->getLabel() : nullptr;
    }
    return nullptr;
}
} // namespace

using TreeNamesAndDebugList = LibraryBrowserFixture;

// "Preset Guitar Programs" and "Preset Sieve Programs" in the tree at the program's smallest and
// largest screens, and in a column narrower than either: every letter stands where the tree's own
// face puts it (the name drawn with room to spare shows the same pixels as far as it is shown), and a
// name that does not fit ends in an ellipsis (dots on the baseline, below the letters' tops).
TEST_F (TreeNamesAndDebugList, TreeNamesKeepTheTreesFaceAndEndInAnEllipsis)
{
    library->setSelectedLibrary (node (CPKLibraryManager::allMusicId), false);
    int ellipses = 0;
    for (auto size : { juce::Point<int> (1024, 768), juce::Point<int> (1280, 1024) })
        for (int forcedWidth : { 0, 90 })
        {
            CPKListPane pane;
            pane.setSize (size.x, size.y - 140);
            pump();
            auto& tree = pane.getTreePane()->getTree();
            for (const char* id : { CPKLibraryManager::presetGuitarProgramsId, CPKLibraryManager::presetSieveProgramsId })
            {
                auto* label = labelOfNode (tree, id);
                ASSERT_NE (label, nullptr) << id;
                SCOPED_TRACE (label->getText() + " at " + size.toString() + (forcedWidth > 0 ? " in 90 pixels" : ""));
                if (forcedWidth > 0)
                    label->setSize (forcedWidth, label->getHeight());
                const int width = label->getWidth(), height = label->getHeight();
                const auto shown = drawntext::render (*label);
                label->setSize (2000, height);
                const auto roomy = drawntext::render (*label);
                label->setSize (width, height);
                drawntext::saveArtefact (shown, "panes/library", "tree_name_" + juce::String (id).substring (0, 6) + "_" + juce::String (size.x)
                                                                     + "_" + juce::String (width) + ".png");

                const auto whole = inkBounds (roomy, roomy.getBounds());
                const auto ink = inkBounds (shown, shown.getBounds());
                ASSERT_FALSE (whole.isEmpty());
                ASSERT_FALSE (ink.isEmpty()) << "the name is not drawn";
                if (whole.getRight() <= width - 3)
                {
                    // It fits: drawn exactly as with room to spare.
                    EXPECT_EQ (drawntext::differingPixels (shown, roomy.getClippedImage (shown.getBounds()), 30), 0) << "the name is squeezed";
                    continue;
                }
                ++ellipses;
                // Letters at their own places up to the ellipsis: nothing squeezed.
                const juce::Rectangle<int> letters (0, 0, ink.getRight() - 16, height);
                EXPECT_EQ (drawntext::differingPixels (shown.getClippedImage (letters), roomy.getClippedImage (letters), 30), 0)
                    << "the letters are squeezed into a narrower face";
                EXPECT_LE (ink.getRight(), width) << "the name runs past its column";
                // The last few inked columns are the dots: low on the line, below the letters' tops.
                const auto dots = inkBounds (shown, juce::Rectangle<int>::leftTopRightBottom (ink.getRight() - 8, 0, ink.getRight(), height));
                EXPECT_GT (dots.getY(), whole.getY() + whole.getHeight() / 2) << "no ellipsis at the end";
            }
        }
    EXPECT_GE (ellipses, 4) << "the narrow column showed no ellipsis";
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
