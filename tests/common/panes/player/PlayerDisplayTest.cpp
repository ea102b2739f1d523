#include "PlayerPaneFixture.h"

#include "common/panes/player/CPKDisplayLoopAreaComponent.h"
#include "common/panes/player/CPKPlayerDisplayLevelMeter.h"
#include "common/panes/player/CPKPlayerDisplayLevelMeterPane.h"
#include "common/panes/player/CPKPlayerDisplayPane.h"
#include "common/panes/player/CPKPlayerDisplaySongInfoPane.h"
#include "common/panes/player/CPKPlayerDisplayLoopPoints.h"
#include "tests/support/TestSupport.h"
#include <filesystem>
#include <map>
#include <set>
#include "common/panes/player/CPKPlayerDisplayTimeLinePane.h"
#include "common/panes/player/CPKPlayerDisplayTimePosPoint.h"
#include "common/panes/player/CPKTransportDisplay.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

namespace
{
struct PlayerDisplay : PlayerPaneFixture
{
    std::unique_ptr<CPKPlayerDisplayPane> pane;
    CPKLibData* song = nullptr;

    void SetUp() override
    {
        PlayerPaneFixture::SetUp();
        pane = std::make_unique<CPKPlayerDisplayPane>();
    }
    void TearDown() override
    {
        pane.reset();
        PlayerPaneFixture::TearDown();
    }
    void loadSong (double seconds = 10.0)
    {
        song = addSong (makeSong ("display", seconds), { { "Name", "Tune" }, { "Artist", "Band" } });
        ASSERT_TRUE (loadAndWait (song));
        tick (2);
    }
    CPKTransportDisplay& transport() { return pane->getTransportDisplay(); }
    CPKPlayerDisplayTimeLinePane& timeLine() { return transport().getTimeLinePane(); }

    // A drag event as the component where it began delivers it.
    static juce::MouseEvent drag (juce::Component& on, int x)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return { source, { (float) x, 4.0f }, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on, &on,
                 now, { 0.0f, 4.0f }, now, 1, true };
    }
};

// Visible children: cover, views, loop buttons, view switch, song strip.
juce::String shown (CPKPlayerDisplayPane& p)
{
    juce::StringArray names;
    auto add = [&] (juce::Component& c, const char* n) {
        if (c.isVisible())
            names.add (n);
    };
    add (p.getCover(), "cover");
    add (p.getTransportDisplay(), "transport");
    add (p.getLevelMeterPane(), "meters");
    add (p.getViewSwitchButton(), "switch");
    add (p.getLoopInAButton(), "A");
    add (p.getSongInfoPane(), "info");
    return names.joinIntoString (" ");
}
} // namespace

TEST_F (PlayerDisplay, ViewFollowsSongRecordStateAndViewMode)
{
    EXPECT_EQ (pane->getBounds(), juce::Rectangle<int> (0, 0, 378, 56));
    EXPECT_EQ (pane->getSongInfoPane().getBounds(), juce::Rectangle<int> (56, 10, 256, 15));
    EXPECT_EQ (shown (*pane), "cover");
    // No song: arming or recording shows the meters over the whole display, idle brings the cover.
    player->setRecordState (1, true);
    tick();
    EXPECT_EQ (shown (*pane), "meters");
    EXPECT_EQ (pane->getLevelMeterPane().getBounds(), pane->getLocalBounds());
    player->setRecordState (0, true);
    tick();
    EXPECT_EQ (shown (*pane), "cover");

    loadSong();
    EXPECT_EQ (shown (*pane), "transport switch A info");
    pane->buttonClicked (&pane->getViewSwitchButton());
    EXPECT_EQ (shown (*pane), "meters switch info");
    pane->buttonClicked (&pane->getViewSwitchButton());
    EXPECT_EQ (shown (*pane), "transport switch A info");

    // The view-mode table of the player's notifications.
    struct Row
    {
        int startMode;
        bool record;
        int state, otherState, expectedMode;
    };
    const Row rows[] = {
        { 2, true, 1, 0, 2 },  { 1, true, 1, 0, 2 },  { 2, true, 2, 0, 1 },  { 2, true, 0, 2, 1 }, { 2, true, 0, 3, 1 },
        { 2, true, 0, 0, 2 },  { 2, false, 3, 0, 1 }, { 2, false, 3, 1, 2 }, { 2, false, 2, 0, 2 }, { 2, false, 0, 0, 2 },
        { 2, false, 1, 0, 2 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.record ? "record " : "play ") + juce::String (r.state) + " other " + juce::String (r.otherState));
        if (pane->getViewMode() != r.startMode)
            pane->buttonClicked (&pane->getViewSwitchButton());
        if (r.record)
        {
            player->setPlayState (r.otherState, false);
            pane->recordStateChanged (player, r.state);
        }
        else
        {
            player->setRecordState (r.otherState, false);
            pane->playStateChanged (player, r.state);
        }
        EXPECT_EQ (pane->getViewMode(), r.expectedMode);
    }
    player->setPlayState (0, false);
    player->setRecordState (0, false);
    pane->songUnloaded (player);
    EXPECT_EQ (pane->getViewMode(), 1);
}

