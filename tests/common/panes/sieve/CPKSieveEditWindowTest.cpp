// The Sieve edit window as the X server sees it, with no window manager and under openbox: the
// page stays above the main window, takes the keys, changes page in place and stops at the edges
// when dragged. Each test starts an X server of its own (Xvfb), so that no other test's windows,
// window manager or keys meet its own; needs Xvfb, xprop, xwininfo, xdotool and openbox.
#include "SievePaneFixture.h"
#include "tests/common/gui/OwnXServer.h"

#include "common/panes/sieve/CPKSieveEditBasePane.h"
#include "common/panes/sieve/CPKSieveEditModeManager.h"
#include "common/panes/sieve/CPKSieveExpertPane.h"
#include "common/panes/sieve/CPKSieveGraph.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
std::string run (const std::vector<std::string>& argv)
{
    std::string out;
    plektra::test::runProgram (argv, &out);
    return out;
}

std::string windowId (juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? std::to_string ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()) : std::string();
}

bool waitFor (const std::function<bool()>& condition, int ms = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        if (condition())
            return true;
    }
    return condition();
}
} // namespace

struct SieveEditWindow : SievePaneShell, ::testing::WithParamInterface<bool>
{
    plektra::test::OwnXServer ownDisplay;
    std::unique_ptr<juce::ChildProcess> windowManager;
    std::unique_ptr<juce::DocumentWindow> mainWindow;

    void SetUp() override
    {
        ownDisplay.start();
        // The window manager runs before the program opens the display, as on a desktop: the toolkit
        // looks its atoms up once.
        if (GetParam())
        {
            ASSERT_TRUE (plektra::test::hasProgram ("openbox")) << "scripts/deps.sh installs openbox";
            windowManager = std::make_unique<juce::ChildProcess>();
            ASSERT_TRUE (windowManager->start (juce::StringArray { "openbox", "--sm-disable" }, 0));
            for (int i = 0; i < 250 && run ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).find ("window id") == std::string::npos; ++i)
                juce::Thread::sleep (20);
        }
        SievePaneShell::SetUp();
        mainWindow = std::make_unique<juce::DocumentWindow> ("Plektra", juce::Colours::darkgrey, juce::DocumentWindow::allButtons);
        mainWindow->setBounds (0, 0, 1000, 700);
        mainWindow->setVisible (true);
        CPKPreferences::instance()->setIntValue ("Sieve", "Settings", "EditMode", 1);
        mainWindowExists = true;
        gui->setSieveEditWindowPosition (200, 150);
        gui->tick();
        gui->setSieveEditPanelShown (true);
        gui->tick();
        waitFor ([] { return false; }, 200);
    }
    void TearDown() override
    {
        mainWindowExists = false;
        gui->setSieveEditPanelShown (false);
        gui->tick();
        while (CPKSieveEditModeManager::instance() != nullptr)
            CPKSieveEditModeManager::releaseInstance();
        mainWindow.reset();
        if (windowManager != nullptr)
            windowManager->kill();
        windowManager.reset();
        SievePaneShell::TearDown();
        ownDisplay.finish();
    }
    CPKSieveEditModeManager* manager() const { return CPKSieveEditModeManager::instance(); }
};

