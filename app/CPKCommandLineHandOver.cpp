#include "app/CPKCommandLineHandOver.h"

#include "marlow_juce/common/CMBXApplicationFolders.h"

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

std::string CPKCommandLineHandOver::commandLineFor (const std::vector<std::string>& arguments, const juce::File& folder)
{
    juce::StringArray parts;
    for (const auto& argument : arguments)
    {
        auto text = juce::String::fromUTF8 (argument.c_str());
        if (text.isNotEmpty() && ! text.startsWith ("-"))
            text = folder.getChildFile (text).getFullPathName();
        // Double quotes inside a path cannot be carried by the tokeniser at the other end: such an
        // argument goes as it is, and the running program finds no file under it.
        if (text.containsAnyOf (" \t") && ! text.containsChar ('"'))
            text = text.quoted();
        parts.add (text);
    }
    return parts.joinIntoString (" ").toStdString();
}

juce::File CPKCommandLineHandOver::cdImageIn (const juce::String& commandLine, const juce::File& folder)
{
    for (const auto& a : juce::StringArray::fromTokens (commandLine, true))
    {
        const auto argument = a.unquoted();
        if (argument.isEmpty() || argument.startsWith ("-"))
            continue;
        const auto image = folder.getChildFile (argument);
        if (isCdImageFile (image))
            return image;
    }
    return {};
}
