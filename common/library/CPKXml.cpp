/*
 * Reads and writes typed XML attributes and finds them whatever the letter case of their names.
 * Lookups go through findValue, which yields the first match and its index; the typed getters then
 * parse that text, while the typed setters format a text and leave the storing to setString.
 * Numbers are converted under a fixed "C" locale, so a file reads the same whatever decimal sign
 * the user's settings have. Parsing of whole documents is handed on to the platform XML reader.
 */
#include "common/library/CPKXml.h"

#include "platform/XmlReader.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace
{
// One "C" locale for the whole process, so that parsing never depends on the user's settings.
locale_t cLocale() noexcept
{
    // Made on the first call and kept for the life of the process; C++ makes this initialisation
    // safe between threads. newlocale gives null on failure, so both callers test for it.
    static const locale_t loc = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return loc;
}

bool isBlank (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

// Reads a leading integer and ignores what follows: " -12abc" gives -12. Text without a digit in
// that place, such as "abc", "" or "- 5", gives 0.
int CPKXml::parseInt (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (isBlank (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }

    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + static_cast<long long> (*p - '0');
        // The cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN exactly.
        // Capping at each digit also keeps value * 10 far inside long long, however many digits
        // the text has.
        if (value > static_cast<long long> (INT_MAX) + 1)
            value = static_cast<long long> (INT_MAX) + 1; // saturate, keep reading digits
        ++p;
    }

    if (negative)
        return static_cast<int> (-value < INT_MIN ? INT_MIN : -value);
    // A positive "2147483648" sits at the cap and comes out as INT_MAX.
    return static_cast<int> (value > INT_MAX ? INT_MAX : value);
}

// Reads as much of the start of the text as forms a number and gives 0 when none does. strtod also
// accepts "nan" and "inf", so a caller that needs a finite value must test the result, as
// CPKSieveData does.
double CPKXml::parseDouble (const juce::String& text) noexcept
{
    const auto utf8 = text.toRawUTF8();
    const auto loc = cLocale();
    // Without the "C" locale the current one decides: where the decimal sign is a comma, "1.5"
    // would stop at the dot and give 1.
    if (loc == static_cast<locale_t> (nullptr))
        return std::strtod (utf8, nullptr);
    return strtod_l (utf8, nullptr, loc);
}

// Only the first character that is not blank decides: "yes", "True" and "10" are true, while "on",
// "01" and an empty text are false.
bool CPKXml::parseBool (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (isBlank (*p))
        ++p;
    const auto c = *p;
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

juce::String CPKXml::formatReal (double value)
{
    char buffer[40];
    const auto loc = cLocale();
    // snprintf follows LC_NUMERIC; switch this thread to "C" for the call.
    locale_t previous = static_cast<locale_t> (nullptr);
    // uselocale changes the calling thread alone, unlike setlocale, which would disturb number
    // formatting in the whole process.
    if (loc != static_cast<locale_t> (nullptr))
        previous = uselocale (loc);
    // Nine significant digits are enough to bring any float back unchanged; a double may lose its
    // later digits. 0.1 gives "0.1" and 1234567890 gives "1.23456789e+09", well within the buffer.
    std::snprintf (buffer, sizeof (buffer), "%.9g", value);
    // Without this the thread would stay in the "C" locale after the call.
    if (previous != static_cast<locale_t> (nullptr))
        uselocale (previous);
    return juce::String (buffer);
}

namespace
{
// The names the program reads or writes in its library and settings files, and the ones its
// built-in templates hold: their attributes are kept whatever their number and size.
const char* const knownAttributeNames[] = {
    "Album", "AlbumArtist", "AllowMultiSelection", "AlwaysAmpEditPanelShown", "Amp", "Artist", "Author",
    "AutoChange", "AutoPitchOn", "AutoShowEditPane", "AutoStart", "AutoTempoOn", "BitRate", "BPM", "Bypass",
    "Calibration", "CanEffectLoad", "CanMusicLoad", "CanSieveLoad", "CantDelete", "CantEdit", "CantEditName",
    "CantMove", "Category", "CH", "ChaffID", "ChaffOnOff", "ColumnId", "CommandID", "Comment", "Compilation",
    "Composer", "DateAdded", "DateModified", "DayOfMonth", "DayOfWeek", "DefaultFormatMac", "DefaultFormatWin",
    "Delay", "Description", "DiscNumber", "DontShowOnWindows", "EffectID", "EffectOnly", "encoding", "EndOffset",
    "EndTime", "EventList_Height", "EventList_Width", "EventList_X", "EventList_Y", "ExpPedal", "Factor", "File",
    "Flags", "FootSW", "FxPaneHeight", "FxVersion", "Genre", "GlobalPitchChange", "GlobalTempoChange", "Grouping",
    "Guitarist", "height", "Hours", "HoursInAmPm", "Icon", "id", "ID", "InstPart", "InterlockDirectionAndPan",
    "Invalid", "IsAfternoon", "IsBypassed", "IsConnected", "IsCreated", "IsDaylightSavingTime", "IsLoadOnlyOne",
    "KnobMode", "Level", "Library", "LibraryLayoutRelativeSize_Library", "LibraryLayoutRelativeSize_MainList",
    "LocalizedKey", "Loop", "MacDefaultBounds", "MasterLibrary", "Max", "MaxWidth", "Milliseconds", "Min", "Minutes",
    "MinWidth", "Model", "ModelName", "Modifier", "Modulation", "Module", "ModuleName", "Month", "MonthName", "Mute",
    "Name", "NoiseReduction", "NumParams", "Order", "Order1", "Order2", "Order3", "Order4", "Order5", "Order6",
    "Order7", "Order8", "Order9", "OriginalID", "Pan", "Param", "Param1", "Param10", "Param11", "Param12", "Param13",
    "Param14", "Param15", "Param2", "Param3", "Param4", "Param5", "Param6", "Param7", "Param8", "Param9",
    "ParentPath", "Password", "Path", "Pedal1", "Pedal2", "PedalSettings_X", "PedalSettings_Y", "PitchChange",
    "PitchTempo_KnobsEditAndOn", "Place", "PlayerPaneHeight", "PlayerZoomEnabled", "PlektraVersion", "ProgramLevel",
    "Rec", "RecMetronome", "Repeat", "Resizable", "Resize_Library", "Resize_MainList", "Reverb", "ReverbName",
    "Routing", "SaveDays", "SaveEnabled", "scrollPos", "SearchID", "Seconds", "SelectedRiffID", "Send", "Separator",
    "Settings", "ShortCut", "ShowHints", "shown", "Shuffle", "Sieve_DirectionAndPan", "Sieve_OnAndShowEditPane",
    "SieveEditWindow_X", "SieveEditWindow_Y", "SieveVersion", "SongID", "SongName", "SongOnly", "SongSourceListID",
    "StartTime", "tab", "TabIndex", "TableHeaderLayout", "Target", "TargetModule", "TargetParam", "Tempo",
    "TempoChange", "Time", "Tone", "TotalDiscs", "TotalTracks", "Track", "TrackNumber", "Type", "Url", "UserName",
    "version", "Version", "VerticalPosition", "ViewedComponentOnSide", "WekdayName", "Width", "width",
    "WinDefaultBounds", "x", "y", "Year"
};
} // namespace

namespace
{
// The first attribute whose name matches ignoring case: its value and index, in one walk over the
// list. Names whose first characters are ASCII and differ in more than case cannot match: most of
// the attributes are passed over without the full comparison.
const juce::String* findValue (const juce::XmlElement& element, juce::StringRef name, int& index) noexcept
{
    const auto wanted = static_cast<unsigned char> (name.text.getAddress()[0]);
    auto folded = [] (unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char> (c + 32) : c; };
    index = 0;
    for (plektra::platform::xml::AttributeCursor a (element); a.valid(); a.next(), ++index)
    {
        const auto& attributeName = a.name().toString();
        const auto first = static_cast<unsigned char> (attributeName.getCharPointer().getAddress()[0]);
        // The shortcut needs both first bytes to be ASCII, since a character beyond ASCII can have
        // an ASCII letter as its other case. Looking for "Path", "Album" is skipped on its first
        // letter, while "ParentPath" goes on to the full comparison and fails there.
        if (first < 0x80 && wanted < 0x80 && folded (first) != folded (wanted))
            continue;
        if (attributeName.equalsIgnoreCase (name))
            return &a.value();
    }
    // The loop has counted index up to the number of attributes, so it is set back to the value
    // that means not found.
    index = -1;
    return nullptr;
}
} // namespace

int CPKXml::findAttribute (const juce::XmlElement& element, juce::StringRef name) noexcept
{
    int index = -1;
    findValue (element, name, index);
    return index;
}

bool CPKXml::hasAttribute (const juce::XmlElement& element, juce::StringRef name) noexcept
{
    return findAttribute (element, name) >= 0;
}

juce::String CPKXml::getString (const juce::XmlElement& element, juce::StringRef name,
                                const juce::String& defaultValue)
{
    int index = -1;
    const auto* value = findValue (element, name, index);
    // The default stands in for an absent attribute only; one that is present but empty gives the
    // empty text.
    return value != nullptr ? *value : defaultValue;
}

int CPKXml::getInt (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    int index = -1;
    const auto* value = findValue (element, name, index);
    // A value that is present but not a number gives parseInt's 0, not the default.
    return value != nullptr ? parseInt (*value) : defaultValue;
}

double CPKXml::getDouble (const juce::XmlElement& element, juce::StringRef name, double defaultValue)
{
    int index = -1;
    const auto* value = findValue (element, name, index);
    return value != nullptr ? parseDouble (*value) : defaultValue;
}

bool CPKXml::getBool (const juce::XmlElement& element, juce::StringRef name, bool defaultValue)
{
    int index = -1;
    const auto* value = findValue (element, name, index);
    return value != nullptr ? parseBool (*value) : defaultValue;
}

// Sets the value of the first attribute that matches in any letter case, or adds one under the
// given name. The stored spelling wins: setting "path" where "Path" exists changes "Path".
void CPKXml::setString (juce::XmlElement& element, juce::StringRef name, const juce::String& value)
{
    const int index = findAttribute (element, name);
    // JUCE compares names exactly, so setAttribute with "path" beside a stored "Path" would append
    // a second attribute, and the getters would go on reading the old first one.
    if (index < 0 || element.getAttributeName (index) == juce::String (name))
    {
        // Absent, or stored under exactly this name: JUCE replaces in place or appends.
        element.setAttribute (juce::Identifier (juce::String (name)), value);
        return;
    }

    // Stored under another letter case: rebuild the list so the attribute keeps its place and name.
    juce::StringArray names, values;
    const int n = element.getNumAttributes();
    for (int i = 0; i < n; ++i)
    {
        names.add (element.getAttributeName (i));
        values.add (i == index ? value : element.getAttributeValue (i));
    }
    // The names and values were copied above, because this call destroys them. With the list
    // empty, each setAttribute below appends, which restores the old order.
    element.removeAllAttributes();
    // Re-adding a name that occurs twice would overwrite the first value with the later one; the
    // readers take the first, so a later duplicate (not well-formed XML anyway) is dropped.
    juce::StringArray added;
    for (int i = 0; i < n; ++i)
    {
        // This comparison heeds letter case, so "Path" and "path" in one element both survive the
        // rebuild.
        if (added.contains (names[i]))
            continue;
        added.add (names[i]);
        element.setAttribute (juce::Identifier (names[i]), values[i]);
    }
}

void CPKXml::setInt (juce::XmlElement& element, juce::StringRef name, int value)
{
    setString (element, name, juce::String (value));
}

void CPKXml::setDouble (juce::XmlElement& element, juce::StringRef name, double value)
{
    // The value goes through formatReal, so what is read back has at most nine significant digits.
    setString (element, name, formatReal (value));
}

void CPKXml::setBool (juce::XmlElement& element, juce::StringRef name, bool value)
{
    setString (element, name, value ? "1" : "0");
}

// Removes the first match only: if the element holds the name in two spellings, the second stays
// and is what the next lookup finds.
void CPKXml::removeAttribute (juce::XmlElement& element, juce::StringRef name)
{
    // The stored name itself: made again from its text it would be looked up in JUCE's name pool.
    int index = -1;
    if (findValue (element, name, index) == nullptr)
        return;
    plektra::platform::xml::AttributeCursor a (element);
    for (int i = 0; i < index; ++i)
        a.next();
    // A copy is taken because the name belongs to the attribute about to be deleted. The cursor
    // must not be used after the removal either.
    const juce::Identifier stored (a.name());
    element.removeAttribute (stored);
}

// Looks at direct children only, not deeper, and returns the first whose tag matches in any letter
// case, or null. The child still belongs to the element, so the caller must not delete it.
juce::XmlElement* CPKXml::getChild (const juce::XmlElement& element, juce::StringRef tag) noexcept
{
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement() && child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

bool CPKXml::isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    return plektra::platform::xml::isWellFormedUtf8 (data, size);
}

std::unique_ptr<juce::XmlElement> CPKXml::parseDocument (const void* data, size_t size, juce::String* error)
{
    return plektra::platform::xml::parse (data, size, error);
}

std::unique_ptr<juce::XmlElement> CPKXml::parseFile (const juce::File& file, juce::String* error)
{
    return plektra::platform::xml::parseFile (file, error);
}

const plektra::platform::xml::AttributeBounds& CPKXml::storedFileBounds()
{
    // Built once, on the first call, and shared by reference from then on.
    static const plektra::platform::xml::AttributeBounds bounds = []
    {
        plektra::platform::xml::AttributeBounds b;
        // The names go in lower case, "AlbumArtist" as "albumartist", so a name has to be put in
        // lower case before it is looked up here. Spellings that differ only in case, such as "id"
        // and "ID", become the same text.
        for (const char* name : knownAttributeNames)
            b.knownLowerCaseNames.insert (juce::String (name).toLowerCase().toStdString());
        return b;
    }();
    return bounds;
}
