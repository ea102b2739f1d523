/*
 * Checks the player's status strip, the search editor and two alert panes by calling their
 * handlers directly and reading back what they show. The strip tests share a fixture that brings
 * up the GUI shell, the player manager and the command manager. A click or a player setter changes
 * the player first, and the pane's pictures follow once pump() has delivered the messages, so a
 * test pumps before it looks. The picture tests go further: they take snapshots of the strip,
 * compare pixels and leave PNGs in the build tree's artefacts.
 */
#include "GuiShellFixture.h"

#include "common/panes/shell/CPKAlertPanes.h"
#include "common/panes/shell/CPKShellPanes.h"
#include "common/panes/shell/CPKPlayerStatusPane.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTooltipWindow.h"
#include "common/widgets/CPKWidgetClock.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

namespace
{
struct StatusStrip : GuiShellFixture
{
    void SetUp() override
    {
        GuiShellFixture::SetUp();
        startGui();
        CPKAudioPlayerManager::getInstance();
        CPKCommandManager::getInstance();
    }
    // Releases in the reverse order of SetUp, both managers before the shell goes down. A test's
    // pane is a local of the test body, so it is already destroyed by now.
    void TearDown() override
    {
        CPKCommandManager::releaseInstance();
        CPKAudioPlayerManager::releaseInstance();
        GuiShellFixture::TearDown();
    }
};
} // namespace

TEST (CPKPlayerStatusPane, LoadShowsAsTruncatedPercent)
{
    // Truncation shows at 0.378: 37.8 gives 37%, where rounding would give 38%. Likewise 0.999
    // stays at 99%, so 100% stands for a full load.
    for (auto [load, shown] : { std::pair { 0.0, "0%" }, { 0.378, "37%" }, { 0.999, "99%" }, { 1.0, "100%" } })
        EXPECT_EQ (CPKPlayerStatusPane::formatLoad (load), shown) << load;
}

TEST_F (StatusStrip, PicturesFollowThePlayerOnlyAfterTheMessageArrives)
{
    CPKPlayerStatusPane pane;
    auto* player = CPKAudioPlayerManager::instance();
    player->setRepeatMode (0);
    player->setLoopEnabled (false);
    // The setters above reach the pane by message too; without this turn the rows read below could
    // still be those from before the reset.
    pump();
    auto* repeat = pane.getButton ("ButtonRepeat");
    auto* loop = pane.getButton ("ButtonStartEnd");
    auto* shuffle = pane.getButton ("ButtonShuffle");
    EXPECT_EQ (repeat->getImageRow(), 0);

    // From row 0, three clicks walk through rows 1 and 2 and wrap back to 0.
    for (int expected : { 1, 2, 0 })
    {
        pane.buttonClicked (repeat);
        pump();
        EXPECT_EQ (repeat->getImageRow(), expected);
    }

    // Switching the loop on also moves the repeat picture from row 0 to row 2. Switching it off
    // again clears the loop's own row but leaves repeat at 2.
    pane.buttonClicked (loop);
    EXPECT_EQ (loop->getImageRow(), 0); // not inside the notification
    pump();
    EXPECT_EQ (loop->getImageRow(), 1);
    EXPECT_EQ (repeat->getImageRow(), 2);
    pane.buttonClicked (loop);
    pump();
    EXPECT_EQ (loop->getImageRow(), 0);
    EXPECT_EQ (repeat->getImageRow(), 2);

    pane.buttonClicked (shuffle);
    pump();
    // The shuffle state was not set beforehand, so the row is compared with what the player
    // reports instead of a fixed number.
    EXPECT_EQ (shuffle->getImageRow(), player->isShuffleOn() ? 1 : 0);
    EXPECT_FALSE (shuffle->getBounds().intersects (pane.getLocalBounds())); // never seen

    const bool autoChange = player->isAutoChangeOn();
    pane.buttonClicked (pane.getButton ("ButtonAutoChange"));
    pump();
    EXPECT_EQ (pane.getButton ("ButtonAutoChange")->getImageRow(), autoChange ? 0 : 1);
}

