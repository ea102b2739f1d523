#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The sound system the device daemon plays through, as the hardware page offers it: Automatic, JACK,
// each ALSA PCM that libasound's name hints list, None. The value is the daemon's --sound text, kept
// in AudioDevice / SoundSystem / Port.
namespace CPKSoundSystem
{
struct Choice
{
    juce::String value;   // "auto", "jack", "alsa:NAME", "null"
    juce::String text;    // what the list shows
};

// The PCM names of libasound's hints that have an output side (none without ALSA).
juce::StringArray alsaPcmNames();
// Automatic, JACK, the given PCMs, None.
std::vector<Choice> choicesFor (const juce::StringArray& pcms);

juce::String storedValue();
void storeValue (const juce::String& value);

// What the program offers the page; installed at start-up, empty in tests that leave it.
struct Service
{
    // [message] One line on what runs now (sound system, rate, round trip), as the daemon reports it.
    std::function<juce::String()> describeRunning;
    // [message] Whether the daemon serving the program is one the program started (only that one is
    // ever restarted).
    std::function<bool()> ownsDaemon;
    // [message] Restarts the program's daemon with `value` off the message thread; `done` runs on the
    // message thread with a sentence for the page.
    std::function<void (const juce::String& value, std::function<void (bool ok, const juce::String& message)> done)> restart;
};
Service& service();
} // namespace CPKSoundSystem