TEST_P (SieveEditWindow, PageStaysAboveTakesKeysAndChangesInPlace)
{
    auto* page = dynamic_cast<CPKSieveExpertPane*> (gui->getSieveEditPane());
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (page->isVisible());
    const auto id = windowId (*page);
    ASSERT_FALSE (id.empty());

    // Above the main window, also after the main window is brought forward.
    mainWindow->toFront (true);
    waitFor ([] { return false; }, 200);
    if (! GetParam())
    {
        // Without a window manager the server's stacking order decides: xwininfo lists the root's
        // children from the top.
        const auto tree = run ({ "xwininfo", "-root", "-children" });
        char hex[32], mainHex[32];
        std::snprintf (hex, sizeof (hex), "0x%lx ", std::stoul (id));
        std::snprintf (mainHex, sizeof (mainHex), "0x%lx ", std::stoul (windowId (*mainWindow)));
        ASSERT_NE (tree.find (hex), std::string::npos) << tree;
        ASSERT_NE (tree.find (mainHex), std::string::npos) << tree;
        EXPECT_LT (tree.find (hex), tree.find (mainHex)) << tree;
    }
    else
    {
        // The window manager takes both windows over in its own time: on a loaded machine, well
        // after they show. What it has done is read again until it has managed both.
        char hex[32];
        std::snprintf (hex, sizeof (hex), "0x%lx", std::stoul (id));
        char mainHex[32];
        std::snprintf (mainHex, sizeof (mainHex), "0x%lx", std::stoul (windowId (*mainWindow)));
        std::string state, stacking, owner;
        waitFor ([&] {
            state = run ({ "xprop", "-id", id, "_NET_WM_STATE" });
            owner = run ({ "xprop", "-id", id, "WM_TRANSIENT_FOR" });
            stacking = run ({ "xprop", "-root", "_NET_CLIENT_LIST_STACKING" });
            return owner.find (mainHex) != std::string::npos && stacking.find (hex) != std::string::npos
                   && stacking.find (mainHex) != std::string::npos;
        }, plektra::test::scaledWaitMs (plektra::test::waitSeconds));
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
    if (GetParam())
    {
        const auto graphCentre = page->getGraph()->getScreenBounds().getCentre();
        run ({ "xdotool", "mousemove", "--sync", std::to_string (graphCentre.x), std::to_string (graphCentre.y) });
        waitFor ([] { return false; }, 100);
        run ({ "xdotool", "click", "1" });
    }
    else
    {
        run ({ "xdotool", "windowfocus", "--sync", id });
        waitFor ([page] { return page->getPeer()->isFocused(); }, 1000);
        waitFor ([] { return false; }, 100);
        page->getGraph()->grabKeyboardFocus();
    }
    ASSERT_TRUE (waitFor ([page] { return page->getGraph()->hasKeyboardFocus (false); }, 2000));
    waitFor ([] { return false; }, 100);
    setParam (4, 0.0);
    const plektra::test::KeyPressing turningTheLoop { .between = [] { waitFor ([] { return false; }, 20); } };
    ASSERT_TRUE (plektra::test::pressKeys (id, { "Right" }, turningTheLoop)) << "the page's window never had the focus";
    EXPECT_TRUE (waitFor ([this] { return std::abs (param (4) - 0.01f) < 1e-5f; })) << param (4);

    // The other page takes the same place.
    const auto before = page->getScreenBounds();
    gui->toggleSieveEditMode();
    EXPECT_TRUE (waitFor ([this, page] { return gui->getSieveEditPane() != page && gui->getSieveEditPane()->isVisible() && ! page->isVisible(); }));
    EXPECT_EQ (gui->getSieveEditPane()->getScreenBounds().getPosition(), before.getPosition());
}

TEST_P (SieveEditWindow, DraggingTheBackgroundStopsAtTheEdges)
{
    auto* page = gui->getSieveEditPane();
    ASSERT_NE (page, nullptr);
    const int screenHeight = getTotalDisplayHeight();
    auto dragBy = [&] (int fromX, int fromY, int toX, int toY) {
        run ({ "xdotool", "mousemove", "--sync", std::to_string (fromX), std::to_string (fromY) });
        waitFor ([] { return false; }, 100);
        run ({ "xdotool", "mousedown", "1" });
        waitFor ([] { return false; }, 100);
        run ({ "xdotool", "mousemove", std::to_string ((fromX + toX) / 2), std::to_string ((fromY + toY) / 2) });
        waitFor ([] { return false; }, 100);
        run ({ "xdotool", "mousemove", std::to_string (toX), std::to_string (toY) });
        waitFor ([] { return false; }, 150);
        run ({ "xdotool", "mouseup", "1" });
        waitFor ([] { return false; }, 150);
    };
    // Grab the background near the right edge and pull to the screen's left edge: 490 px is more than
    // the 452 px that may leave the screen.
    auto at = page->getScreenPosition();
    dragBy (at.x + 490, at.y + 100, 0, at.y + 100);
    int x, y;
    gui->getSieveEditWindowPosition (x, y);
    EXPECT_EQ (x, 60 - 512);
    // Back right, then far down from a page placed low.
    gui->setSieveEditWindowPosition (300, screenHeight - 350);
    waitFor ([] { return false; }, 150);
    at = page->getScreenPosition();
    // Grabbed 45 px below its top edge and pulled to the bottom row: 4 px more than may go.
    dragBy (at.x + 100, at.y + 45, at.x + 100, screenHeight - 1);
    gui->getSieveEditWindowPosition (x, y);
    EXPECT_EQ (y, screenHeight - 50);
}

INSTANTIATE_TEST_SUITE_P (WindowManagers, SieveEditWindow, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "NoWindowManager"; });
