// The Sieve edit window as the X server sees it, with no window manager and under openbox: the
// page stays above the main window, takes the keys, changes page in place and stops at the edges
// when dragged. Each test starts an X server of its own (Xvfb), so that no other test's windows,
// window manager or keys meet its own; needs Xvfb, xprop, xwininfo, xdotool and openbox.
#include "SievePaneFixture.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/gui/ScreenInput.h"

#include "common/panes/sieve/CPKSieveEditBasePane.h"
#include "common/panes/sieve/CPKSieveEditModeManager.h"
#include "common/panes/sieve/CPKSieveExpertPane.h"
#include "common/panes/sieve/CPKSieveGraph.h"
#include "common/widgets/CPKXEventReader.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
using plektra::test::settleUntil;
using plektra::test::windowOf;

std::string run (const std::vector<std::string>& argv)
{
    std::string out;
    plektra::test::runProgram (argv, &out);
    return out;
}

// X shows the component's window: mapped, by the window manager too when there is one.
bool isOnTheScreen (const juce::Component& c)
{
    const auto area = c.isShowing() ? plektra::test::windowArea (windowOf (c)) : std::nullopt;
    return area && area->viewable;
}
} // namespace

struct SieveEditWindow : SievePaneShell, ::testing::WithParamInterface<bool>
{
    plektra::test::OwnXServer ownDisplay;
    std::unique_ptr<plektra::test::RunningWindowManager> windowManager;
    // As the program's main window has one: the toolkit gets the events its own requests read into
    // Xlib's queue (a focus that a look at X's focus read in waited there otherwise).
    std::unique_ptr<CPKXEventReader> reader;
    std::unique_ptr<juce::DocumentWindow> mainWindow;

    void SetUp() override
    {
        ownDisplay.start();
        if (GetParam())
        {
            ASSERT_TRUE (plektra::test::hasProgram ("openbox")) << "scripts/deps.sh installs openbox";
            windowManager = std::make_unique<plektra::test::RunningWindowManager>();
            ASSERT_TRUE (windowManager->isReady()) << "openbox did not claim the screen";
        }
        SievePaneShell::SetUp();
        reader = std::make_unique<CPKXEventReader>();
        mainWindow = std::make_unique<juce::DocumentWindow> ("Plektra", juce::Colours::darkgrey, juce::DocumentWindow::allButtons);
        mainWindow->setBounds (0, 0, 1000, 700);
        mainWindow->setVisible (true);
        CPKPreferences::instance()->setIntValue ("Sieve", "Settings", "EditMode", 1);
        mainWindowExists = true;
        gui->setSieveEditWindowPosition (200, 150);
        gui->tick();
        gui->setSieveEditPanelShown (true);
        gui->tick();
        ASSERT_TRUE (until ([this] {
            auto* page = gui->getSieveEditPane();
            return page != nullptr && isOnTheScreen (*page) && isOnTheScreen (*mainWindow);
        })) << "the page or the main window never came on the screen";
    }
    void TearDown() override
    {
        mainWindowExists = false;
        gui->setSieveEditPanelShown (false);
        gui->tick();
        while (CPKSieveEditModeManager::instance() != nullptr)
            CPKSieveEditModeManager::releaseInstance();
        mainWindow.reset();
        reader.reset();
        windowManager.reset();
        SievePaneShell::TearDown();
        ownDisplay.finish();
    }
    CPKSieveEditModeManager* manager() const { return CPKSieveEditModeManager::instance(); }

    // Turns of the message loop until the condition holds, waking openbox meanwhile when it runs.
    bool until (const std::function<bool()>& condition) const { return plektra::test::settleUntil (condition, windowManager.get()); }
};

