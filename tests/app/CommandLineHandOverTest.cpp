#include "app/CPKCommandLineHandOver.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <thread>

// Lines from the listener's thread that arrive before the message loop exists wait, and reach the
// message thread in order once the application opens the hand-over; after close they are dropped.
TEST (CPKCommandLineHandOver, LinesWaitForTheLoopAndStopAtClose)
{
    CPKCommandLineHandOver handOver;
    std::thread early ([&] {
        handOver.receive ("Plektra/one");
        handOver.receive ("Plektra/two");
    });
    early.join();

    juce::ScopedJuceInitialiser_GUI loop;
    juce::StringArray delivered;
    std::vector<bool> onMessageThread;
    handOver.open ([&] (const juce::String& text) {
        delivered.add (text);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    });
    std::thread later ([&] { handOver.receive ("Plektra/three"); });
    later.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (delivered, juce::StringArray ({ "Plektra/one", "Plektra/two", "Plektra/three" }));
    EXPECT_EQ (onMessageThread, std::vector<bool> (3, true));

    handOver.close();
    std::thread afterClose ([&] { handOver.receive ("Plektra/four"); });
    afterClose.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (delivered.size(), 3);
}