TEST_F (PlayerDisplay, LoopButtonsSetTheRegionInTheirOrder)
{
    // Without a song the loop buttons change nothing.
    pane->buttonClicked (&pane->getLoopInAButton());
    EXPECT_FALSE (player->isLoopEnabled());
    loadSong();
    auto seekTo = [&] (double t) {
        player->setPosition (t);
        ASSERT_TRUE (plektra::test::waitUntil ([&] { return std::abs (player->getPosition() - t) < 0.05; }, 5));
    };
    pane->buttonClicked (&pane->getLoopResetButton());
    seekTo (2.0);
    pane->buttonClicked (&pane->getLoopInAButton());
    EXPECT_NEAR (player->getLoopStart(), 2.0, 0.05);
    EXPECT_TRUE (player->isLoopEnabled());
    EXPECT_EQ (player->getRepeatMode(), 2);
    seekTo (6.0);
    pane->buttonClicked (&pane->getLoopOutBButton());
    EXPECT_NEAR (player->getLoopEnd(), 6.0, 0.05);
    // Playback goes back to A.
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return std::abs (player->getPosition() - player->getLoopStart()) < 0.05; }, 5));
    // B before A: the end stays at A.
    player->setLoopEnabled (false);
    seekTo (1.0);
    pane->buttonClicked (&pane->getLoopOutBButton());
    EXPECT_NEAR (player->getLoopEnd(), player->getLoopStart(), 1e-9);
    EXPECT_TRUE (player->isLoopEnabled());
    pane->buttonClicked (&pane->getLoopResetButton());
    EXPECT_EQ (player->getLoopStart(), 0.0);
    EXPECT_NEAR (player->getLoopEnd(), player->getSongLength(), 1e-9);
    EXPECT_TRUE (player->isLoopEnabled());
}

// The clock texts against Python's arithmetic of the same truncations.
TEST (CPKTransportDisplayTimes, TextsTruncateEveryField)
{
    const double seconds[] = { 59.9, 60, 3599.9, 3600, 3725, 0.4, 65.5, 0 };
    std::string code;
    for (double s : seconds)
        code += "x=" + juce::String (s, 3).toStdString()
                + "\nh=int(x/3600);m=int(x/60)%60;s=int(x)%60\nprint('%d:%02d:%02d'%(h,m,s) if h>0 else '%d:%02d'%(m,s))\n";
    const auto expected = PlayerPaneFixture::python (code);
    ASSERT_EQ (expected.size(), std::size (seconds));
    for (size_t i = 0; i < std::size (seconds); ++i)
        EXPECT_EQ (formatTimeText (seconds[i], 0), expected[i]) << seconds[i];
}