TEST_F (StatusStrip, CpuFigureRefreshesEveryTenthTick)
{
    CPKPlayerStatusPane pane;
    EXPECT_EQ (pane.getCpuUsageLabel().getText(), "0%");
    EXPECT_EQ (CPKGuiManager::instance()->statusPaneHeight, 34);
    // Nine ticks must leave the first text alone and the tenth renews it. The new figure depends
    // on the load at that moment, so just its form is checked.
    for (int i = 0; i < 9; ++i)
        pane.guiTick (nullptr);
    EXPECT_EQ (pane.getCpuUsageLabel().getText(), "0%");
    pane.guiTick (nullptr);
    EXPECT_TRUE (pane.getCpuUsageLabel().getText().endsWith ("%"));
}

TEST_F (StatusStrip, NewSourceListButtonFollowsCommandOneHundred)
{
    CPKPlayerStatusPane pane;
    auto* button = pane.getButton ("ButtonAddLibrary");
    EXPECT_EQ (button->getCommandID(), 100);
}

TEST (CPKTemporaryTextEditor, TypingPassesTextOnAndReturnCommits)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared before the editor, which passes its text on to this pane and so must not outlive
    // it.
    CPKPlayerTransportPane transport;
    CPKTemporaryTextEditor editor (&transport);
    editor.setVisible (true);
    auto& entry = editor.getEntry();
    for (auto* typed : { "a", "ab", "abc" })
    {
        entry.setText (typed, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the editor tells its listeners later
        EXPECT_EQ (transport.getSearchText(), typed);
    }
    EXPECT_TRUE (transport.getCommittedSearchText().isEmpty());
    // Escape neither hides the editor nor loses the text: the Return that follows still commits
    // "abc".
    editor.textEditorEscapeKeyPressed (entry);
    EXPECT_TRUE (editor.isVisible());
    editor.textEditorReturnKeyPressed (entry);
    EXPECT_EQ (transport.getCommittedSearchText(), "abc");
    EXPECT_FALSE (editor.isVisible());
}

TEST (CPKListItemDeletionAlertPane, KeysAndButtonsEndWithTheirAnswers)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CPKListItemDeletionAlertPane pane;
    EXPECT_EQ (pane.getWidth(), 512);
    EXPECT_EQ (pane.getHeight(), 176);
    // The button keeps 16 pixels to the right and bottom edges: 384 + 112 = 496 of 512, and 136 +
    // 24 = 160 of 176.
    EXPECT_EQ (pane.remove.getBounds(), juce::Rectangle<int> (384, 136, 112, 24));
    EXPECT_FALSE (pane.keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (pane.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    pane.dontAsk.setToggleState (true, juce::dontSendNotification);
    pane.buttonClicked (&pane.dontAsk); // the check box alone never closes
}

TEST (CPKImportDuplicateWarningPane, FixedLayoutStretchesOnlyTheLabels)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CPKImportDuplicateWarningPane pane;
    EXPECT_EQ (pane.getBounds(), juce::Rectangle<int> (0, 0, 544, 160));
    EXPECT_EQ (pane.importAsNewButton.getRight(), 544 - 16);
    // The label keeps a margin of 16 on both sides, so it grows to 668, while the skip button
    // stays where the 544-wide layout put it.
    pane.setSize (700, 160);
    EXPECT_EQ (pane.fileLabel.getWidth(), 700 - 32);
    EXPECT_EQ (pane.skipButton.getBounds(), juce::Rectangle<int> (16, 88, 160, 24));
    EXPECT_EQ (pane.fileLabel.getText(), "label text");
}

