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

// A later start names its files from its own working folder; the running one has another, so the
// line handed over carries full paths, and the CD image on it is found whatever the receiver's folder.
TEST (CPKCommandLineHandOver, ALaterStartsFilesReachTheRunningProgramAsFullPaths)
{
    const auto here = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("later start");
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("running");
    struct Case
    {
        std::vector<std::string> arguments;
        juce::String image; // what the running program opens, empty for none
    };
    for (const auto& c : { Case { { "disc.cue" }, here.getChildFile ("disc.cue").getFullPathName() },
                           Case { { "--sound=null", "cds/My Disc.CUE" }, here.getChildFile ("cds/My Disc.CUE").getFullPathName() },
                           Case { { "/srv/disc.cue", "other.cue" }, "/srv/disc.cue" },
                           Case { { "song.mp3", "disc.cue" }, here.getChildFile ("disc.cue").getFullPathName() },
                           Case { { "--sound=null" }, {} }, Case { { "song.mp3" }, {} }, Case { {}, {} } })
    {
        const auto line = juce::String (CPKCommandLineHandOver::commandLineFor (c.arguments, here));
        SCOPED_TRACE (line);
        const auto image = CPKCommandLineHandOver::cdImageIn (line, elsewhere);
        EXPECT_EQ (image.getFullPathName(), c.image);
        // Options go as they are.
        for (const auto& a : c.arguments)
            if (a.rfind ("-", 0) == 0)
            {
                EXPECT_TRUE (line.contains (juce::String (a)));
            }
    }
    // A start of its own reads a relative image against its own folder.
    EXPECT_EQ (CPKCommandLineHandOver::cdImageIn ("\"my disc.cue\"", elsewhere), elsewhere.getChildFile ("my disc.cue"));
}
