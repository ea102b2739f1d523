// The marker line on a display of the test's own, driven with real input (xdotool) over the real
// player: drags with and without Alt, the context menu chosen by keyboard, double clicks, arrows and
// Delete. The new times are read back from the player.
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/gui/ScreenInput.h"
#include "MarkerLineFixture.h"

#include <filesystem>

namespace
{
using plektra::test::runProgram;

struct MarkerLineWindow : MarkerLineFixture
{
    plektra::test::OwnXServer ownDisplay;
    const juce::Point<int> origin { 60, 60 };

    void SetUp() override
    {
        ownDisplay.start();
        MarkerLineFixture::SetUp();
        ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    }
    void TearDown() override
    {
        if (pane != nullptr)
            pane->removeFromDesktop();
        MarkerLineFixture::TearDown();
        ownDisplay.finish();
    }
    void show()
    {
        pane->setTopLeftPosition (origin);
        pane->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        pane->setVisible (true);
        settle (300);
    }
    void settle (int ms = 150)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            guiManager->tick();
            pump (10);
        }
    }
    juce::Point<int> centreOf (const juce::Uuid& id) { return comp (id)->getScreenBounds().getCentre(); }
    juce::Point<int> screenAt (int x, int y) { return pane->localPointToGlobal (juce::Point<int> (x, y)); }
    void xdo (std::vector<std::string> args)
    {
        args.insert (args.begin(), "xdotool");
        EXPECT_EQ (runProgram (args), 0);
        settle();
    }
    // A key through the X server once the pane's window has the focus; `inFocus`: once any of this
    // process's windows has it (a menu takes its keys through the window it opened from).
    void key (const std::string& name, bool inFocus = false)
    {
        const bool pressed = inFocus ? plektra::test::pressKeysInFocus ({ name }) : plektra::test::pressKey (*pane, name);
        EXPECT_TRUE (pressed) << "no window had the focus for " << name;
        settle();
    }
    void moveTo (juce::Point<int> p) { xdo ({ "mousemove", "--sync", std::to_string (p.x), std::to_string (p.y) }); }
    // A drag in small steps, as a hand makes it, with the toolkit's events handled between them.
    void drag (juce::Point<int> from, juce::Point<int> to, bool alt)
    {
        moveTo (from);
        if (alt)
            xdo ({ "keydown", "alt" });
        xdo ({ "mousedown", "1" });
        for (int i = 1; i <= 8; ++i)
            moveTo (from + (to - from) * i / 8);
        xdo ({ "mouseup", "1" });
        if (alt)
            xdo ({ "keyup", "alt" });
        moveTo ({ 5, 5 });
        settle (300);
    }
    void saveShot (const char* name)
    {
        const auto folder = plektra::test::binaryDir() / "artefacts" / "marker_panes";
        std::filesystem::create_directories (folder);
        const auto b = pane->getScreenBounds().expanded (0, 100);
        runProgram ({ "import", "-window", "root", "-crop",
                      std::to_string (b.getWidth()) + "x" + std::to_string (b.getHeight()) + "+" + std::to_string (b.getX()) + "+"
                          + std::to_string (std::max (0, b.getY())),
                      "+repage", (folder / name).string() });
    }
};
} // namespace

TEST_F (MarkerLineWindow, DragsMenusDoubleClicksAndKeysWithRealInput)
{
    loadSong (200.0);
    player->setLoopEnabled (false);
    const auto id = addMarker (100.0);
    tick (2);
    show();
    saveShot ("line.png");
    const int h = comp (id)->getWidth() / 2;

    // Dragged to pane x 200: the marker lands at the time of its new left edge.
    drag (centreOf (id), screenAt (200, 10), false);
    EXPECT_NEAR (timeOf (id), (200.0 - h) / 308.0 * 200.0, 200.0 / 308.0 + 1e-9);
    EXPECT_EQ (player->getNumMarkers (true), 1);

    // With Alt: a copy at pane x 250, the marker itself stays.
    const double before = timeOf (id);
    drag (centreOf (id), screenAt (250, 10), true);
    EXPECT_EQ (player->getNumMarkers (true), 2);
    EXPECT_NEAR (timeOf (id), before, 1e-9);
    saveShot ("copied.png");

    // Right click, then the keyboard: eight steps down reach "Move to Beginning" (the Deselect entries
    // are disabled for a blank marker and skipped).
    moveTo (centreOf (id));
    xdo ({ "click", "3" });
    settle (300);
    saveShot ("menu.png");
    for (int i = 0; i < 8; ++i)
        key ("Down", true);
    key ("Return", true);
    settle (300);
    EXPECT_EQ (timeOf (id), 0.0);

    // A double click on the marker puts the playback position just after it.
    tick (2);
    moveTo (centreOf (id));
    xdo ({ "click", "--repeat", "2", "--delay", "80", "1" });
    EXPECT_TRUE (positionBecomes (0.0001));

    // A double click on the free line makes a blank marker there.
    moveTo (screenAt (120, 12));
    xdo ({ "click", "--repeat", "2", "--delay", "80", "1" });
    EXPECT_EQ (player->getNumMarkers (true), 3);

    // Arrows and Delete on the focused marker.
    tick (2);
    moveTo (centreOf (id));
    xdo ({ "click", "1" });
    moveTo ({ 5, 5 });
    ASSERT_TRUE (comp (id)->hasKeyboardFocus (false));
    key ("Right");
    EXPECT_NEAR (timeOf (id), 0.01, 1e-9);
    key ("Up");
    EXPECT_NEAR (timeOf (id), 1.01, 1e-9);
    key ("Delete");
    EXPECT_FALSE (player->findMarker (id).has_value());
    saveShot ("after_keys.png");
}
