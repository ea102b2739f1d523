/*
 * Compares the built layout of the eight catalog panes with expected cells, pixel positions and
 * contents. Most tests make a bare pane through makePane, size it and read its geometry back; the
 * one about deleted children takes its panes from a main pane. The expected numbers follow one
 * scheme: a background record gives the grid's corner and cell size, a centring offset moves the
 * grid vertically, and the side column hangs on the grid's right and top edges. placeOf states the
 * column order a second time, apart from the panes.
 */
#include "CatalogPaneFixture.h"

#include "common/app/CPKPreferences.h"
#include "common/panes/catalog/CPKCatalogOverview.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"

#include <set>

namespace
{
// Makes the pane for a catalog kind, 0 to 7, without a parent; the caller owns it. Kind 7 is
// reached through default, as any other number would be. buildLayout runs here, so the grid and
// the child components can be read from the result.
std::unique_ptr<CPKCatalogBasePane> makePane (int kind)
{
    std::unique_ptr<CPKCatalogBasePane> pane;
    switch (kind)
    {
        case 0: pane = std::make_unique<CPKCatalogPedalPane> (0); break;
        case 1: pane = std::make_unique<CPKCatalogPedalPane> (1); break;
        case 2: pane = std::make_unique<CPKCatalogAmpPane>(); break;
        case 3: pane = std::make_unique<CPKCatalogCabPane>(); break;
        case 4: pane = std::make_unique<CPKCatalogCombiPane>(); break;
        case 5: pane = std::make_unique<CPKCatalogModPane>(); break;
        case 6: pane = std::make_unique<CPKCatalogDelayPane>(); break;
        default: pane = std::make_unique<CPKCatalogReverbPane>(); break;
    }
    pane->buildLayout();
    return pane;
}

// Where catalog position p lies when the models fill the grid column by column; the amp's first
// column holds one model fewer.
std::pair<int, int> placeOf (int kind, int p, int rows)
{
    // The amp's column 0 takes positions 0 to 3, so the rest count from 4 in columns of five:
    // position 4 gives (0, 1), and position 18 gives 14 % 5 and 1 + 14 / 5, which is (4, 3).
    if (kind == 2)
        return p < 4 ? std::pair { p, 0 } : std::pair { (p - 4) % rows, 1 + (p - 4) / rows };
    // Position 10 in four rows gives (2, 2).
    return { p % rows, p / rows };
}
} // namespace

