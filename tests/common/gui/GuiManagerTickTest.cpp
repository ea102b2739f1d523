/*
 * Steps the GUI manager by hand and checks what each step does to its windows, its settings and
 * its listeners. startGui stops the manager's own ticking, so a call of tick() is one turn chosen
 * by the test. Setters for the floating windows only record a request; a later tick creates, shows
 * or hides the window and tells the listeners. View settings take the other path: storeView fills
 * the preferences, a newly made manager reads them, and saveViewSettings writes them back. To load
 * again, a test must therefore release the manager first.
 */
#include "GuiShellFixture.h"

#include "common/panes/shell/CPKShellPanes.h"
#include "common/gui/CPKWindowHelpers.h"

namespace
{
using GuiManagerTick = GuiShellFixture;

// A component that is a listener too, so a tick can act on it (cursor, repaint, deferred update)
// as well as tell it news. It lives on the test's stack while the manager lasts until TearDown, so
// each test takes it off the list before returning.
struct Recorder : juce::Component, CPKGuiManagerListener
{
    // Hints have a counter for each direction; the marker, pedal and sieve counters go up on
    // showing and on hiding alike, so one show and one hide make 2.
    int ticks = 0, knob = 0, shown = 0, hidden = 0, pedal = 0, marker = 0, sieve = 0, zoom = 0, deferred = 0;
    bool requestAgainInDeferred = false;
    void guiTick (CPKGuiManager*) override { ++ticks; }
    void knobModeChanged (CPKGuiManager*) override { ++knob; }
    void hintsShown (CPKGuiManager*) override { ++shown; }
    void hintsHidden (CPKGuiManager*) override { ++hidden; }
    void pedalSettingsShownChanged (CPKGuiManager*) override { ++pedal; }
    void markerListShownChanged (CPKGuiManager*) override { ++marker; }
    void sieveEditPanelShownChanged (CPKGuiManager*) override { ++sieve; }
    void playerZoomChanged (CPKGuiManager*, bool) override { ++zoom; }
    void deferredUpdate (int) override
    {
        ++deferred;
        // Asks again from inside the call. The request survives only if the manager clears the
        // flag before calling and not after.
        if (requestAgainInDeferred)
            deferredUpdateRequested = true;
    }
};
} // namespace

TEST_F (GuiManagerTick, ViewSettingsAreClampedAndDefaultedAsLoaded)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, const char*>> stored;
        int markerX, markerY, markerW, markerH;
        double library, mainList;
    };
    // Row one: the negative position falls back to 600, 70 and the width 150 is raised to 200,
    // while the height 400 stays. Rows two and three store no marker list values: the position
    // then reads 0, 0, not the fallback, and the size is raised to 200 by 200. The layout pair
    // -0.05 and 0.09 is replaced by -0.22 and -0.78, as is a missing pair; -0.1 and 0 are kept.
    const Case cases[] = {
        { { { "EventList_X", "-1" }, { "EventList_Y", "-5" }, { "EventList_Width", "150" }, { "EventList_Height", "400" } }, 600, 70, 200, 400, -0.22, -0.78 },
        { { { "LibraryLayoutRelativeSize_Library", "-0.05" }, { "LibraryLayoutRelativeSize_MainList", "0.09" } }, 0, 0, 200, 200, -0.22, -0.78 },
        { { { "LibraryLayoutRelativeSize_Library", "-0.1" }, { "LibraryLayoutRelativeSize_MainList", "0" } }, 0, 0, 200, 200, -0.1, 0.0 },
    };
    for (const auto& c : cases)
    {
        storeView (c.stored);
        auto* g = startGui();
        int x, y, w, h;
        g->getMarkerListPosition (x, y);
        g->getMarkerListSize (w, h);
        EXPECT_EQ (x, c.markerX);
        EXPECT_EQ (y, c.markerY);
        EXPECT_EQ (w, c.markerW);
        EXPECT_EQ (h, c.markerH);
        double lib, list;
        g->getLibraryLayoutRelativeSizes (lib, list);
        EXPECT_DOUBLE_EQ (lib, c.library);
        EXPECT_DOUBLE_EQ (list, c.mainList);
        // A missing flag is read as off; the amp panel defaults to shown on a large display.
        EXPECT_FALSE (g->getShowHints());
        // This default depends on the display the test runs on, so the expected value is asked for
        // and not written down.
        EXPECT_EQ (g->isAlwaysAmpEditPanelShown(), ! isSmallDisplay());
        // Without this the next startGui would hand back the manager that loaded the previous row.
        CPKGuiManager::releaseInstance();
    }
}

