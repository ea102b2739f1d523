#include "common/widgets/CPKWidgetClock.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// The clock lives as long as the process; a test binary starts and shuts JUCE down once per test.
// The clock's own timer of one start must leave no place behind in the next start's timer queue:
// the first tick from outside would then take another timer's entry out (that timer stops firing,
// and stopping it later runs past the queue's end). Run in a process of its own, as ctest does, so
// that the first start is the one where the clock still ticks by itself.
TEST (CPKWidgetClock, ItsOwnTimerEndsWithJuceAndLeavesTheNextStartsTimersAlone)
{
    struct Listener : CPKWidgetTickListener
    {
        int ticks = 0;
        void widgetTick() override { ++ticks; }
    } listener;
    auto& clock = CPKWidgetClock::get();
    {
        juce::ScopedJuceInitialiser_GUI gui;
        clock.addListener (&listener);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        clock.removeListener (&listener);
    }
    {
        juce::ScopedJuceInitialiser_GUI gui;
        struct Counting : juce::Timer
        {
            int calls = 0;
            void timerCallback() override { ++calls; }
        } other;
        other.startTimer (10);
        clock.tick (20);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_GT (other.calls, 0);
        other.stopTimer();
    }
}