TEST_F (CatalogPanes, GridsListEveryModelOnceWhereTheColumnsPutIt)
{
    // The three tables are indexed by kind. A grid can have more positions than models: 18 pedals
    // in 5 rows of 4 leave two empty.
    const int expectedCounts[kinds] = { 18, 18, 19, 12, 20, 12, 11, 15 };
    const char* titles[kinds] = { "PEDAL FX 1 MODEL CATALOG", "PEDAL FX 2 MODEL CATALOG", "AMP MODEL CATALOG",
                                  "CABINET MODEL CATALOG",    "AMP/CABINET COMBINATION CATALOG", "MODULATION MODEL CATALOG",
                                  "DELAY MODEL CATALOG",      "REVERB MODEL CATALOG" };
    const std::pair<int, int> sizes[kinds] = { { 5, 4 }, { 5, 4 }, { 5, 4 }, { 4, 3 }, { 5, 4 }, { 4, 3 }, { 4, 3 }, { 4, 4 } };
    for (int kind = 0; kind < kinds; ++kind)
    {
        SCOPED_TRACE (kind);
        auto pane = makePane (kind);
        EXPECT_EQ (pane->getTitle(), titles[kind]);
        EXPECT_EQ (pane->getTitleLabel()->getText(), titles[kind]);
        ASSERT_EQ (pane->getRowCount(), sizes[kind].first);
        ASSERT_EQ (pane->getColumnCount(), sizes[kind].second);
        EXPECT_EQ (modelCountOf (kind), expectedCounts[kind]);
        const int m = pane->getModules()[0];
        std::set<int> seen;
        int filled = 0;
        for (int r = 0; r < pane->getRowCount(); ++r)
            for (int c = 0; c < pane->getColumnCount(); ++c)
            {
                const int index = pane->getCellEntry (r, c)->index;
                auto* cell = pane->getCell (r, c);
                ASSERT_NE (cell, nullptr);
                // An empty position's cell is there, disabled and dimmed.
                EXPECT_EQ (cell->isEnabled(), index != -1) << r << "," << c;
                if (index == -1)
                    continue;
                ++filled;
                // A model listed twice shows here as a failed insert.
                EXPECT_TRUE (seen.insert (index).second) << index;
                if (kind == 4)
                {
                    // Combination c lies in row c mod 5, column c / 5, as the engine's own table says,
                    // with the rack picture of its amp.
                    int row = -1, column = -1, amp = -1, cabinet = -1;
                    // Combination 17, for example, belongs in row 17 % 5 = 2, column 17 / 5 = 3.
                    // The engine's table and the arithmetic are compared with the cell separately,
                    // so a failure tells which of them disagrees.
                    engine->getCombiGridPosition (index, row, column);
                    EXPECT_EQ (std::pair (row, column), std::pair (r, c));
                    EXPECT_EQ (std::pair (r, c), std::pair (index % 5, index / 5));
                    engine->getCombiModels (index, amp, cabinet);
                    juce::String rack;
                    engine->getModelCatalogRackKey (rack, 3, amp, false);
                    EXPECT_EQ (juce::String (pane->getCellEntry (r, c)->rackImageName), rack) << index;
                    EXPECT_EQ (cell->getModelName(), engine->getCombiHint (index).toUpperCase());
                    continue;
                }
                EXPECT_EQ (placeOf (kind, index, pane->getRowCount()), std::pair (r, c)) << index;
                juce::String name;
                engine->getModelName (name, m, index, true);
                EXPECT_EQ (cell->getModelName(), name.toUpperCase());
            }
        EXPECT_EQ (filled, expectedCounts[kind]);
        // No duplicates, 0 as the smallest and filled - 1 as the largest index together mean that
        // the indices run from 0 to filled - 1 without a gap.
        EXPECT_EQ ((int) seen.size(), filled);
        EXPECT_EQ (*seen.begin(), 0);
        EXPECT_EQ (*seen.rbegin(), filled - 1);
        // Only the combination catalog is without module pictures; the cabinet catalog without racks.
        EXPECT_EQ (pane->getModuleButton (0, 0) == nullptr, kind == 4);
        if (kind == 3)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ (pane->getRackImageAt (r, c), nullptr);
        else
            EXPECT_NE (pane->getRackImageAt (0, 0), nullptr);
        EXPECT_EQ (pane->getOverview()->getTexts().size(), (size_t) expectedCounts[kind]);
        EXPECT_EQ (pane->getModelNameLabel() == nullptr, kind == 4);
        EXPECT_EQ (pane->getCombiAmpLabel() != nullptr, kind == 4);
        EXPECT_EQ (pane->getSelectedModelLabel()->getText(), kind == 4 ? "COMBINATION" : "SELECTED MODEL");
    }
}

