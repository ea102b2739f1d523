// The transport strip on the display, driven with real input (xdotool) over the real player,
// with an audio clock of the test's own feeding the player as a device would.
#include "tests/common/gui/OwnXServer.h"
#include "PlayerPaneFixture.h"

#include "common/panes/player/CPKDisplayLoopAreaComponent.h"
#include "common/panes/player/CPKPlayerDisplayLevelMeter.h"
#include "common/panes/player/CPKPlayerDisplayLevelMeterPane.h"
#include "common/panes/player/CPKPlayerDisplayPane.h"
#include "common/panes/player/CPKPlayerDisplayTimeLinePane.h"
#include "common/panes/player/CPKPlayerDisplayTimePosPoint.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "common/panes/player/CPKTransportDisplay.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "common/engine/CPKEffectManager.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using plektra::test::runProgram;

// The command target the main window is in the program: the menu's commands, performed by the
// command manager.
struct CommandTarget : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        auto* c = CPKCommandManager::instance();
        c->collectCommandIds (c->getMenu(), commands);
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result) override
    {
        auto* c = CPKCommandManager::instance();
        c->getCommandInfo (c->getMenu(), id, result);
    }
    bool perform (const InvocationInfo& info) override
    {
        return CPKCommandManager::instance()->performCommand (info.commandID, info.isKeyDown);
    }
};

// Clicks, drags and keys go to a display of the test's own: on the shared one another test's window
// can lie under the pointer.
struct TransportWindow : PlayerPaneFixture
{
    plektra::test::OwnXServer ownDisplay;
    CommandTarget target;
    std::unique_ptr<CPKPlayerTransportPane> pane;
    std::atomic<bool> clockRunning { false };
    std::thread clock;
    const juce::Point<int> origin { 40, 40 };

    void SetUp() override
    {
        ownDisplay.start();
        PlayerPaneFixture::SetUp();
        ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
        auto& acm = CPKCommandManager::instance()->getApplicationCommandManager();
        acm.registerAllCommandsForTarget (&target);
        acm.setFirstCommandTarget (&target);
        pane = std::make_unique<CPKPlayerTransportPane>();
        pane->setWantsKeyboardFocus (true);
        pane->setTopLeftPosition (origin);
        pane->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        pane->setVisible (true);
        pump (200);
    }
    void TearDown() override
    {
        stopClock();
        pane.reset();
        CPKCommandManager::instance()->getApplicationCommandManager().setFirstCommandTarget (nullptr);
        PlayerPaneFixture::TearDown();
        ownDisplay.finish();
    }
    // Blocks of 512 frames at the output rate, as a device would ask for them.
    void startClock()
    {
        clockRunning = true;
        clock = std::thread ([this] {
            std::vector<float> l (512), r (512);
            float* out[] = { l.data(), r.data() };
            auto next = juce::Time::getMillisecondCounterHiRes();
            while (clockRunning.load())
            {
                player->processAudioBlock (out, 512);
                next += 512.0 * 1000.0 / 44100.0;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();
                if (wait > 0)
                    juce::Thread::sleep ((int) wait);
            }
        });
    }
    void stopClock()
    {
        clockRunning = false;
        if (clock.joinable())
            clock.join();
    }
    // Screen point of a spot inside a child of the pane.
    juce::Point<int> screenOf (juce::Component& c, int x, int y) { return c.localPointToGlobal (juce::Point<int> (x, y)); }
    void click (juce::Point<int> p)
    {
        runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (p.x), std::to_string (p.y), "click", "1" });
        settle();
    }
    void settle (int ms = 150)
    {
        settleUntil ([] { return false; }, ms);
    }
    // Ticks and message loop until the condition holds: on a loaded machine a key can take longer
    // than a fixed wait to come through the X server.
    bool settleUntil (const std::function<bool()>& condition, int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            guiManager->tick();
            pump (10);
            if (condition())
                return true;
        }
        return condition();
    }
    juce::File saveShot (const char* name)
    {
        const auto folder = plektra::test::binaryDir() / "artefacts" / "player_panes";
        std::filesystem::create_directories (folder);
        const juce::File file (juce::String ((folder / name).string()));
        file.deleteFile();
        const auto b = pane->getScreenBounds();
        EXPECT_EQ (runProgram ({ "import", "-window", "root", "-crop",
                                 std::to_string (b.getWidth()) + "x" + std::to_string (b.getHeight()) + "+" + std::to_string (b.getX()) + "+"
                                     + std::to_string (b.getY()),
                                 "+repage", file.getFullPathName().toStdString() }),
                   0);
        return file;
    }
    // The colours of one row of screen pixels, read by ImageMagick from a saved screenshot.
    static std::vector<juce::Colour> rowOf (const juce::File& shot, int x, int y, int w)
    {
        std::string out;
        EXPECT_EQ (runProgram ({ "convert", shot.getFullPathName().toStdString(), "-crop",
                                 std::to_string (w) + "x1+" + std::to_string (x) + "+" + std::to_string (y), "+repage", "-depth", "8",
                                 "txt:-" },
                               &out),
                   0);
        std::vector<juce::Colour> row ((size_t) w);
        juce::StringArray lines;
        lines.addLines (juce::String (out));
        for (const auto& line : lines)
        {
            if (line.startsWith ("#"))
                continue;
            const int px = line.upToFirstOccurrenceOf (",", false, false).getIntValue();
            const auto hex = line.fromFirstOccurrenceOf ("#", false, false).substring (0, 6);
            if (px >= 0 && px < w && hex.length() == 6)
                row[(size_t) px] = juce::Colour ((juce::uint32) (0xFF000000u | (juce::uint32) hex.getHexValue32()));
        }
        return row;
    }
};