TEST_F (PlayerDisplay, TransportDisplayShowsTheTimesAndSwitchesTheRightLabel)
{
    auto& t = transport();
    EXPECT_EQ (t.getCurrentTimeLabel().getText(), "00:00");
    tick();
    EXPECT_EQ (t.getCurrentTimeLabel().getText(), "0:00");
    EXPECT_EQ (t.getRemainingTimeLabel().getText(), "-0:00");
    EXPECT_FALSE (t.getTimeLinePane().isVisible());
    loadSong (65.5);
    tick();
    std::string soxi;
    ASSERT_EQ (plektra::test::runProgram ({ "soxi", "-D", makeSong ("length", 65.5).getFullPathName().toStdString() }, &soxi), 0);
    EXPECT_EQ (t.getTotalTimeLabel().getText(), formatTimeText (juce::String (soxi).getDoubleValue(), 0));
    EXPECT_EQ (t.getTotalTimeLabel().getText(), "1:05");
    EXPECT_TRUE (t.getTotalTimeLabel().isVisible());
    EXPECT_FALSE (t.getRemainingTimeLabel().isVisible());
    t.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                   &t.getTotalTimeLabel(), &t.getTotalTimeLabel(), juce::Time(), {}, juce::Time(), 1, false));
    tick();
    EXPECT_TRUE (t.getRemainingTimeLabel().isVisible());
    EXPECT_FALSE (t.getTotalTimeLabel().isVisible());
    EXPECT_TRUE (t.getRemainingTimeLabel().getText().startsWith ("-1:0"));
    // The blank marker goes in at the sequence time and switches marker playback on.
    player->setMarkerPlayback (false);
    const int before = player->getNumMarkers (false);
    t.buttonClicked (&t.getInsertBlankMarkerButton());
    EXPECT_EQ (player->getNumMarkers (false), before + 1);
    EXPECT_TRUE (player->isAutoChangeOn());
    EXPECT_TRUE (t.getInsertBlankMarkerButton().getTriggeredOnMouseDown());
    // The marker-list button sets the request; its row follows a tick later.
    t.buttonClicked (&t.getEventListButton());
    EXPECT_TRUE (guiManager->isMarkerListShown());
    tick();
    EXPECT_EQ (t.getEventListButton().getImageRow(), 1);
    guiManager->setMarkerListShown (false);
}

TEST_F (PlayerDisplay, TimeLineMapsTimesAndPixels)
{
    auto& line = timeLine();
    EXPECT_FALSE (line.getTimeBar().isEnabled());
    EXPECT_FALSE (line.getPositionPoint().isVisible());
    // No song, no length: nothing is divided by it.
    EXPECT_EQ (line.timeToX (5.0), 0);
    EXPECT_EQ (line.xToTime (100), 0.0);
    loadSong (10.0);
    ASSERT_TRUE (line.isSongItemKnown());
    EXPECT_TRUE (line.getTimeBar().isEnabled());
    EXPECT_TRUE (line.getPositionPoint().isVisible());
    const auto expected = python ("for t in (-1, 0, 2.5, 5, 9.99, 10, 12):\n"
                                  "  c=0 if t<0 else min(t,10.0)\n  print(int(0+c/10.0*305))\n"
                                  "for x in (-5, 0, 61, 152, 305, 400):\n"
                                  "  c=min(max(x,0),305)\n  print(repr(c/305*100*10.0*0.01))\n"
                                  "for p in (0, 50, 100):\n  print(int((305-4)*p/100)+0-2)\n");
    ASSERT_EQ (expected.size(), 16u);
    int i = 0;
    for (double t : { -1.0, 0.0, 2.5, 5.0, 9.99, 10.0, 12.0 })
        EXPECT_EQ (line.timeToX (t), expected[(size_t) i++].getIntValue()) << t;
    for (int x : { -5, 0, 61, 152, 305, 400 })
        EXPECT_NEAR (line.xToTime (x), expected[(size_t) i++].getDoubleValue(), 1e-12) << x;
    for (double p : { 0.0, 50.0, 100.0 })
    {
        line.movePositionPoint (p);
        EXPECT_EQ (line.getPositionPoint().getX(), expected[(size_t) i++].getIntValue()) << p;
    }
    EXPECT_EQ (line.getPositionPoint().getX(), 299);
}

TEST_F (PlayerDisplay, LoopBandCoversTheRegionAtLeastThreePixels)
{
    loadSong (10.0);
    auto& line = timeLine();
    auto& band = line.getLoopBand();
    player->setLoopEnabled (true);
    player->setLoopStart (0.0);
    player->setLoopEnd (0.001);
    tick();
    EXPECT_TRUE (band.isVisible());
    EXPECT_EQ (band.getWidth(), 3);
    player->setLoopEnd (10.0);
    tick();
    EXPECT_EQ (band.getX(), 0);
    EXPECT_EQ (band.getWidth(), 305);
    player->setLoopStart (2.5);
    player->setLoopEnd (5.0);
    tick();
    EXPECT_EQ (band.getX(), line.timeToX (player->getLoopStart()));
    EXPECT_EQ (band.getRight(), line.timeToX (player->getLoopEnd()) + 1);
    EXPECT_FALSE (band.hitTest (2, 2));
    player->setLoopEnabled (false);
    tick();
    EXPECT_FALSE (band.isVisible());
}

