#include "PlayerPaneFixture.h"

#include "common/panes/player/CPKPlayerDisplayPane.h"
#include "common/panes/player/CPKPlayerDisplayTimeLinePane.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "common/panes/player/CPKTransportDisplay.h"

#include <atomic>
#include <thread>

namespace
{
struct CountingTimeLine : CPKPlayerDisplayTimeLinePane
{
    int refreshes = 0;
    void deferredUpdate (int v) override
    {
        ++refreshes;
        CPKPlayerDisplayTimeLinePane::deferredUpdate (v);
    }
};
} // namespace

// However many notifications arrive between two ticks, the next tick refreshes once.
TEST_F (PlayerPaneFixture, ManyNotificationsBetweenTicksGiveOneRefresh)
{
    CountingTimeLine line;
    tick();
    line.refreshes = 0;
    std::thread other ([&] {
        for (int i = 0; i < 1000; ++i)
            line.markerMoved (player, i, juce::Uuid::null());
    });
    other.join();
    guiManager->tick();
    EXPECT_EQ (line.refreshes, 1);
    guiManager->tick();
    EXPECT_EQ (line.refreshes, 1);
}

// The player's notifications come from another thread for ten seconds while the ticks run on the
// message thread: the panes only hand requests over (a data race here fails the ThreadSanitizer
// build), and the display ends in the state the last notification asked for.
TEST_F (PlayerPaneFixture, NotificationsFromAnotherThreadWhileTicksRun)
{
    CPKPlayerTransportPane pane;
    auto& display = pane.getDisplayPane();
    std::atomic<bool> stop { false };
    std::thread notifier ([&] {
        int i = 0;
        while (! stop.load())
        {
            display.recordStateChanged (player, (i % 2) + 1);
            display.playStateChanged (player, i % 4);
            display.songUnloaded (player);
            display.getTransportDisplay().songUnloaded (player);
            display.getTransportDisplay().getTimeLinePane().songLoaded (player);
            display.getTransportDisplay().getTimeLinePane().loopEnabledChanged (player, true);
            ++i;
        }
    });
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    int ticks = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        guiManager->tick();
        pump (1);
        ++ticks;
    }
    stop.store (true);
    notifier.join();
    display.recordStateChanged (player, 1);
    tick();
    EXPECT_EQ (display.getViewMode(), CPKPlayerDisplayPane::levelMeterView);
    EXPECT_GT (ticks, 100);
}
