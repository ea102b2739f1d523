/*
 * Holds one version text, fixed when the program is compiled, and cuts the other texts from it at
 * the last dot. shortVersion and buildPart do the cutting; the free functions hand them
 * applicationVersionText.
 */
#include "common/library/CPKVersion.h"

#ifndef PLEKTRA_VERSION_TEXT
    #error "The build gives the version (the project's VERSION) as PLEKTRA_VERSION_TEXT"
#endif

const char* const applicationVersionText = PLEKTRA_VERSION_TEXT;

juce::String CPKVersionText::shortVersion (const juce::String& version)
{
    // "1.52.4" has its last dot at index 4, so substring (0, 4) gives "1.52".
    const int dot = version.lastIndexOfChar ('.');
    return dot < 0 ? version : version.substring (0, dot);
}

juce::String CPKVersionText::buildPart (const juce::String& version)
{
    const int dot = version.lastIndexOfChar ('.');
    return dot < 0 ? version : version.substring (dot + 1);
}

juce::String getVersionString (bool withBuild)
{
    const juce::String version (applicationVersionText);
    return withBuild ? version : CPKVersionText::shortVersion (version);
}

juce::String getVersionText (bool withBuild)
{
    return "Version " + getVersionString (withBuild);
}

juce::String getBuildText()
{
    return juce::String ("Build ") + " " + getBuildNumber();
}

juce::String getBuildNumber()
{
    return CPKVersionText::buildPart (applicationVersionText);
}

juce::String getVersionDigits (bool withBuild)
{
    // The digits alone do not identify a version: "1.52.4" and "1.5.24" both give "1524".
    return getVersionString (withBuild).removeCharacters (".");
}

bool isProgramTypeSupported (const juce::String& type)
{
    return ! (type == "EffectEx" && getVersionString (false) == "1.11");
}