TEST_P (SieveEditWindow, PageStaysAboveTakesKeysAndChangesInPlace)
{
    auto* page = dynamic_cast<CPKSieveExpertPane*> (gui->getSieveEditPane());
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (page->isVisible());
    const auto id = windowOf (*page);
    ASSERT_FALSE (id.empty());

    // Above the main window, also after the main window is brought forward and has taken the focus.
    mainWindow->toFront (true);
    ASSERT_TRUE (until ([this] { return mainWindow->hasKeyboardFocus (true); })) << "the main window never took the focus";
    if (! GetParam())
    {
        // Without a window manager the server's stacking order decides: xwininfo lists the root's
        // children from the top. (The toolkit asks a window manager to raise the main window, and
        // waits for the server to have read the request.)
        char hex[32], mainHex[32];
        std::snprintf (hex, sizeof (hex), "0x%lx ", std::stoul (id));
        std::snprintf (mainHex, sizeof (mainHex), "0x%lx ", std::stoul (windowOf (*mainWindow)));
        std::string tree;
        EXPECT_TRUE (until ([&] {
            tree = run ({ "xwininfo", "-root", "-children" });
            return tree.find (hex) != std::string::npos && tree.find (mainHex) != std::string::npos && tree.find (hex) < tree.find (mainHex);
        })) << tree;
    }
    else
    {
        // The window manager takes both windows over in its own time: on a loaded machine, well
        // after they show. What it has done is read again until it has managed both.
        char hex[32];
        std::snprintf (hex, sizeof (hex), "0x%lx", std::stoul (id));
        char mainHex[32];
        std::snprintf (mainHex, sizeof (mainHex), "0x%lx", std::stoul (windowOf (*mainWindow)));
        std::string state, stacking, owner;
        until ([&] {
            state = run ({ "xprop", "-id", id, "_NET_WM_STATE" });
            owner = run ({ "xprop", "-id", id, "WM_TRANSIENT_FOR" });
            stacking = run ({ "xprop", "-root", "_NET_CLIENT_LIST_STACKING" });
            return owner.find (mainHex) != std::string::npos && stacking.find (hex) != std::string::npos
                   && stacking.find (mainHex) != std::string::npos;
        });
        // Kept above the main window as its transient, not above every window: a window opened
        // later (the preferences, the debug window) comes over it.
        EXPECT_NE (owner.find (mainHex), std::string::npos) << owner;
        EXPECT_EQ (state.find ("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
        const auto pagePos = stacking.find (hex), mainPos = stacking.find (mainHex);
        ASSERT_NE (pagePos, std::string::npos) << stacking;
        ASSERT_NE (mainPos, std::string::npos) << stacking;
        EXPECT_GT (pagePos, mainPos) << stacking; // later in the list is higher
    }
    // No title bar, no task-bar entry, but managed (no override-redirect).
    const auto attributes = run ({ "xwininfo", "-id", id });
    EXPECT_NE (attributes.find ("Override Redirect State: no"), std::string::npos) << attributes;

    // The keys reach the graph: clicked, as a user does, where a window manager hands the window the
    // input focus; without one the focus is set on the window. The key goes through the server once
    // X says the window has the focus.
    setParam (4, 0.0);
    auto* graph = page->getGraph();
    if (GetParam())
    {
        // Clicked once the toolkit has seen the pointer over the graph, and let go.
        plektra::test::pointerTo (graph->getScreenBounds().getCentre());
        ASSERT_TRUE (until ([graph] { return graph->isMouseOver (true); })) << "the pointer never reached the graph";
        plektra::test::pressButton (1);
        ASSERT_TRUE (until ([] { return ! juce::Desktop::getInstance().getMainMouseSource().isDragging(); }));
    }
    else
    {
        // Given to the page's window once the toolkit has taken X's focus there from the main window.
        ASSERT_TRUE (plektra::test::focusWindow (id, plektra::test::turningTheLoop())) << "X never gave the page's window the focus";
        ASSERT_TRUE (until ([page] { return page->getPeer()->isFocused() && page->hasKeyboardFocus (true); }))
            << "the page's window never had the focus";
        graph->grabKeyboardFocus();
    }
    ASSERT_TRUE (until ([graph] { return graph->hasKeyboardFocus (false); }));
    setParam (4, 0.0);
    ASSERT_TRUE (plektra::test::pressKeys (id, { "Right" }, plektra::test::turningTheLoop())) << "the page's window never had the focus";
    EXPECT_TRUE (until ([this] { return std::abs (param (4) - 0.01f) < 1e-5f; })) << param (4);

    // The other page takes the same place.
    const auto before = page->getScreenBounds();
    gui->toggleSieveEditMode();
    EXPECT_TRUE (until ([this, page] { return gui->getSieveEditPane() != page && gui->getSieveEditPane()->isVisible() && ! page->isVisible(); }));
    EXPECT_EQ (gui->getSieveEditPane()->getScreenBounds().getPosition(), before.getPosition());
}

TEST_P (SieveEditWindow, DraggingTheBackgroundStopsAtTheEdges)
{
    auto* page = gui->getSieveEditPane();
    ASSERT_NE (page, nullptr);
    const int screenHeight = getTotalDisplayHeight();
    // Pressed once the toolkit has seen the pointer over the page, pulled through a midpoint and let
    // go; done once the toolkit has seen the release.
    auto dragBy = [&] (juce::Point<int> from, juce::Point<int> to) {
        plektra::test::pointerTo (from);
        ASSERT_TRUE (until ([page] { return page->isMouseOver (true); })) << "the pointer never reached the page";
        plektra::test::runXInput ({ "xdotool", "mousedown", "1" });
        ASSERT_TRUE (until ([page] { return page->isMouseButtonDown (true); })) << "the press never reached the page";
        for (const auto point : { (from + to) / 2, to })
            plektra::test::runXInput ({ "xdotool", "mousemove", std::to_string (point.x), std::to_string (point.y) });
        plektra::test::runXInput ({ "xdotool", "mouseup", "1" });
        ASSERT_TRUE (until ([] { return ! juce::Desktop::getInstance().getMainMouseSource().isDragging(); }));
    };
    auto storedPlace = [this] {
        int x, y;
        gui->getSieveEditWindowPosition (x, y);
        return juce::Point<int> (x, y);
    };
    // Grab the background near the right edge and pull to the screen's left edge: 490 px is more than
    // the 452 px that may leave the screen.
    auto at = page->getScreenPosition();
    dragBy ({ at.x + 490, at.y + 100 }, { 0, at.y + 100 });
    EXPECT_EQ (storedPlace().x, 60 - 512);
    // Back right, then far down from a page placed low, once X shows it there.
    const juce::Point<int> low (300, screenHeight - 350);
    gui->setSieveEditWindowPosition (low.x, low.y);
    ASSERT_TRUE (until ([page, low] {
        const auto area = plektra::test::windowArea (windowOf (*page));
        return area && juce::Point<int> (area->x, area->y) == low;
    })) << "the page never stood at " << low.toString();
    at = page->getScreenPosition();
    // Grabbed 45 px below its top edge and pulled to the bottom row: 4 px more than may go.
    dragBy ({ at.x + 100, at.y + 45 }, { at.x + 100, screenHeight - 1 });
    EXPECT_EQ (storedPlace().y, screenHeight - 50);
}

INSTANTIATE_TEST_SUITE_P (WindowManagers, SieveEditWindow, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "NoWindowManager"; });
