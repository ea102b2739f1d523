#include "common/app/CPKTextHelpers.h"

#include "marlow_juce/common/CMBXResource.h"
#include "platform/XmlReader.h"

juce::String textOrKey (const CMBXResource* strings, const char* key)
{
    if (strings == nullptr)
        strings = CMBXResource::instance();
    return strings != nullptr ? strings->getString (key) : juce::String (key);
}

juce::String replaceLineBreakMarkers (const juce::String& text) { return text.replace ("##", "\n"); }

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text) { return plektra::platform::xml::parseText (text); }

void processLoadedPcmData (unsigned char*, int) {}

namespace
{
int leadingInt (const juce::String& word)
{
    int value = 0;
    for (auto p = word.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        value = value * 10 + (int) (*p - '0');
        if (value > 1000000)
            break; // no screen is that large; keeps the arithmetic in range
    }
    return value;
}
} // namespace

std::optional<CPKStoredBounds> parseStoredWindowBounds (const juce::String& text)
{
    auto words = juce::StringArray::fromTokens (text, " \n\r\t", {});
    words.trim();
    words.removeEmptyStrings();
    CPKStoredBounds b;
    int first = 0;
    if (words.size() > 0 && words[0].startsWithIgnoreCase ("fs"))
    {
        if (words.size() != 5)
            return std::nullopt;
        b.fullScreen = true;
        first = 1;
    }
    else if (words.size() != 4)
        return std::nullopt;
    b.x = leadingInt (words[first]);
    b.y = leadingInt (words[first + 1]);
    b.width = leadingInt (words[first + 2]);
    b.height = leadingInt (words[first + 3]);
    if (b.width <= 0 || b.height <= 0)
        return std::nullopt;
    return b;
}

bool decideCompactSidePaneLayout (std::optional<int> mainWindowHeight, const juce::String& storedBounds,
                                  int firstMonitorHeight)
{
    if (mainWindowHeight.has_value())
        return *mainWindowHeight < 610;
    if (auto b = parseStoredWindowBounds (storedBounds))
        return b->height < 610;
    return firstMonitorHeight < 650;
}

bool decideShortMainWindow (std::optional<int> mainWindowHeight, const juce::String& storedBounds)
{
    if (mainWindowHeight.has_value())
        return *mainWindowHeight < 660;
    if (auto b = parseStoredWindowBounds (storedBounds))
        return b->height < 660;
    return false;
}

juce::String fillPlaceholders (juce::String text, const juce::StringArray& fills)
{
    int from = 0;
    for (const auto& fill : fills)
    {
        const int at = text.indexOf (from, "***");
        if (at < 0)
            break;
        text = text.replaceSection (at, 3, fill);
        from = at + fill.length();
    }
    return text;
}

juce::String damagedFileNotice (const juce::String& message, const juce::File& keptFile, const juce::String& reason)
{
    auto notice = message;
    if (keptFile != juce::File())
        notice = notice.contains ("***") ? notice.replace ("***", keptFile.getFileName())
                                         : notice + "\n\n" + keptFile.getFullPathName();
    if (reason.isNotEmpty())
        notice += "\n(" + reason + ")";
    return notice;
}