// A loop's brackets draw only under the mouse: a one-pixel line in the middle over the full
// height, with two-pixel ticks at the top and bottom rows pointing into the loop, and nothing else:
// every other pixel of the bracket stays clear, so the bar shows round the line.
TEST (CPKPlayerDisplayLoopPoint, BracketsDrawOnlyUnderTheMouse)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CPKPlayerDisplayLoopInPoint in;
    CPKPlayerDisplayLoopOutPoint out;
    // Every pixel that is not clear, with its colour.
    auto drawnPixels = [] (juce::Button& b) {
        const auto shot = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
        std::map<std::pair<int, int>, juce::uint32> found;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (const auto c = shot.getPixelAt (x, y); c.getAlpha() != 0)
                    found[{ x, y }] = c.getARGB();
        return found;
    };
    for (auto [point, tickX] : { std::pair { (juce::Button*) &in, 3 }, { &out, 0 } })
    {
        SCOPED_TRACE (point->getName());
        EXPECT_EQ (point->getWidth(), 5);
        EXPECT_EQ (point->getHeight(), 10);
        EXPECT_TRUE (drawnPixels (*point).empty());
        std::map<std::pair<int, int>, juce::uint32> expected;
        for (int y = 0; y < 10; ++y)
            expected[{ 2, y }] = CPKPlayerDisplayLoopPoint::bracketColour;
        for (int y : { 0, 9 })
            for (int x : { tickX, tickX + 1 })
                expected[{ x, y }] = CPKPlayerDisplayLoopPoint::bracketColour;
        for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
        {
            SCOPED_TRACE (state == juce::Button::buttonOver ? "hovered" : "pressed");
            point->setState (state);
            EXPECT_EQ (drawnPixels (*point), expected);
        }
        point->setState (juce::Button::buttonNormal);
    }
}

// The loop's ends are the bar's like any other column: a click on the band's first or last column
// seeks there, as a click anywhere on the band does.
TEST_F (PlayerDisplay, AClickOnTheLoopBandsEndsSeeks)
{
    loadSong (10.0);
    auto& line = timeLine();
    auto& band = line.getLoopBand();
    auto& bar = line.getTimeBar();
    player->setLoopEnabled (true);
    player->setLoopStart (2.5);
    player->setLoopEnd (7.5);
    tick();
    ASSERT_TRUE (band.isVisible());
    for (int x : { band.getX(), band.getX() + band.getWidth() / 2, band.getRight() - 1 })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (line.getComponentAt (x, 4), (juce::Component*) &bar) << "the click lands on the time bar";
        bar.setValue (0.0, juce::dontSendNotification);
        line.mouseDown (drag (bar, x));
        bar.mouseDown (drag (bar, x));
        bar.mouseUp (drag (bar, x));
        line.mouseUp (drag (bar, x));
        EXPECT_NEAR (bar.getValue(), 100.0 * x / bar.getWidth(), 100.0 / bar.getWidth()) << "the bar's value follows the click";
        const double target = player->getSeekTarget();
        const double at = target >= 0.0 ? target : player->getPosition();
        EXPECT_NEAR (at, bar.getValue() * 0.1, 0.05) << "the player seeks to the click";
    }
}

// Past the bar's end while playing: one seek, then none until the mouse is released.
TEST_F (PlayerDisplay, DragPastTheEndWhilePlayingSeeksOnce)
{
    loadSong (10.0);
    auto& line = timeLine();
    auto& bar = line.getTimeBar();
    player->setPlayState (2, true);
    // The player's thread carries a seek out and clears its target: either the target is still
    // there, or the position has arrived at it.
    // (the thread clears the target a moment before it stores the position, so the answer may wait)
    auto soughtTo = [&] (double t) {
        for (int i = 0; i < 200; ++i)
        {
            const double target = player->getSeekTarget();
            if (target >= 0.0 ? std::abs (target - t) < 1e-9 : std::abs (player->getPosition() - t) < 0.01)
                return true;
            if (target >= 0.0)
                return false;
            juce::Thread::sleep (5);
        }
        return false;
    };
    auto where = [&] { return testing::Message() << "target " << player->getSeekTarget() << ", position " << player->getPosition(); };
    line.mouseDown (drag (bar, 100));
    line.mouseDrag (drag (bar, 320));
    EXPECT_TRUE (bar.dragBlocked);
    player->setPosition (1.0);
    bar.setValue (40.0, juce::sendNotificationSync);
    EXPECT_TRUE (soughtTo (1.0)) << "a blocked drag does not seek; " << where();
    line.mouseUp (drag (bar, 320));
    EXPECT_FALSE (bar.dragBlocked);
    bar.setValue (50.0, juce::sendNotificationSync);
    EXPECT_TRUE (soughtTo (5.0)) << where();
    // Paused: no block, and the point seeks to the pointer on every drag.
    player->setPlayState (3, true);
    auto& point = line.getPositionPoint();
    line.mouseDrag (drag (point, 400));
    EXPECT_FALSE (bar.dragBlocked);
    EXPECT_TRUE (soughtTo (10.0)) << where();
    player->setPlayState (0, true);
}