TEST_F (GuiManagerTick, SavedViewSettingsReadBackAndKeepForeignAttributes)
{
    storeView ({ { "Resize_Library", "7" }, { "ShowHints", "1" } });
    auto* g = startGui();
    g->setMarkerListPosition (10, 20);
    g->setMarkerListSize (300, 250);
    g->setSieveEditWindowPosition (0, 5);
    g->toggleAlwaysAmpEditPanelShown();
    // Read after the toggle, which moves height between the effect and player panes; this is the
    // value the reloaded manager must show.
    const int fx = g->FxPaneHeight;
    g->saveViewSettings();
    auto* view = CPKPreferences::instance()->getSectionElement ("View", false);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getStringAttribute ("Resize_Library"), "7");
    EXPECT_EQ (view->getStringAttribute ("ShowHints"), "1");
    EXPECT_EQ (view->getIntAttribute ("SieveEditWindow_Y"), 5);
    const bool amp = g->isAlwaysAmpEditPanelShown();
    // Only the manager goes. The preferences stay in memory with what saveViewSettings put there,
    // so the next manager can load it although the fixture has switched saving off.
    CPKGuiManager::releaseInstance();

    g = startGui();
    int x, y;
    g->getMarkerListPosition (x, y);
    EXPECT_EQ (x, 10);
    EXPECT_EQ (y, 20);
    g->getSieveEditWindowPosition (x, y);
    EXPECT_EQ (y, 5);
    EXPECT_EQ (g->isAlwaysAmpEditPanelShown(), amp);
    EXPECT_EQ (g->FxPaneHeight, fx);
}

TEST_F (GuiManagerTick, KnobModeHintsZoomAndAmpPanelTellTheirListeners)
{
    auto* g = startGui();
    Recorder r;
    g->addListener (&r);
    // Each pair is the stored mode and the slider style that getKnobMode (true) must make of it: 0
    // becomes the vertical drag, 1 the plain rotary, and 2 comes back as 2.
    for (auto [stored, style] : { std::pair { 0, (int) juce::Slider::RotaryVerticalDrag }, { 1, (int) juce::Slider::Rotary }, { 2, 2 } })
    {
        g->setKnobMode (stored);
        EXPECT_EQ (g->getKnobMode (false), stored);
        EXPECT_EQ (g->getKnobMode (true), style);
    }
    g->setKnobMode (2); // the same value tells everyone all the same
    // Three calls from the loop and the repeated one.
    EXPECT_EQ (r.knob, 4);

    // The starting state is read, not assumed. Setting it again is silent; flipping it and
    // flipping it back gives one "shown" and one "hidden" whichever state came first.
    const bool hints = g->getShowHints();
    g->setShowHints (hints);
    EXPECT_EQ (r.shown + r.hidden, 0);
    g->setShowHints (! hints);
    g->setShowHints (hints);
    EXPECT_EQ (r.shown, 1);
    EXPECT_EQ (r.hidden, 1);

    // The second argument decides whether listeners hear of it. The next call sets the same value
    // with news switched on and is told, so an unchanged value does not silence it.
    g->setPlayerZoomEnabled (false, false);
    EXPECT_EQ (r.zoom, 0);
    g->setPlayerZoomEnabled (false, true);
    EXPECT_EQ (r.zoom, 1);

    const int fx = g->FxPaneHeight, player = g->PlayerPaneHeight;
    g->toggleAlwaysAmpEditPanelShown();
    // Which way the 98 pixels go depends on whether the panel started shown, hence the absolute
    // value. What one pane gains the other loses, for instance 432 with the panel and 334 without
    // it for the effect pane, so the sum must hold.
    EXPECT_EQ (std::abs (g->FxPaneHeight - fx), 98);
    EXPECT_EQ (g->FxPaneHeight + g->PlayerPaneHeight, fx + player);
    g->toggleAlwaysAmpEditPanelShown();
    EXPECT_EQ (g->FxPaneHeight, fx);
    EXPECT_EQ (g->PlayerPaneHeight, player);
    g->removeListener (&r);
}