bool isBandBlend (juce::Colour under, juce::Colour shown)
{
    const auto band = juce::Colour (CPKDisplayLoopAreaComponent::bandColour);
    const auto blended = under.overlaidWith (band);
    return std::abs (blended.getRed() - shown.getRed()) <= 3 && std::abs (blended.getGreen() - shown.getGreen()) <= 3
           && std::abs (blended.getBlue() - shown.getBlue()) <= 3;
}
} // namespace

TEST_F (TransportWindow, PlayFollowSeekToggleAndLoopWithRealInput)
{
    if (getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test.sh runs the tests under Xvfb)";
    saveShot ("cover.png");
    const auto songFile = makeSong ("sixty_five", 65.5);
    auto* item = addSong (songFile, { { "Name", "Long Tune" }, { "Artist", "Band" } });
    library->setDisplayedLibrary (allMusic());
    library->setSelectedLibrary (allMusic(), true);
    CPKCommandManager::instance()->getApplicationCommandManager().commandStatusChanged();
    settle();
    startClock();

    auto& play = *pane->getButton ("ButtonPlay");
    ASSERT_TRUE (play.isEnabled()) << "the Play command is usable with a song in the shown library";
    click (screenOf (play, 18, 17));

    ASSERT_TRUE (plektra::test::waitUntil ([&] { return player->getCurrentSongId() == item->id && player->getPlayState() == 2; }, 10));
    settle (300);
    EXPECT_EQ (play.getImageRow(), 2);
    std::string soxi;
    ASSERT_EQ (runProgram ({ "soxi", "-D", songFile.getFullPathName().toStdString() }, &soxi), 0);
    auto& display = pane->getDisplayPane().getTransportDisplay();
    EXPECT_EQ (display.getTotalTimeLabel().getText(), formatTimeText (juce::String (soxi).getDoubleValue(), 0));
    EXPECT_EQ (display.getTotalTimeLabel().getText(), "1:05");
    saveShot ("playing.png");

    // The bar follows the player within a tenth of a second.
    auto& line = display.getTimeLinePane();
    for (int i = 0; i < 5; ++i)
    {
        settle (100);
        const double shownSeconds = line.getTimeBar().getValue() / 100.0 * player->getSongLength();
        EXPECT_NEAR (shownSeconds, player->getPosition(), 0.1);
    }

    // A drag along the bar seeks to where the pointer is let go. Other tests on the display may move
    // the pointer in between, so a drag that did not arrive is made again.
    auto& bar = line.getTimeBar();
    const auto from = screenOf (bar, 30, 4), to = screenOf (bar, 152, 4);
    auto dragAlongTheBar = [&] {
        runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (from.x), std::to_string (from.y), "mousedown", "1" });
        settle (50);
        for (int x = from.x + 10;; x = juce::jmin (to.x, x + 10))
        {
            runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (x), std::to_string (to.y) });
            settle (20);
            if (x == to.x)
                break;
        }
        runProgram ({ "xdotool", "mouseup", "1" });
        return plektra::test::waitUntil ([&] { return std::abs (player->getPosition() - line.xToTime (152)) < 0.3; }, 3);
    };
    bool seeked = false;
    for (int attempt = 0; attempt < 3 && ! seeked; ++attempt)
        seeked = dragAlongTheBar();
    EXPECT_TRUE (seeked) << "position " << player->getPosition() << ", wanted " << line.xToTime (152);

    // P and T toggle the pitch and tempo changes.
    const bool pitchWas = player->isPitchChangeEnabled(), tempoWas = player->isTempoChangeEnabled();
    const auto window = std::to_string ((juce::pointer_sized_int) pane->getWindowHandle());
    pane->grabKeyboardFocus();
    const plektra::test::KeyPressing turningTheLoop { .between = [this] { pump (20); } };
    ASSERT_TRUE (plektra::test::pressKeys (window, { "p" }, turningTheLoop)) << "the pane's window never had the focus";
    settleUntil ([&] { return player->isPitchChangeEnabled() != pitchWas; }, 3000);
    ASSERT_TRUE (plektra::test::pressKeys (window, { "t" }, turningTheLoop));
    settleUntil ([&] { return player->isTempoChangeEnabled() != tempoWas; }, 3000);
    EXPECT_NE (player->isPitchChangeEnabled(), pitchWas);
    EXPECT_NE (player->isTempoChangeEnabled(), tempoWas);

    // Loop A, a moment of playing, then B: the band stands at the player's loop.
    auto& displayPane = pane->getDisplayPane();
    click (screenOf (displayPane.getLoopInAButton(), 10, 6));
    settle (1200);
    click (screenOf (displayPane.getLoopOutBButton(), 9, 6));
    settle (300);
    ASSERT_TRUE (player->isLoopEnabled());
    ASSERT_GT (player->getLoopEnd(), player->getLoopStart());
    const int x0 = line.timeToX (player->getLoopStart()), x1 = line.timeToX (player->getLoopEnd());
    auto& band = line.getLoopBand();
    EXPECT_TRUE (band.isVisible());
    EXPECT_EQ (band.getX(), x0);
    EXPECT_EQ (band.getRight(), juce::jmax (x0 + 3, x1 + 1));
    stopClock();
    player->pause();
    settle (200);
    // Under the band the screen shows the bar blended with the band's colour; beside it, the bar.
    const auto withBand = saveShot ("loop.png");
    player->setLoopEnabled (false);
    settle (200);
    const auto without = saveShot ("loop_off.png");
    const auto barOnPane = pane->getLocalPoint (&bar, juce::Point<int> (0, 4));
    const auto shown = rowOf (withBand, barOnPane.x, barOnPane.y, 305);
    const auto under = rowOf (without, barOnPane.x, barOnPane.y, 305);
    // The position point's picture lies over the band (it stands inside the loop): those columns
    // show the point in both pictures.
    const int pointLeft = line.getPositionPoint().getX() + line.getPositionPoint().getWidth() / 2 - 2;
    int blended = 0, compared = 0;
    for (int x = band.getX(); x < band.getRight(); ++x)
    {
        if (x >= pointLeft && x < pointLeft + 4)
            continue;
        ++compared;
        blended += isBandBlend (under[(size_t) x], shown[(size_t) x]) ? 1 : 0;
    }
    EXPECT_GT (compared, 0);
    EXPECT_EQ (blended, compared);
    if (band.getX() > 2)
    {
        EXPECT_EQ (shown[(size_t) band.getX() - 2], under[(size_t) band.getX() - 2]);
    }
}

