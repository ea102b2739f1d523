// The marker number keys through the program's own key targets over the real player: a key selects
// its marker alone and moves playback to it.
#include "app/CPKAppKeyTargets.h"
#include "common/app/CPKKeyEventHandler.h"
#include "tests/common/panes/player/PlayerPaneFixture.h"

#include <map>

namespace
{
struct AppMarkerKeys : PlayerPaneFixture
{
    // The user markers (loop markers left out) and whether each is selected, by time.
    std::map<double, bool> selection() const
    {
        std::map<double, bool> out;
        for (int i = 0; i < CPKSeqPlayer::maxMarkers; ++i)
            if (const auto m = player->getMarkerAt (i); m && (m->flags & (CPKSeqPlayer::loopStartFlag | CPKSeqPlayer::loopEndFlag)) == 0)
                out[m->time] = m->selected;
        return out;
    }
};
} // namespace

TEST_F (AppMarkerKeys, ANumberKeySelectsItsMarkerAloneAndPlaysFromIt)
{
    auto* item = addSong (makeSong ("markers", 20.0, 0.1));
    ASSERT_TRUE (loadAndWait (item));
    player->setLoopEnabled (false);
    for (double t : { 4.0, 8.0, 12.0 })
        ASSERT_GE (player->addMarker (t, {}, {}, 0, 0, false, false), 0);

    CPKKeyEventHandler handler;
    handler.setTargets (createApplicationKeyTargets());
    const struct
    {
        int key;
        double time;
        std::map<double, bool> selected;
    } presses[] = {
        { '1', 4.0, { { 4.0, true }, { 8.0, false }, { 12.0, false } } },
        { '2', 8.0, { { 4.0, false }, { 8.0, true }, { 12.0, false } } },
        { '3', 12.0, { { 4.0, false }, { 8.0, false }, { 12.0, true } } },
        { '1', 4.0, { { 4.0, true }, { 8.0, false }, { 12.0, false } } },
    };
    for (const auto& press : presses)
    {
        SCOPED_TRACE (juce::String::charToString (static_cast<juce::juce_wchar> (press.key)).toStdString());
        ASSERT_TRUE (handler.handleKeyPress ({ press.key, false, false, false }, nullptr));
        EXPECT_EQ (selection(), press.selected);
        EXPECT_TRUE (plektra::test::waitUntil (
            [&] { return player->getSeekTarget() < 0.0 && std::abs (player->getPosition() - press.time) < 1e-6; }, 10))
            << "at " << player->getPosition() << " s";
    }
    // No fourth marker: the key goes on and the selection stays.
    EXPECT_FALSE (handler.handleKeyPress ({ '4', false, false, false }, nullptr));
    EXPECT_EQ (selection(), presses[3].selected);
}
