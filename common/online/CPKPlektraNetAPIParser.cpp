/*
 * Checks and reads reply documents of the service, and filters the items they carry before they
 * enter a library. parseReply() turns raw bytes into an element; a parser object keeps a copy of
 * it and answers through lookups that accept null, so a missing section ends in a default value.
 * appendItems() takes an items element, such as getSearchItems() returns, and passes its children
 * through takeItem() and so through isAcceptable(). The item functions hold no state and leave
 * their source items unchanged.
 */
#include "common/online/CPKPlektraNetAPIParser.h"

#include "common/library/CPKXml.h"
#include "platform/XmlReader.h"

#include <cctype>
#include <climits>

namespace
{
// Looks through the whole body, not just its start, so the marker also counts inside a comment or
// a text.
bool holdsDocumentType (const void* data, size_t size)
{
    static const char marker[] = "<!doctype";
    const auto* bytes = static_cast<const unsigned char*> (data);
    const size_t n = sizeof marker - 1;
    // n is added to i rather than subtracted from size because size_t wraps: for a 5-byte body 5 -
    // 9 would be a huge limit, whereas 0 + 9 <= 5 ends the loop at once.
    for (size_t i = 0; i + n <= size; ++i)
    {
        size_t k = 0;
        while (k < n && std::tolower (bytes[i + k]) == marker[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> CPKPlektraNetAPIParser::parseReply (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || holdsDocumentType (data, size))
        return nullptr;
    return plektra::platform::xml::parse (data, size);
}

// An element without children or attributes takes the place of a missing reply, so the getters
// need no null check of their own: getStatus() gives 403 and getVersion() an empty text.
CPKPlektraNetAPIParser::CPKPlektraNetAPIParser (const juce::XmlElement* r) : reply (r != nullptr ? *r : juce::XmlElement ("dummy"))
{
}

// The library's case-blind lookups, which its files are read with too.
const juce::XmlElement* CPKPlektraNetAPIParser::findChild (const juce::XmlElement* parent, const juce::String& name)
{
    return parent != nullptr ? CPKXml::getChild (*parent, name) : nullptr;
}

int CPKPlektraNetAPIParser::findAttribute (const juce::XmlElement* element, const juce::String& name)
{
    // -1 covers a missing element as well as a missing attribute, so callers may use the element
    // once the index is 0 or more.
    return element != nullptr ? CPKXml::findAttribute (*element, name) : -1;
}

int CPKPlektraNetAPIParser::parseStatus (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    // Capped at INT_MAX + 1 after each digit, so value * 10 cannot overflow however long the
    // number is. The extra one lets "-2147483648" reach INT_MIN exactly, while "2147483648" is cut
    // to INT_MAX on return.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<long long> (value * 10 + (*p - '0'), (long long) INT_MAX + 1);
    if (negative)
        return (int) std::max<long long> (-value, INT_MIN);
    return (int) std::min<long long> (value, INT_MAX);
}

juce::String CPKPlektraNetAPIParser::sectionAttribute (const juce::String& section, const juce::String& attribute) const
{
    const auto* s = findChild (&reply, section);
    const int index = findAttribute (s, attribute);
    return index >= 0 ? s->getAttributeValue (index) : juce::String();
}

juce::String CPKPlektraNetAPIParser::getVersion() const
{
    const int index = findAttribute (&reply, "version");
    return index >= 0 ? reply.getAttributeValue (index) : juce::String();
}

int CPKPlektraNetAPIParser::getStatus (const juce::String& section) const
{
    const auto* s = findChild (&reply, section);
    if (s == nullptr)
        return statusMissing;
    const int index = findAttribute (s, "status");
    return index >= 0 ? parseStatus (s->getAttributeValue (index)) : 0;
}

juce::String CPKPlektraNetAPIParser::getMessage (const juce::String& section) const
{
    return sectionAttribute (section, "message");
}

int CPKPlektraNetAPIParser::getFavoriteTimes() const
{
    return parseStatus (sectionAttribute ("favorite", "times"));
}

const juce::XmlElement* CPKPlektraNetAPIParser::getSearchItems() const
{
    return findChild (findChild (findChild (&reply, "search"), "results"), "items");
}

int CPKPlektraNetAPIParser::getSearchChildCount() const
{
    const auto* s = findChild (&reply, "search");
    return s != nullptr ? s->getNumChildElements() : 0;
}

namespace CPKOnLineItems
{
namespace
{
bool isProgramType (const juce::String& type)
{
    return type == "Effect" || type == "EffectEx" || type == "Sieve" || type == "Sieve_200";
}

bool isHexId (const juce::String& id)
{
    return id.length() == 32 && id.containsOnly ("0123456789abcdefABCDEF");
}

// Attributes that name a place on a disk or elsewhere: a program from the service has none of its
// own, and the library would take such a value as where the item lives.
bool isPathLike (const juce::String& name)
{
    // The words match anywhere in a name: "FilePath" counts, and so does "Profile", which holds
    // "file". A new item attribute whose name contains one of them will not survive takeItem().
    for (const char* word : { "path", "file", "folder", "location", "url", "uri" })
        if (name.containsIgnoreCase (word))
            return true;
    return false;
}

bool withinLimits (const juce::XmlElement& e, int depth)
{
    // Tested before descending, which bounds the recursion. The item itself is depth 0; elements
    // down to depth 32 pass, and one more level fails the whole item.
    if (depth > 32 || e.getNumAttributes() > maxAttributes)
        return false;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        if (e.getAttributeValue (i).length() > maxAttributeLength)
            return false;
    int children = 0;
    for (auto* child : e.getChildIterator())
        if (++children > 4096 || ! withinLimits (*child, depth + 1))
            return false;
    return true;
}
} // namespace

bool isAcceptable (const juce::XmlElement& item)
{
    if (! item.getTagName().equalsIgnoreCase ("Item"))
        return false;
    return isProgramType (item.getStringAttribute ("Type")) && isHexId (item.getStringAttribute ("ID"))
           && withinLimits (item, 0);
}

std::unique_ptr<juce::XmlElement> takeItem (const juce::XmlElement& item)
{
    if (! isAcceptable (item))
        return nullptr;
    auto copy = std::make_unique<juce::XmlElement> ("Item");
    for (int i = 0; i < item.getNumAttributes(); ++i)
    {
        const auto name = item.getAttributeName (i);
        // "Place" is dropped in whatever case it comes, as XmlElement would keep a "place" beside
        // the "Place" set below.
        if (! isPathLike (name) && ! name.equalsIgnoreCase ("Place"))
            copy->setAttribute (name, item.getAttributeValue (i));
    }
    for (auto* child : item.getChildIterator())
        copy->addChildElement (new juce::XmlElement (*child));
    copy->setAttribute ("Place", "Online");
    return copy;
}

int appendItems (const juce::XmlElement* items, juce::XmlElement& library)
{
    if (items == nullptr)
        return 0;
    int taken = 0;
    for (auto* child : items->getChildIterator())
    {
        // Counts items taken, not items looked at, so refused ones do not use up the limit.
        if (taken >= maxItems)
            break;
        if (auto copy = takeItem (*child))
        {
            library.addChildElement (copy.release());
            ++taken;
        }
    }
    return taken;
}
} // namespace CPKOnLineItems
