// A catalog in the main window driven with real input (xdotool) on a display of the test's own:
// opened from the effect section's model-name strip, a cell clicked, Cancel, a double click.
#include "tests/common/gui/OwnXServer.h"
#include "CatalogPaneFixture.h"

#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/effect/CPKFXModelNamePane.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
using plektra::test::runProgram;

CPKFXModelNamePane* findShownStrip (juce::Component& root, int catalogKind)
{
    for (auto* child : root.getChildren())
    {
        if (auto* strip = dynamic_cast<CPKFXModelNamePane*> (child); strip != nullptr && strip->isShowing() && strip->getCatalogIndex() == catalogKind)
            return strip;
        if (auto* found = findShownStrip (*child, catalogKind))
            return found;
    }
    return nullptr;
}
} // namespace

struct CatalogWindow : CatalogPanes
{
    plektra::test::OwnXServer ownDisplay;
    std::unique_ptr<CPKMainWindow> window;

    void SetUp() override
    {
        ownDisplay.start();
        CatalogPanes::SetUp();
        ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
        mainWindowExists = true;
        window = std::make_unique<CPKMainWindow>();
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
        settle (300);
    }
    void TearDown() override
    {
        window.reset();
        CatalogPanes::TearDown();
        ownDisplay.finish();
    }
    void settle (int ms = 200)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            gui->tick();
            pump (10);
        }
    }
    void clickAt (juce::Component& c, juce::Point<int> local, int clicks = 1)
    {
        const auto p = c.localPointToGlobal (local);
        runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (p.x), std::to_string (p.y), "click", "--repeat", std::to_string (clicks),
                      "--delay", "60", "1" });
        settle();
    }
};

TEST_F (CatalogWindow, TheModelStripOpensTheCatalogWhereClicksChooseCancelRestoresAndADoubleClickKeeps)
{
    engine->setSelectedModule (6, false);
    selectModel (6, engine->catalogToModelIndex (6, 0));
    settle();
    auto* mainPane = window->getMainPane();
    auto* strip = findShownStrip (*mainPane, 5);
    ASSERT_NE (strip, nullptr) << "no model-name strip opens the modulation catalog";
    clickAt (*strip, strip->getLocalBounds().getCentre());
    ASSERT_EQ (mainPane->getShownCatalog(), 5);
    auto& pane = *dynamic_cast<CPKCatalogBasePane*> (mainPane->getCatalogPane (5));
    ASSERT_TRUE (pane.isShowing());

    clickAt (*pane.getCell (2, 1), { 60, 40 }); // position 6
    EXPECT_EQ (currentPosition (6), 6);
    EXPECT_TRUE (pane.getCell (2, 1)->isSelected());
    clickAt (*pane.getButtonCancel(), { 30, 13 });
    EXPECT_FALSE (pane.isVisible());
    EXPECT_EQ (currentPosition (6), 0);

    clickAt (*strip, strip->getLocalBounds().getCentre());
    ASSERT_TRUE (pane.isShowing());
    clickAt (*pane.getCell (1, 2), { 60, 40 }, 2); // position 9
    EXPECT_FALSE (pane.isVisible());
    EXPECT_EQ (currentPosition (6), 9);
}