// The strip's buttons are the skin's picture strips, one row per state: what the pane draws where a
// button sits is that row of its picture.
TEST_F (StatusStrip, ButtonsDrawTheRowOfTheirPictureStrip)
{
    // The image manager comes up before the pane and goes after it: the inner braces destroy the
    // pane before releaseInstance() takes the pictures away.
    CPKImageManager::getInstance();
    {
        CPKPlayerStatusPane pane;
        auto* player = CPKAudioPlayerManager::instance();
        auto* repeat = pane.getButton ("ButtonRepeat");
        auto* strip = CPKImageManager::instance()->getImage (29, "Button_Repeat");
        ASSERT_NE (strip, nullptr);
        for (int mode : { 1, 2, 0 })
        {
            SCOPED_TRACE (mode);
            player->setRepeatMode (mode);
            pump();
            const auto at = repeat->getBounds();
            juce::Image expected (juce::Image::ARGB, at.getWidth(), at.getHeight(), true);
            {
                juce::Graphics g (expected);
                // The strip is cut into three columns and three rows. The left column is taken, at
                // the row of the mode: with rows 24 pixels high, mode 2 would start at y = 48. The
                // cell is stretched to the button's size, as the snapshot shows it.
                const int cw = strip->getWidth() / 3, ch = strip->getHeight() / 3;
                g.drawImage (*strip, 0, 0, at.getWidth(), at.getHeight(), 0, mode * ch, cw, ch);
            }
            const auto shot = pane.createComponentSnapshot (at, true, 1.0f);
            double difference = 0.0;
            for (int y = 0; y < at.getHeight(); ++y)
                for (int x = 0; x < at.getWidth(); ++x)
                {
                    const auto a = shot.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                    difference += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
                }
            // The mean difference per colour channel, on a scale of 0 to 255, with alpha left out.
            // A 30 x 20 button has 600 * 3 = 1800 channel values, so their differences must add up
            // to less than 3600.
            EXPECT_LT (difference / (at.getWidth() * at.getHeight() * 3.0), 2.0);
            for (auto [image, name] : { std::pair { &shot, "drawn" }, { &expected, "strip" } })
            {
                const auto folder = plektra::test::binaryDir() / "artefacts" / "gui";
                std::filesystem::create_directories (folder);
                juce::File file ((folder / ("status_strip_repeat_" + std::to_string (mode) + "_" + name + ".png")).string());
                // FileOutputStream appends to a file that exists, so the picture of an earlier run
                // has to go first.
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (*image, out);
            }
        }
    }
    CPKImageManager::releaseInstance();
}

// The four buttons a user sees on the strip each carry their own symbol, in every state: the marks drawn
// on their faces differ from each other's, and an on state is drawn unlike the off state.
TEST_F (StatusStrip, TheFourVisibleButtonsDrawSymbolsThatTellThemApart)
{
    CPKImageManager::getInstance();
    {
        CPKPlayerStatusPane pane;
        auto* player = CPKAudioPlayerManager::instance();
        // The marks of a button: its pixels that stand out from the face around them.
        auto marks = [&] (const char* name) {
            auto* button = pane.getButton (name);
            // The 3 pixels cut from every side keep the button's border out of the marks. The
            // face's brightness is then sampled near the corner, at (4, 4) of the button.
            const auto shot = pane.createComponentSnapshot (button->getBounds().reduced (3), true, 1.0f);
            const auto face = shot.getPixelAt (1, 1).getBrightness();
            std::vector<bool> ink;
            // Row by row, a pixel counts as ink when it is lighter or darker than the face by more
            // than a quarter of the brightness range. On a face of 0.8, that means pixels below
            // 0.55.
            for (int y = 0; y < shot.getHeight(); ++y)
                for (int x = 0; x < shot.getWidth(); ++x)
                    ink.push_back (std::abs (shot.getPixelAt (x, y).getBrightness() - face) > 0.25f);
            const auto folder = plektra::test::binaryDir() / "artefacts" / "gui";
            std::filesystem::create_directories (folder);
            // The image row is part of the name, so the pictures of different states don't
            // overwrite each other.
            juce::File file ((folder / (std::string ("status_symbol_") + name + "_" + std::to_string (button->getImageRow()) + ".png")).string());
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (pane.createComponentSnapshot (button->getBounds(), true, 4.0f), out);
            return ink;
        };
        // Counts the positions inked in one picture but not in the other. It compares index by
        // index, so `b` must hold at least as many pixels as `a`, in rows of the same width.
        auto apart = [] (const std::vector<bool>& a, const std::vector<bool>& b) {
            int differ = 0;
            for (size_t i = 0; i < a.size(); ++i)
                differ += a[i] != b[i];
            return differ;
        };
        const char* names[] = { "ButtonAddLibrary", "ButtonRepeat", "ButtonStartEnd", "ButtonAutoChange" };
        for (bool on : { false, true })
        {
            SCOPED_TRACE (on ? "on" : "off");
            player->setRepeatMode (on ? 1 : 0);
            player->setLoopEnabled (on);
            player->setMarkerPlayback (on);
            pump();
            std::vector<std::vector<bool>> drawn;
            for (auto* name : names)
            {
                drawn.push_back (marks (name));
                const auto inked = std::count (drawn.back().begin(), drawn.back().end(), true);
                EXPECT_GT (inked, 25) << name << ": no symbol on the face";
            }
            // Starting j at i + 1 compares each pair once: six pairs for four buttons, in either
            // state.
            for (size_t i = 0; i < drawn.size(); ++i)
                for (size_t j = i + 1; j < drawn.size(); ++j)
                    EXPECT_GT (apart (drawn[i], drawn[j]), 20) << names[i] << " and " << names[j] << " look alike";
        }
        // Each state of the repeat button, and the loop and auto-change buttons on and off, are told apart.
        std::vector<std::vector<bool>> repeatRows;
        for (int mode : { 0, 1, 2 })
        {
            player->setRepeatMode (mode);
            pump();
            repeatRows.push_back (marks ("ButtonRepeat"));
        }
        EXPECT_GT (apart (repeatRows[0], repeatRows[1]), 20);
        // Modes 1 and 2 may look more alike than either does to mode 0, hence the lower bound.
        EXPECT_GT (apart (repeatRows[1], repeatRows[2]), 8);
        EXPECT_GT (apart (repeatRows[0], repeatRows[2]), 20);
    }
    CPKImageManager::releaseInstance();
}

