#include "app/CPKCommandLineHandOver.h"

#include <juce_events/juce_events.h>

CPKCommandLineHandOver& CPKCommandLineHandOver::program()
{
    static CPKCommandLineHandOver handOver;
    return handOver;
}

void CPKCommandLineHandOver::receive (const std::string& message)
{
    std::lock_guard<std::mutex> guard (lock);
    if (isClosed)
        return;
    if (! isOpen)
    {
        // A flood of starts before the window is up keeps only what the user can have meant.
        if (waiting.size() < 16)
            waiting.push_back (message);
        return;
    }
    post (message);
}

void CPKCommandLineHandOver::open (Deliver newDeliver)
{
    std::lock_guard<std::mutex> guard (lock);
    isClosed = false;
    deliver = std::move (newDeliver);
    isOpen = true;
    for (const auto& m : waiting)
        post (m);
    waiting.clear();
}

void CPKCommandLineHandOver::close()
{
    std::lock_guard<std::mutex> guard (lock);
    isClosed = true;
    isOpen = false;
    waiting.clear();
}

void CPKCommandLineHandOver::post (const std::string& message)
{
    // Posting under the lock: open() set the flag after the message manager existed, so this
    // thread sees the manager whole.
    juce::MessageManager::callAsync ([d = deliver, text = juce::String::fromUTF8 (message.c_str())] {
        if (d)
            d (text);
    });
}