// The meters against Python's dB and pixel arithmetic.
TEST_F (PlayerDisplay, LevelMeterPixelsFallAndHold)
{
    auto& meter = pane->getLevelMeterPane().getLeftMeter();
    const double dbs[] = { -40, -30, -20, -12, -6, -3, 0 };
    std::string code;
    for (double db : dbs)
        code += "print(int(((" + juce::String (db).toStdString() + "+40.0)/40.0+0.01)*307) & ~1)\n";
    code += "import math\nprint(int(((20*math.log10(0.5)-0.4+40.0)/40.0+0.01)*307) & ~1)\n";
    const auto expected = python (code);
    ASSERT_EQ (expected.size(), std::size (dbs) + 1);
    for (size_t i = 0; i < std::size (dbs); ++i)
        EXPECT_EQ (meter.pixelsFor (dbs[i]), expected[i].getIntValue()) << dbs[i];
    EXPECT_EQ (meter.pixelsFor (-6.4), 260);

    // A steady reading holds its level after the tick's fall; -6 dB draws at 260 px.
    for (int i = 0; i < 5; ++i)
    {
        meter.setLevel (std::pow (10.0, -6.0 / 20.0), true);
        meter.decay();
    }
    EXPECT_EQ (meter.pixelsFor (meter.getLevel()), 260);
    meter.setLevel (0.5, true);
    meter.decay();
    EXPECT_EQ (meter.pixelsFor (meter.getLevel()), expected.back().getIntValue());
    // A peak holds for 80 ticks after its last reading, then drops to the floor at once.
    meter.reset();
    meter.setLevel (1.0, true);
    EXPECT_EQ (meter.getPeak(), 0.0);
    for (int i = 0; i < 79; ++i)
        meter.decay();
    EXPECT_EQ (meter.getPeak(), 0.0);
    EXPECT_EQ (meter.getHoldCounter(), 1);
    meter.decay();
    EXPECT_EQ (meter.getPeak(), -40.0);
    // Readings above full scale are clamped to 0 dB; NaN keeps the level.
    meter.setLevel (2.0, true);
    EXPECT_EQ (meter.getLevel(), 0.0);
    meter.setLevel (std::nan (""), true);
    EXPECT_EQ (meter.getLevel(), 0.0);
}

// A song change resets both meters on the next tick, even while the meters are hidden.
TEST_F (PlayerDisplay, MetersResetOnTheTickAfterASongChange)
{
    auto& meters = pane->getLevelMeterPane();
    meters.getLeftMeter().setLevel (1.0, false);
    meters.getRightMeter().setLevel (0.5, false);
    loadSong (3.0); // the player's thread reports the song change
    EXPECT_FALSE (meters.isVisible());
    tick();
    EXPECT_EQ (meters.getLeftMeter().getLevel(), -40.0);
    EXPECT_EQ (meters.getLeftMeter().getHoldCounter(), 0);
    EXPECT_EQ (meters.getRightMeter().getPeak(), -40.0);
}

