#pragma once

#include <juce_core/juce_core.h>

// The application's version text and the texts derived from it. The parts are taken by text
// position (up to and after the last "."), never by parsing numbers.

// The build's one version, the project's VERSION in the top CMakeLists.txt ("1.52.4"); the splash, the
// about box, the debug window, the preferences and saved programs all take it from here.
extern const char* const applicationVersionText;

// "1.52.4" with the build part, "1.52" without.
juce::String getVersionString (bool withBuild);
// "Version 1.52.4" or "Version 1.52".
juce::String getVersionText (bool withBuild);
// "Build", two blanks and the build number: "Build  4".
juce::String getBuildText();
// "4".
juce::String getBuildNumber();
// The version without its dots: "1524" or "152".
juce::String getVersionDigits (bool withBuild);

// The same derivations for any version text (a text without "." gives the whole text for both parts).
struct CPKVersionText
{
    static juce::String shortVersion (const juce::String& version);
    static juce::String buildPart (const juce::String& version);
};

// False only for "EffectEx" in a build whose short version is "1.11".
bool isProgramTypeSupported (const juce::String& type);
