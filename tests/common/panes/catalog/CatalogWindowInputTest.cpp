// A catalog in the main window driven with real input (xdotool) on a display of the test's own:
// opened from the effect section's model-name strip, a cell clicked, Cancel, a double click.
#include "tests/common/gui/OwnXServer.h"
#include "CatalogPaneFixture.h"

#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/effect/CPKFXModelNamePane.h"
#include "common/widgets/CPKTextButton.h"

#include <functional>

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
    // Clicks there with real input, then runs the message loop until what the click changes has
    // changed (a busy machine may take seconds to deliver the events); false when it never did.
    bool clickAt (juce::Component& c, juce::Point<int> local, const std::function<bool()>& changed, int clicks = 1)
    {
        const auto p = c.localPointToGlobal (local);
        runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (p.x), std::to_string (p.y), "click", "--repeat", std::to_string (clicks),
                      "--delay", "60", "1" });
        // The toolkit reads its X events when their connection has bytes to read; a reply that
        // another call waits for (the pointer's place, asked during a tick) takes the events that
        // came before it off the connection as well, and they wait in Xlib's queue until the next
        // bytes come: on a slow machine the click's events came in while a tick asked, and waited
        // 30 s for the test's next xdotool. A property changed on the window now and then sends it
        // an event, whose arrival lets the toolkit take the waiting ones too.
        const auto wake = [&] {
            const auto id = std::to_string ((juce::pointer_sized_uint) window->getWindowHandle());
            runProgram ({ "xprop", "-id", id, "-f", "_PLEKTRA_TEST_WAKE", "32c", "-set", "_PLEKTRA_TEST_WAKE", "1" });
        };
        auto nextWake = juce::Time::getMillisecondCounter() + 1000u;
        return plektra::test::waitUntil (changed, plektra::test::waitSeconds, [&] {
            gui->tick();
            pump (10);
            if (juce::Time::getMillisecondCounter() > nextWake)
            {
                wake();
                nextWake = juce::Time::getMillisecondCounter() + 1000u;
            }
        });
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
    const auto shownCatalog = [&] { return dynamic_cast<CPKCatalogBasePane*> (mainPane->getCatalogPane (5)); };
    EXPECT_TRUE (clickAt (*strip, strip->getLocalBounds().getCentre(),
                          [&] { return mainPane->getShownCatalog() == 5 && shownCatalog() != nullptr && shownCatalog()->isShowing(); }));
    ASSERT_EQ (mainPane->getShownCatalog(), 5);
    ASSERT_NE (shownCatalog(), nullptr);
    auto& pane = *shownCatalog();
    ASSERT_TRUE (pane.isShowing());

    // Position 6.
    EXPECT_TRUE (clickAt (*pane.getCell (2, 1), { 60, 40 }, [&] { return currentPosition (6) == 6 && pane.getCell (2, 1)->isSelected(); }));
    EXPECT_EQ (currentPosition (6), 6);
    EXPECT_TRUE (pane.getCell (2, 1)->isSelected());
    EXPECT_TRUE (clickAt (*pane.getButtonCancel(), { 30, 13 }, [&] { return ! pane.isVisible() && currentPosition (6) == 0; }));
    EXPECT_FALSE (pane.isVisible());
    EXPECT_EQ (currentPosition (6), 0);

    EXPECT_TRUE (clickAt (*strip, strip->getLocalBounds().getCentre(), [&] { return pane.isShowing(); }));
    ASSERT_TRUE (pane.isShowing());
    // Position 9: the first click chooses it, the second keeps it and closes the catalog.
    EXPECT_TRUE (clickAt (*pane.getCell (1, 2), { 60, 40 }, [&] { return ! pane.isVisible() && currentPosition (6) == 9; }, 2));
    EXPECT_FALSE (pane.isVisible());
    EXPECT_EQ (currentPosition (6), 9);
}