TEST_F (CatalogPanes, ModulationCatalogLaysOutAsTheWorkedExample)
{
    auto pane = makePane (5);
    auto* back = CPKImageManager::instance()->getImage (33, "CatalogBack_4x3General");
    ASSERT_NE (back, nullptr);
    // The numbers below hold for this picture height. Half of the pane's 512 is 256 and half of
    // 511 is 255; the difference of 1 added to the base -57 gives the offset -56.
    ASSERT_EQ (back->getHeight(), 511);
    EXPECT_EQ (pane->getBounds(), juce::Rectangle<int> (0, 0, 970, 512));
    pane->resized();
    EXPECT_EQ (pane->getGridOffsetY(), -56);
    EXPECT_EQ (pane->getGridTop(), 57);
    // Three columns of 135 from the left edge 168 end at 573, and four rows of 110 from 57 end at
    // 497.
    EXPECT_EQ (pane->getGridRight(), 573);
    EXPECT_EQ (pane->getGridBottom(), 497);
    EXPECT_EQ (pane->getTitleLabel()->getBounds(), juce::Rectangle<int> (163, 27, 520, 24));
    EXPECT_EQ (pane->getButtonClose()->getBounds(), juce::Rectangle<int> (800, 27, 11, 11));
    // OK and Cancel stand on the grid's bottom edge, 470 + 27 = 497, with 5 px between them: 658 +
    // 65 + 5 = 728.
    EXPECT_EQ (pane->getButtonOK()->getBounds(), juce::Rectangle<int> (658, 470, 65, 27));
    EXPECT_EQ (pane->getButtonCancel()->getBounds(), juce::Rectangle<int> (728, 470, 65, 27));
    EXPECT_EQ (pane->getOverviewLabel()->getBounds(), juce::Rectangle<int> (593, 185, 222, 20));
    EXPECT_EQ (pane->getSelectedModelLabel()->getBounds(), juce::Rectangle<int> (593, 113, 222, 20));
    EXPECT_EQ (pane->getOverview()->getBounds(), juce::Rectangle<int> (588, 212, 222, 245));
    EXPECT_EQ (pane->getButtonOK()->getButtonText(), "OK ");
    // The selected model's module button stands in the side column, right of the grid, at 573 + 3
    // and 57 + 69.
    auto* picture = pane->getModuleButton (pane->getSelectedRow(), pane->getSelectedColumn());
    ASSERT_NE (picture, nullptr);
    EXPECT_EQ (picture->getPosition(), juce::Point<int> (576, 126));
    EXPECT_TRUE (picture->isVisible());
    EXPECT_EQ (pane->getModelNameLabel()->getY(), 147);
    // Cell (r, c) at the grid's pitch from its corner.
    EXPECT_EQ (pane->getCell (3, 2)->getBounds(), juce::Rectangle<int> (168 + 2 * 135, 57 + 3 * 110, 135, 110));
    // Moving the grid's bottom down by 10 px makes the overview 10 px higher.
    pane->setSize (970, 532);
    EXPECT_EQ (pane->getOverview()->getHeight(), 245);
    // Half the new height is 266, which is 11 more than the picture's 255, so the offset goes from
    // -56 to -46 and the grid's top from 57 to 67.
    EXPECT_EQ (pane->getGridTop(), 57 + 10);
}

// The offset is a base that depends on the number of rows, plus the distance between half the
// pane's height and half the picture's. With four rows of 110 px cells the base is -2 - 55 = -57.
TEST_F (CatalogPanes, GridOffsetsCentreOnTheBackgroundWhicheverIsHigher)
{
    struct Row
    {
        int kind;
        int base; // before centring: -3 for five rows, -2 - cellHeight / 2 for four
    };
    for (const auto& row : { Row { 0, -3 }, Row { 2, -3 }, Row { 4, -3 }, Row { 3, -57 }, Row { 6, -57 }, Row { 7, -57 } })
    {
        SCOPED_TRACE (row.kind);
        auto pane = makePane (row.kind);
        auto* back = CPKImageManager::instance()->getImage (33, pane->getBackground()->imageName);
        ASSERT_NE (back, nullptr);
        const int p = back->getHeight();
        // At the picture's own height the centring adds nothing, which leaves the bare base.
        pane->setSize (970, p);
        EXPECT_EQ (pane->getGridOffsetY(), row.base + (p / 2 - p / 2));
        // A pane 100 px higher or lower than the picture moves the grid 50 px down either way.
        for (int h : { p + 100, p - 100 })
        {
            // For a picture 511 high, the heights 611 and 411 have the halves 305 and 205, both 50
            // away from 255. The distance counts without its sign, so a lower pane does not move
            // the grid up.
            pane->setSize (970, h);
            EXPECT_EQ (pane->getGridOffsetY(), row.base + 50) << h;
            EXPECT_EQ (pane->getCell (0, 0)->getY(), pane->getBackground()->gridTop + row.base + 50);
        }
    }
}