TEST_F (GuiManagerTick, SuspendTwiceResumeOnceRestoresTheRequests)
{
    auto* g = startGui();
    g->setMarkerListShown (true);
    g->setSieveEditPanelShown (true);
    g->suspendFloatingWindows();
    // By now both requests read as off. If this second call parked them afresh it would overwrite
    // the remembered "on" with "off", and the resume below would bring nothing back.
    g->suspendFloatingWindows();
    // No tick has run, so these getters answer from the requests; no window is involved.
    EXPECT_FALSE (g->isMarkerListShown());
    EXPECT_FALSE (g->isSieveEditPanelShown());
    g->resumeFloatingWindows();
    EXPECT_TRUE (g->isMarkerListShown());
    EXPECT_TRUE (g->isSieveEditPanelShown());
    EXPECT_FALSE (g->isPedalSettingsShown());
    g->setPedalSettingsShown (false);
    g->resumeFloatingWindows(); // nothing parked: nothing changes
    EXPECT_FALSE (g->isPedalSettingsShown());
}

TEST_F (GuiManagerTick, RequestsWaitForTheMainWindowAndEachChangeIsToldOnce)
{
    auto* g = startGui();
    Recorder r;
    g->addListener (&r);
    g->setMarkerListShown (true);
    g->setPedalSettingsShown (true);
    g->setSieveEditPanelShown (true);
    // With no main window the tick still reaches the listeners but creates nothing. The three
    // requests stay pending and are not made again further down.
    g->tick();
    EXPECT_EQ (g->getMarkerListWindow(), nullptr);
    EXPECT_EQ (r.ticks, 1);

    mainWindowExists = true;
    g->tick(); // creates all three hidden, tells nobody
    ASSERT_NE (g->getMarkerListWindow(), nullptr);
    ASSERT_NE (g->getPedalSettingsWindow(), nullptr);
    ASSERT_NE (g->getSieveEditPane(), nullptr);
    EXPECT_FALSE (g->getMarkerListWindow()->isVisible());
    EXPECT_EQ (r.marker + r.pedal + r.sieve, 0);

    // Creation and showing take separate ticks: the windows made hidden by the last one become
    // visible now, and only now is the change told.
    g->tick();
    EXPECT_TRUE (g->getMarkerListWindow()->isVisible());
    EXPECT_TRUE (g->getPedalSettingsWindow()->isVisible());
    EXPECT_TRUE (g->getSieveEditPane()->isVisible());
    EXPECT_EQ (g->getMarkerListWindow()->getBounds(), juce::Rectangle<int> (600, 70, 655, 400));
    EXPECT_EQ (r.marker, 1);
    EXPECT_EQ (r.pedal, 1);
    EXPECT_EQ (r.sieve, 1);

    // A first show of the Sieve panel (no main window here to centre it over) takes the middle of
    // the display, moved off the floating windows open already, wholly on the display; it keeps
    // that place.
    int sx, sy;
    g->getSieveEditWindowPosition (sx, sy);
    const auto sieve = g->getSieveEditPane()->getBounds();
    EXPECT_EQ (sieve.getPosition(), juce::Point<int> (sx, sy));
    EXPECT_FALSE (sieve.intersects (g->getMarkerListWindow()->getBounds())) << sieve.toString();
    EXPECT_FALSE (sieve.intersects (g->getPedalSettingsWindow()->getBounds())) << sieve.toString();
    EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.contains (sieve)) << sieve.toString();

    g->tick(); // nothing changed: nobody is told
    // Still the three from the first showing, one for each window.
    EXPECT_EQ (r.marker + r.pedal + r.sieve, 3);

    g->setMarkerListShown (false);
    g->tick(); // hidden at once (the fade runs on a snapshot); told in the same tick
    EXPECT_FALSE (g->getMarkerListWindow()->isVisible());
    EXPECT_EQ (r.marker, 2);

    // Showing again takes the stored bounds, not where the window was.
    g->getMarkerListWindow()->setBounds (1, 2, 300, 300);
    g->setMarkerListShown (true);
    g->tick();
    EXPECT_EQ (g->getMarkerListWindow()->getBounds(), juce::Rectangle<int> (600, 70, 655, 400));
    g->removeListener (&r);
    // The recorder is off the list already, so it hears nothing of this. The tick at the end
    // carries out the hiding, so that the windows are hidden before the fixture releases the
    // manager.
    g->setMarkerListShown (false);
    g->setPedalSettingsShown (false);
    g->setSieveEditPanelShown (false);
    g->tick();
}