TEST_F (TransportWindow, ArmedWithoutSongShowsTheMeters)
{
    if (getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test.sh runs the tests under Xvfb)";
    auto& display = pane->getDisplayPane();
    auto& meters = display.getLevelMeterPane();
    ASSERT_TRUE (player->prepareRecording (true));
    settle (200);
    EXPECT_TRUE (meters.isVisible());
    EXPECT_EQ (pane->getButton ("ButtonRec")->getBlinkRow(), 0);
    saveShot ("armed_without_song.png");
    // What the meters draw: the armed display with them, and without them for a moment.
    const auto withMeters = display.createComponentSnapshot (display.getLocalBounds());
    meters.setVisible (false);
    const auto withoutMeters = display.createComponentSnapshot (display.getLocalBounds());
    meters.setVisible (true);
    const auto area = display.getLocalArea (&meters, meters.getLocalBounds()).getIntersection (display.getLocalBounds());
    ASSERT_FALSE (area.isEmpty());
    int drawn = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            drawn += withMeters.getPixelAt (x, y) != withoutMeters.getPixelAt (x, y);
    EXPECT_GT (drawn, area.getWidth() * area.getHeight() / 50) << drawn << " of " << area.getWidth() * area.getHeight();
    player->setRecordState (0, true);
}

// The mix the recorder receives, through the real processor and engine: the meters show the
// song's peak as numpy reads it from the file.
TEST_F (TransportWindow, MetersReadTheSongPeak)
{
    const auto songFile = makeSong ("peak", 4.0, 0.5);
    const auto peak = python ("import numpy, wave\n"
                              "w = wave.open('" + songFile.getFullPathName().toStdString() + "')\n"
                              "x = numpy.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(float) / 32768.0\n"
                              "print(repr(20 * numpy.log10(numpy.abs(x).max())))\n");
    ASSERT_EQ (peak.size(), 1u);
    auto* item = addSong (songFile);
    ASSERT_TRUE (loadAndWait (item, true));
    auto* processor = CPKAudioProcessor::instance();
    processor->setLinks (player, nullptr, CPKEffectManager::instance(), player);
    processor->setSampleRate (44100.0);
    processor->setBlockSize (1024);
    processor->prepare();
    processor->processingEnabled = true;
    auto& meters = pane->getDisplayPane().getLevelMeterPane();
    pane->getDisplayPane().buttonClicked (&pane->getDisplayPane().getViewSwitchButton());
    settle (100);
    ASSERT_TRUE (meters.isVisible());
    saveShot ("meters.png");
    std::vector<float> in (512, 0.0f), l (512), r (512);
    const float* inputs[] = { in.data(), in.data() };
    float* outputs[] = { l.data(), r.data() };
    double highest = -100.0;
    for (int block = 0; block < 200; ++block)
    {
        processor->process (inputs, 2, outputs, 2, 512);
        if (block % 2 == 1)
        {
            guiManager->tick();
            highest = juce::jmax (highest, meters.getLeftMeter().getPeak());
        }
    }
    processor->processingEnabled = false;
    player->stop();
    processor->release();
    EXPECT_NEAR (highest, peak[0].getDoubleValue(), 0.5);
}
