#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Carries the command lines that later starts hand over, from the single-instance listener's
// thread to the message thread. The listener starts before the message loop exists; until the
// application opens the hand-over, lines wait here, so the listener never looks at the message
// manager while the main thread is still creating it.
class CPKCommandLineHandOver
{
public:
    using Deliver = std::function<void (const juce::String&)>;

    // The one the program's listener feeds.
    static CPKCommandLineHandOver& program();

    // [any] A line from a later start.
    void receive (const std::string& message);
    // [message] The message loop exists: waiting lines and every later one go to `deliver`, called
    // on the message thread.
    void open (Deliver deliver);
    // [message] From here on lines are dropped (the program is ending) until open() again.
    void close();

    // The command line a later start hands over, from its own arguments: every argument that is not
    // an option names a file as seen from `folder` (the later start's working folder), so it is sent
    // as a full path; arguments with blanks or quotes are quoted. The running program has another
    // working folder and could not find a relative path.
    static std::string commandLineFor (const std::vector<std::string>& arguments, const juce::File& folder);
    // The first argument of a command line that names a CD image (a ".cue" sheet), resolved against
    // `folder` when relative; an empty file when there is none.
    static juce::File cdImageIn (const juce::String& commandLine, const juce::File& folder);

private:
    void post (const std::string& message); // with the lock held

    std::mutex lock;
    bool isOpen = false;
    bool isClosed = false;
    std::vector<std::string> waiting;
    Deliver deliver;
};