TEST_F (PlayerDisplay, SongInfoRollsOnScheduleAndCyclesOnClicks)
{
    auto& info = pane->getSongInfoPane();
    EXPECT_EQ (info.getCountdown(), 300);
    loadSong (3.0);
    // The refill that followed the song change restarted the wait and filled the texts.
    EXPECT_EQ (info.getNameLabel().getText(), "Tune");
    EXPECT_EQ (info.getNameAndArtistLabel().getText(), "Tune / Band");
    EXPECT_EQ (info.getAlbumLine().getText(), CMBXResource::instance()->getString ("LibItemAttr_Album") + " : -");
    EXPECT_EQ (info.getCountdown(), 300 - 2); // the refill's tick counts too
    guiManager->tick();
    guiManager->tick();
    // Clicks: name -> artist -> both -> name, each restarting the 300-tick wait.
    auto click = [&] (juce::Component& c) {
        info.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &c, &c,
                                          juce::Time(), {}, juce::Time(), 1, false));
    };
    click (info.getNameLabel());
    EXPECT_EQ (info.getMode(), 1);
    EXPECT_EQ (info.getCountdown(), 300);
    EXPECT_TRUE (info.getArtistLabel().isVisible());
    click (info.getArtistLabel());
    EXPECT_EQ (info.getMode(), 2);
    click (info.getNameAndArtistLabel());
    EXPECT_EQ (info.getMode(), 0);

    // 300 ticks, then the name line comes in; its arrival starts 50 ticks of reading.
    for (int i = 0; i < 300; ++i)
        guiManager->tick();
    EXPECT_EQ (info.getStep(), 1);
    EXPECT_TRUE (info.isAnimating());
    EXPECT_FALSE (info.getNameLabel().isVisible());
    EXPECT_TRUE (plektra::test::waitUntil ([&] {
        pump (20);
        guiManager->tick();
        return info.getCountdown() == 50;
    }, 5));
    EXPECT_EQ (info.getNameLine().getY(), info.getRestArea().getY());
    // A song change in the middle of the roll: the next tick stops it and refills.
    for (int i = 0; i < 50; ++i)
        guiManager->tick();
    EXPECT_EQ (info.getStep(), 2);
    info.songUnloaded (player);
    guiManager->tick();
    EXPECT_EQ (info.getStep(), 0);
    EXPECT_FALSE (info.isAnimating());
    EXPECT_EQ (info.getCountdown(), 300 - 1);
    EXPECT_FALSE (info.getArtistLine().isVisible());
    EXPECT_TRUE (info.getNameLabel().isVisible());
}

// A full roll ends with the static line back for 900 ticks.
TEST_F (PlayerDisplay, SongInfoFullRollEndsWithTheLongWait)
{
    auto& info = pane->getSongInfoPane();
    loadSong (3.0);
    int ticks = 0;
    EXPECT_TRUE (plektra::test::waitUntil ([&] {
        guiManager->tick();
        ++ticks;
        pump (1);
        return info.getCountdown() == 900;
    }, 30));
    EXPECT_EQ (info.getStep(), 0);
    EXPECT_TRUE (info.getNameLabel().isVisible());
    EXPECT_FALSE (info.getGuitaristLine().isVisible());
    EXPECT_GE (ticks, 300 + 4 * 50);
}

// On the screen, where the roll fades the song's line out: the line is drawn again after each roll,
// the second and the third too.
TEST_F (PlayerDisplay, SongNameIsDrawnAgainAfterEveryRoll)
{
    pane->setBounds (0, 0, pane->getWidth(), pane->getHeight());
    pane->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    pane->setVisible (true);
    auto& info = pane->getSongInfoPane();
    loadSong (3.0);
    ASSERT_TRUE (plektra::test::waitUntil ([&] { pump (10); return info.isShowing(); }, 30));
    auto namePixels = [&] {
        const auto shot = info.createComponentSnapshot (info.getLocalBounds(), true, 1.0f);
        const auto area = info.getNameLabel().getBounds().getIntersection (info.getLocalBounds());
        int lit = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                lit += shot.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0; // the pane draws nothing but its texts
        return lit;
    };
    const int before = namePixels();
    EXPECT_GT (before, 20);
    for (int roll = 1; roll <= 3; ++roll)
    {
        SCOPED_TRACE (roll);
        // Through a whole roll to the long wait that follows it.
        bool rolled = false;
        EXPECT_TRUE (plektra::test::waitUntil ([&] {
            guiManager->tick();
            pump (1);
            rolled = rolled || info.getStep() > 0;
            return rolled && info.getStep() == 0 && info.getCountdown() == 900;
        }, 60));
        EXPECT_TRUE (plektra::test::waitUntil ([&] { pump (10); return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 30));
        EXPECT_EQ (info.getNameLabel().getText(), "Tune");
        EXPECT_GT (namePixels(), before / 2);
        // The wait before the next roll.
        for (int i = 0; i < 900; ++i)
            guiManager->tick();
    }
    pane->removeFromDesktop();
}