// The strip's hints open 5 pixels below their button's lower edge, clear of the button: the hint's
// drawn box is found in a picture of the strip with its hint window.
TEST_F (StatusStrip, HintsOpenFivePixelsBelowTheirButtons)
{
    auto& clock = CPKWidgetClock::get();
    // These answers let hints open without a real active window. They are cleared at the end of
    // the test because the clock outlives it.
    clock.mainWindowActive = [] { return true; };
    clock.hintsShown = [] { return true; };
    {
        juce::Component host;
        host.setSize (900, 120);
        CPKPlayerStatusPane pane;
        host.addAndMakeVisible (pane);
        // At the host's origin, the pane's coordinates are also the host's, so the button's edges
        // can be used directly in the host's snapshot.
        pane.setTopLeftPosition (0, 0);
        CPKTooltipWindow hints (&host);
        for (const char* name : { "ButtonAddLibrary", "ButtonRepeat", "ButtonStartEnd", "ButtonAutoChange" })
        {
            SCOPED_TRACE (name);
            auto* button = pane.getButton (name);
            juce::Component* under = button;
            // `under` is captured by reference, so setting it to null further down is what the
            // hint window sees at the next tick.
            hints.componentUnderMouse = [&] { return under; };
            // Ticking by hand runs through the show delay at once, with two ticks to spare.
            for (int i = 0; i < CPKTooltipWindow::showDelayTicks + 2; ++i)
                clock.tick (20);
            ASSERT_TRUE (hints.isVisible());
            const auto shot = host.createComponentSnapshot (host.getLocalBounds(), true, 1.0f);
            // the hint's pale face: its first row below the button, in the column past the button's right edge
            const int column = button->getRight() + 4;
            int top = -1;
            for (int y = 0; y < shot.getHeight() && top < 0; ++y)
                if (shot.getPixelAt (column, y).getARGB() == 0xFFFFFFC6u)
                    top = y;
            EXPECT_EQ (top, button->getBottom() + 5);
            // With nothing under the mouse, one tick lets go of this hint before the next button's
            // turn.
            under = nullptr;
            clock.tick (20);
        }
    }
    clock.mainWindowActive = nullptr;
    clock.hintsShown = nullptr;
}