TEST_F (CatalogPanes, ShortWindowsUseTheShortRecordsOfThePedalAmpAndCombinationCatalogs)
{
    auto* prefs = CPKPreferences::instance();
    for (const auto* bounds : { "40 60 978 700", "40 60 978 600" })
    {
        const bool isShort = juce::String (bounds).endsWith ("600");
        SCOPED_TRACE (bounds);
        // Written before makePane, because the pane takes its layout record by the saved window
        // size. The two strings differ only in their last number.
        prefs->setStringValue ("Window", "Settings", "PosAndSize", bounds);
        for (int kind = 0; kind < kinds; ++kind)
        {
            auto pane = makePane (kind);
            const auto* b = pane->getBackground();
            // These are the kinds with five rows; the grids of four rows keep their 135 px cells
            // in a short window too.
            const bool hasShort = kind == 0 || kind == 1 || kind == 2 || kind == 4;
            if (isShort && hasShort)
            {
                EXPECT_STREQ (b->imageName, "CatalogBack_5x4General2") << kind;
                EXPECT_EQ (std::tuple (b->gridLeft, b->gridTop, b->cellWidth, b->cellHeight, b->bandY), std::tuple (151, 51, 109, 89, 45));
                pane->resized();
                // One short pitch from the corner: x is 151 + 109 = 260, and y is 51 + 89 = 140
                // plus the offset.
                EXPECT_EQ (pane->getCell (1, 1)->getBounds().getTopLeft(), juce::Point<int> (151 + 109, 51 + 89 + pane->getGridOffsetY()));
            }
            else
                EXPECT_EQ (b->cellWidth, 135) << kind;
        }
    }
}

// The side column is placed from the grid's right edge X and top Y, with modulation as the
// unshifted case. The amp picture is 40 px taller than the modulation one, so raising it by 20
// keeps both on the same centre line. The cabinet picture, the tallest, goes up by 87, its heading
// by 58 and its name by 29.
TEST_F (CatalogPanes, CabinetAndAmpShiftTheirSidePanel)
{
    for (int kind : { 2, 3, 5 })
    {
        SCOPED_TRACE (kind);
        auto pane = makePane (kind);
        pane->resized();
        const int X = pane->getGridRight(), Y = pane->getGridTop();
        const int pictureShift = kind == 2 ? -20 : (kind == 3 ? -87 : 0);
        const int labelShift = kind == 3 ? -58 : 0, nameShift = kind == 3 ? -29 : 0;
        auto* picture = pane->getModuleButton (pane->getSelectedRow(), pane->getSelectedColumn());
        EXPECT_EQ (picture->getPosition(), juce::Point<int> (X + 3, Y + 69 + pictureShift));
        EXPECT_EQ (pane->getSelectedModelLabel()->getY(), Y + 56 + labelShift);
        // The name's left edge follows the width of the picture, so a wider picture pushes the
        // name to the right.
        EXPECT_EQ (pane->getModelNameLabel()->getBounds(), juce::Rectangle<int> (X + picture->getWidth() - 10, Y + 90 + nameShift, 222, 20));
        const int w = kind == 2 ? 70 : (kind == 3 ? 90 : 30), h = kind == 2 ? 70 : (kind == 3 ? 150 : 30);
        EXPECT_EQ (picture->getWidth(), w + 2 * CPKFXModule::border);
        EXPECT_EQ (picture->getHeight(), h + 2 * CPKFXModule::border);
    }
}

// Deleting the children leaves the pane without children and its grids without cells and module
// pictures, while the rack pictures, the image manager's, stay where they were.
TEST_F (CatalogPanes, DeleteChildrenEmptiesThePaneAndKeepsTheRackPictures)
{
    buildMainPane();
    for (int kind = 0; kind < kinds; ++kind)
    {
        SCOPED_TRACE (kind);
        auto& pane = catalog (kind);
        // Without children to begin with, the empty pane checked below would prove nothing.
        ASSERT_GT (pane.getNumChildComponents(), 0);
        const int rows = pane.getRowCount(), columns = pane.getColumnCount();
        // The pointers are taken row by row before the deletion. The loop below walks in the same
        // order, so i finds the picture of the same cell.
        std::vector<juce::Image*> racks;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                racks.push_back (pane.getRackImageAt (r, c));
        pane.deleteChildren();
        EXPECT_EQ (pane.getNumChildComponents(), 0);
        // The pane itself lives on in its main pane, so its accessors must give null and not a
        // pointer to a deleted child.
        EXPECT_EQ (pane.getButtonOK(), nullptr);
        EXPECT_EQ (pane.getOverview(), nullptr);
        for (int r = 0, i = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c, ++i)
            {
                EXPECT_EQ (pane.getCell (r, c), nullptr);
                EXPECT_EQ (pane.getModuleButton (r, c), nullptr);
                EXPECT_EQ (pane.getRackImageAt (r, c), racks[(size_t) i]);
            }
    }
}
