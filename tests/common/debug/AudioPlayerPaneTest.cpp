// The Audio Player tab over the real player, library and identifier manager, with a WAV song.
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/panes/player/PlayerPaneFixture.h"

#include "common/debug/CPKDebugAudioPlayerPane.h"

#include <cmath>

namespace
{
struct AudioPlayerTab : PlayerPaneFixture
{
    std::unique_ptr<CPKDebugAudioPlayerPane> pane;
    CPKLibData* song = nullptr;

    void SetUp() override
    {
        PlayerPaneFixture::SetUp();
        pane = std::make_unique<CPKDebugAudioPlayerPane>();
    }
    void TearDown() override
    {
        pane.reset();
        PlayerPaneFixture::TearDown();
    }
    void loadSong (double seconds = 20.0)
    {
        song = addSong (makeSong ("debug_tab", seconds));
        ASSERT_NE (song, nullptr);
        ASSERT_TRUE (loadAndWait (song));
        // A refresh with the new song's length, as an unload or a loop button would bring.
        pane->songUnloaded (player);
        tick();
    }
    // The song's element as the saved library file holds it.
    std::unique_ptr<juce::XmlElement> savedSong()
    {
        const auto file = juce::File::createTempFile ("xml");
        EXPECT_TRUE (library->saveToFile (file));
        auto root = juce::XmlDocument::parse (file);
        file.deleteFile();
        const auto id = song->getXml()->getStringAttribute ("ID");
        std::function<juce::XmlElement*(juce::XmlElement*)> find = [&] (juce::XmlElement* e) -> juce::XmlElement* {
            if (e->getStringAttribute ("ID") == id && e->hasAttribute ("StartTime") == song->getXml()->hasAttribute ("StartTime"))
                return e;
            for (auto* c : e->getChildIterator())
                if (auto* f = find (c))
                    return f;
            return nullptr;
        };
        auto* found = root != nullptr ? find (root.get()) : nullptr;
        return found != nullptr ? std::make_unique<juce::XmlElement> (*found) : nullptr;
    }
};
} // namespace

TEST_F (AudioPlayerTab, ThePitchSliderSetsTheFactorInSemitones)
{
    struct Case
    {
        double semitones, factor;
    };
    for (const auto& c : { Case { -12, 0.5 }, Case { 0, 1.0 }, Case { 7, 1.4983 }, Case { 12, 2.0 } })
    {
        pane->getPitchSlider().setValue (c.semitones, juce::sendNotificationSync);
        EXPECT_NEAR (player->getPitch(), c.factor, 5e-5) << c.semitones;
    }
}

TEST_F (AudioPlayerTab, TheFirstTickShowsThePlayerWithoutASong)
{
    tick();
    EXPECT_EQ (pane->getPositionSlider().getMaximum(), 0.0) << "no song: the range is 0 to 0";
    EXPECT_EQ (pane->getLoopEndSlider().getMaximum(), 0.0);
    EXPECT_EQ (pane->getGuidLabel().getText(), "");
    EXPECT_FALSE (pane->getLoopToggle().getToggleState());
}

