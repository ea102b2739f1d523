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
    static const locale_t loc = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return loc;
}

bool isBlank (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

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
        if (value > static_cast<long long> (INT_MAX) + 1)
            value = static_cast<long long> (INT_MAX) + 1; // saturate, keep reading digits
        ++p;
    }

    if (negative)
        return static_cast<int> (-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int> (value > INT_MAX ? INT_MAX : value);
}

double CPKXml::parseDouble (const juce::String& text) noexcept
{
    const auto utf8 = text.toRawUTF8();
    const auto loc = cLocale();
    if (loc == static_cast<locale_t> (nullptr))
        return std::strtod (utf8, nullptr);
    return strtod_l (utf8, nullptr, loc);
}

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
    if (loc != static_cast<locale_t> (nullptr))
        previous = uselocale (loc);
    std::snprintf (buffer, sizeof (buffer), "%.9g", value);
    if (previous != static_cast<locale_t> (nullptr))
        uselocale (previous);
    return juce::String (buffer);
}

int CPKXml::findAttribute (const juce::XmlElement& element, juce::StringRef name) noexcept
{
    // Names whose first characters are ASCII and differ in more than case cannot match: most of
    // the attributes are passed over without the full comparison.
    const auto wanted = static_cast<unsigned char> (name.text.getAddress()[0]);
    auto folded = [] (unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char> (c + 32) : c; };
    const int n = element.getNumAttributes();
    for (int i = 0; i < n; ++i)
    {
        const auto& attributeName = element.getAttributeName (i);
        const auto first = static_cast<unsigned char> (attributeName.getCharPointer().getAddress()[0]);
        if (first < 0x80 && wanted < 0x80 && folded (first) != folded (wanted))
            continue;
        if (attributeName.equalsIgnoreCase (name))
            return i;
    }
    return -1;
}

bool CPKXml::hasAttribute (const juce::XmlElement& element, juce::StringRef name) noexcept
{
    return findAttribute (element, name) >= 0;
}

juce::String CPKXml::getString (const juce::XmlElement& element, juce::StringRef name,
                                const juce::String& defaultValue)
{
    const int index = findAttribute (element, name);
    return index >= 0 ? element.getAttributeValue (index) : defaultValue;
}

int CPKXml::getInt (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    const int index = findAttribute (element, name);
    return index >= 0 ? parseInt (element.getAttributeValue (index)) : defaultValue;
}

double CPKXml::getDouble (const juce::XmlElement& element, juce::StringRef name, double defaultValue)
{
    const int index = findAttribute (element, name);
    return index >= 0 ? parseDouble (element.getAttributeValue (index)) : defaultValue;
}

bool CPKXml::getBool (const juce::XmlElement& element, juce::StringRef name, bool defaultValue)
{
    const int index = findAttribute (element, name);
    return index >= 0 ? parseBool (element.getAttributeValue (index)) : defaultValue;
}

void CPKXml::setString (juce::XmlElement& element, juce::StringRef name, const juce::String& value)
{
    const int index = findAttribute (element, name);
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
    element.removeAllAttributes();
    // Re-adding a name that occurs twice would overwrite the first value with the later one; the
    // readers take the first, so a later duplicate (not well-formed XML anyway) is dropped.
    juce::StringArray added;
    for (int i = 0; i < n; ++i)
    {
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
    setString (element, name, formatReal (value));
}

void CPKXml::setBool (juce::XmlElement& element, juce::StringRef name, bool value)
{
    setString (element, name, value ? "1" : "0");
}

void CPKXml::removeAttribute (juce::XmlElement& element, juce::StringRef name)
{
    const int index = findAttribute (element, name);
    if (index >= 0)
        element.removeAttribute (juce::Identifier (element.getAttributeName (index)));
}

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
