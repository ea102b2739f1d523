#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Small text and data helpers shared by panes and managers.

class CMBXResource;

// The text of `key` in `strings` (the program's table when null); the key itself when there is no
// table, so that a message built without one still says which text it wanted.
juce::String textOrKey (const CMBXResource* strings, const char* key);

// Every "##" becomes one line feed (so "####" separates paragraphs).
juce::String replaceLineBreakMarkers (const juce::String& text);

// The text with each "***" in turn taken by the next of `fills`; a fill that holds "***" stays as
// it is, and "***" left over when the fills run out stay too.
juce::String fillPlaceholders (juce::String text, const juce::StringArray& fills);

// The whole text parsed as an XML document; null when it does not parse.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// What a start says about a damaged file it kept aside: `message` with "***" (when it holds one)
// replaced by the kept file's name, else followed by its path, and then the reason it was refused.
juce::String damagedFileNotice (const juce::String& message, const juce::File& keptFile, const juce::String& reason);

// Click sounds are used as stored; kept as the one place a conversion would go.
void processLoadedPcmData (unsigned char* data, int size);

// Stored main-window bounds ("[fs] x y width height", words split at white space; "fs" in any
// case). nullopt when the word count is wrong or width or height is not above 0.
struct CPKStoredBounds
{
    int x = 0, y = 0, width = 0, height = 0;
    bool fullScreen = false;
};
std::optional<CPKStoredBounds> parseStoredWindowBounds (const juce::String& text);

// The decisions of the layout tests, given what is known (for tests and the GUI helpers).
// mainWindowHeight: the live main window's height, or nullopt when there is none.
bool decideCompactSidePaneLayout (std::optional<int> mainWindowHeight, const juce::String& storedBounds,
                                  int firstMonitorHeight);
bool decideShortMainWindow (std::optional<int> mainWindowHeight, const juce::String& storedBounds);