TEST_F (GuiManagerTick, RequestsAreConsumedByTheNextTickOnly)
{
    auto* g = startGui();
    Recorder r;
    g->addListener (&r);
    r.deferredUpdateValue = 7;
    r.deferredUpdateRequested = true;
    r.requestAgainInDeferred = true;
    r.cursorRequested = true;
    r.requestedCursor = juce::MouseCursor::CrosshairCursor;
    r.repaintRequested = true;
    g->tick();
    EXPECT_EQ (r.deferred, 1);
    // The count runs 1, 2, 2 over three ticks: the first call asks again, the second does not, and
    // the third tick finds no request.
    EXPECT_TRUE (r.deferredUpdateRequested); // asked again inside: next tick, not this one
    EXPECT_FALSE (r.cursorRequested);
    EXPECT_FALSE (r.repaintRequested);
    EXPECT_TRUE (r.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    r.requestAgainInDeferred = false;
    g->tick();
    EXPECT_EQ (r.deferred, 2);
    g->tick();
    EXPECT_EQ (r.deferred, 2);
    g->removeListener (&r);
}

TEST_F (GuiManagerTick, SieveModeChangeKeepsThePanelsPlace)
{
    auto* g = startGui();
    mainWindowExists = true;
    g->tick();
    // Set after the tick that creates the pane. The pane is fetched anew after each mode change,
    // so whichever one is current must stand at this place, both through the toggle and through
    // the direct setter.
    g->setSieveEditWindowPosition (120, 80);
    EXPECT_EQ (g->getSieveEditMode(), 0);
    g->toggleSieveEditMode();
    EXPECT_EQ (g->getSieveEditMode(), 1);
    EXPECT_EQ (g->getSieveEditPane()->getPosition(), juce::Point<int> (120, 80));
    g->setSieveEditMode (0);
    EXPECT_EQ (g->getSieveEditPane()->getPosition(), juce::Point<int> (120, 80));
}

// The floating windows are the panes the shell hands in; the Sieve pages it lent go back when the
// manager goes, even after the application has cleared the hooks (it does so first at shutdown).
// Without panes handed in, the manager shows placeholders and no Sieve page.
TEST_F (GuiManagerTick, FloatingWindowsAreThePanesHandedInAndTheSievePagesGoBackWithTheManager)
{
    auto* g = startGui();
    mainWindowExists = true;
    g->tick();
    EXPECT_NE (dynamic_cast<CPKSeqBasePane*> (g->getMarkerListWindow()), nullptr);
    EXPECT_NE (dynamic_cast<CPKPedalSettingsPane*> (g->getPedalSettingsWindow()), nullptr);
    ASSERT_NE (CPKSieveEditModeManager::instance(), nullptr);
    EXPECT_EQ (g->getSieveEditPane(), CPKSieveEditModeManager::instance()->getCurrentPane());
    // Cleared before the release on purpose of the check: the manager must give the pages back
    // without asking the hooks any more.
    CPKGuiManager::hooks() = {};
    CPKGuiManager::releaseInstance();
    EXPECT_EQ (CPKSieveEditModeManager::instance(), nullptr);

    // Only the main window hook returns, because a tick creates no floating window without it. The
    // hooks that supply the panes stay empty, so the windows must exist and yet be of neither pane
    // type.
    CPKGuiManager::hooks().hasMainWindow = [this] { return mainWindowExists; };
    g = startGui();
    g->tick();
    ASSERT_NE (g->getMarkerListWindow(), nullptr);
    ASSERT_NE (g->getPedalSettingsWindow(), nullptr);
    EXPECT_EQ (dynamic_cast<CPKSeqBasePane*> (g->getMarkerListWindow()), nullptr);
    EXPECT_EQ (dynamic_cast<CPKPedalSettingsPane*> (g->getPedalSettingsWindow()), nullptr);
    EXPECT_EQ (g->getSieveEditPane(), nullptr);
    EXPECT_EQ (CPKSieveEditModeManager::instance(), nullptr);
}