TEST_F (AudioPlayerTab, LoopSlidersShowWhatThePlayerKept)
{
    loadSong();
    EXPECT_DOUBLE_EQ (pane->getLoopEndSlider().getMaximum(), player->getSongLength());
    pane->getLoopEndSlider().setValue (8.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (player->getLoopEnd(), 8.0);
    pane->getLoopStartSlider().setValue (15.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (player->getLoopStart(), 8.0) << "the start stops at the end";
    pump (50);
    EXPECT_DOUBLE_EQ (pane->getLoopStartSlider().getValue(), 8.0) << "the slider moved back to the player's answer";

    pane->getLoopStartSlider().setValue (2.0, juce::sendNotificationSync);
    pane->getLoopEndSlider().setValue (1.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (player->getLoopEnd(), 2.0);
    pump (50);
    EXPECT_DOUBLE_EQ (pane->getLoopEndSlider().getValue(), 2.0);
}

// "Start" and "End" put the loop point at the play position and store the player's answer in the
// library, so both agree on the loop the next time the song is loaded.
TEST_F (AudioPlayerTab, StartAndEndWriteTheKeptTimesIntoTheLibrary)
{
    loadSong();
    pane->getLoopEndSlider().setValue (18.0, juce::sendNotificationSync);
    ASSERT_FALSE (player->isLoopEnabled());
    player->setPosition (12.5);
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return std::abs (player->getPosition() - 12.5) < 1e-6; }, 10));
    const auto before = song->getXml()->getStringAttribute ("DateModified");
    juce::Thread::sleep (1100);
    pane->getStartButton().triggerClick();
    pump (50);
    EXPECT_DOUBLE_EQ (player->getLoopStart(), 12.5);
    EXPECT_TRUE (player->isLoopEnabled());
    auto saved = savedSong();
    ASSERT_NE (saved, nullptr);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("StartTime"), 12.5);
    EXPECT_NE (song->getXml()->getStringAttribute ("DateModified"), before);
    tick();
    EXPECT_DOUBLE_EQ (pane->getLoopStartSlider().getValue(), 12.5);
    EXPECT_TRUE (pane->getLoopToggle().getToggleState());

    // The end before the start: the player keeps the start, and so does the library.
    player->setPosition (4.0);
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return std::abs (player->getPosition() - 4.0) < 1e-6; }, 10));
    pane->getEndButton().triggerClick();
    pump (50);
    EXPECT_DOUBLE_EQ (player->getLoopEnd(), 12.5);
    saved = savedSong();
    ASSERT_NE (saved, nullptr);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("EndTime"), 12.5) << "the player's answer, not the raw position";
    EXPECT_TRUE (player->isLoopEnabled());
}

TEST_F (AudioPlayerTab, StartWithoutASongOnlyMovesTheLoopPoint)
{
    pane->getStartButton().triggerClick();
    pump (50);
    EXPECT_FALSE (player->isLoopEnabled());
}

// Notifications from other threads reach the display through the flag only (tsan watches this).
TEST_F (AudioPlayerTab, SongUnloadsFromThePlayersThreadRefreshOnTheNextTick)
{
    loadSong (6.0);
    std::thread other ([this] {
        for (int i = 0; i < 200; ++i)
        {
            pane->songUnloaded (player);
            pane->footSwitchChanged (nullptr, 0, true);
        }
    });
    for (int i = 0; i < 50; ++i)
        tick();
    other.join();
    tick();
    EXPECT_DOUBLE_EQ (pane->getLoopEndSlider().getMaximum(), player->getSongLength());
}

// Real X clipboard: a display of the test's own, so no other test's clipboard meets this one.
using AudioPlayerClipboard = plektra::test::OnOwnXServer<AudioPlayerTab>;

TEST_F (AudioPlayerClipboard, TwoNewIdentifiersDifferAndTheClipboardHoldsTheSecond)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xclip")) << "scripts/deps.sh installs xclip";
    pane->getNewGuidButton().triggerClick();
    pump (50);
    const auto first = pane->getGuidLabel().getText();
    pane->getNewGuidButton().triggerClick();
    pump (50);
    const auto second = pane->getGuidLabel().getText();
    EXPECT_EQ (first.length(), 32);
    EXPECT_TRUE (first.containsOnly ("0123456789abcdef"));
    EXPECT_NE (first, second);
    // The program owns the selection and answers xclip from its message loop, so the loop turns until
    // xclip has ended: reading its output before then would block the answer it waits for. The claim
    // of the selection reaches the server with the toolkit's next flush of its requests (a repaint, an
    // event), which a busy machine can put after xclip's question: xclip then finds no owner ("target
    // STRING not available") and asks again.
    juce::String said;
    bool answered = false;
    const bool ended = plektra::test::waitUntil (
        [&] {
            juce::ChildProcess xclip;
            if (! xclip.start (juce::StringArray { "xclip", "-o", "-selection", "clipboard" }))
                return false;
            if (! plektra::test::waitUntil ([&] { return ! xclip.isRunning(); }, plektra::test::waitSeconds, [&] { pump (10); }))
            {
                xclip.kill();
                return true;
            }
            said = xclip.readAllProcessOutput().trim();
            answered = xclip.getExitCode() == 0;
            return answered;
        },
        plektra::test::waitSeconds, [&] { pump (50); });
    ASSERT_TRUE (ended && answered) << "xclip got no answer from the clipboard's owner: " << said;
    EXPECT_EQ (said, second);
}
