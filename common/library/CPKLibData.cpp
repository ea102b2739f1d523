#include "common/library/CPKLibData.h"

#include "common/library/CPKFXData.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSieveData.h"
#include "common/library/CPKSongData.h"
#include "common/library/CPKVersion.h"
#include "common/library/CPKXml.h"
#include "marlow_juce/common/CMBXTimeTexts.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <algorithm>
#include <cstring>

namespace
{
juce::Uuid idFromAttribute (const juce::XmlElement& element, juce::StringRef name)
{
    const auto text = CPKXml::getString (element, name);
    return text.isEmpty() ? juce::Uuid::null() : CPKLibData::idFromText (text);
}

// Digit values by byte, 16 for anything that is no hexadecimal digit: a table, because the digits
// of random IDs defeat a branch per character.
struct HexDigits
{
    juce::uint8 value[256];
    constexpr HexDigits() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9' ? static_cast<juce::uint8> (c - '0')
                     : c >= 'a' && c <= 'f' ? static_cast<juce::uint8> (c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? static_cast<juce::uint8> (c - 'A' + 10)
                                            : 16;
    }
};
constexpr HexDigits hexDigits;

// The 16 bytes of 32 hexadecimal digits; false for any other text.
bool readIdBytes (const juce::String& text, juce::uint8 (&bytes)[16]) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    for (int i = 0; i < 16; ++i)
    {
        // The terminator is no digit: a shorter text stops there, before reading past it.
        const unsigned hi = hexDigits.value[s[2 * i]];
        if (hi == 16)
            return false;
        const unsigned lo = hexDigits.value[s[2 * i + 1]];
        if (lo == 16)
            return false;
        bytes[i] = static_cast<juce::uint8> (hi << 4 | lo);
    }
    return s[32] == 0;
}

// "N / T" when the total is at least 1 and at least the number, "N" alone otherwise, empty
// when the number is missing or below 1. Texts are shown as stored.
juce::String countPairText (const juce::XmlElement* element, juce::StringRef numberName, juce::StringRef totalName)
{
    if (element == nullptr)
        return {};
    const auto numberText = CPKXml::getString (*element, numberName);
    const auto totalText = CPKXml::getString (*element, totalName);
    const int number = CPKXml::parseInt (numberText);
    const int total = CPKXml::parseInt (totalText);
    if (numberText.isEmpty() || number < 1)
        return {};
    if (totalText.isNotEmpty() && total >= 1 && total >= number)
        return numberText + " / " + totalText;
    return numberText;
}
} // namespace

CPKLibData::CPKLibData (const juce::XmlElement* source)
{
    liveNodes.fetch_add (1, std::memory_order_relaxed);
    if (source == nullptr)
        return;
    id = idFromAttribute (*source, "ID");
    originalId = idFromAttribute (*source, "OriginalID");
    xml = std::make_unique<juce::XmlElement> (*source);
}

CPKLibData::CPKLibData (std::unique_ptr<juce::XmlElement> element)
{
    liveNodes.fetch_add (1, std::memory_order_relaxed);
    if (element == nullptr)
        return;
    id = idFromAttribute (*element, "ID");
    originalId = idFromAttribute (*element, "OriginalID");
    xml = std::move (element);
}

CPKLibData::~CPKLibData()
{
    liveNodes.fetch_sub (1, std::memory_order_relaxed);
    // 1. Leave the parent (its count is not touched).
    if (parent != nullptr)
    {
        auto& siblings = parent->children;
        auto it = std::find (siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
        {
            parent = nullptr;
            siblings.erase (it);
        }
    }

    // 2. Release the children, last first; a child still held elsewhere survives detached.
    while (! children.empty())
    {
        CPKLibData* child = children.back();
        child->parent = nullptr;
        children.pop_back();
        child->release();
    }

    // 3. Leave the master, or give back what is still listed as references.
    if (owner != nullptr)
    {
        auto& list = owner->references;
        auto it = std::find (list.begin(), list.end(), this);
        if (it != list.end())
        {
            list.erase (it);
            CPKLibData* master = owner;
            owner = nullptr;
            master->release();
        }
    }
    else
    {
        // Empty whenever the count reached zero through release. Should an entry remain (a master
        // deleted directly), unlink it before giving its count back, so that a reference that
        // outlives this node never points at a destroyed master.
        while (! references.empty())
        {
            CPKLibData* ref = references.back();
            references.pop_back();
            ref->owner = nullptr;
            ref->release();
        }
    }

    // 4. and 5.: the element copy and the vectors go with the members.
}

juce::Uuid CPKLibData::getEffectiveOriginalId() const noexcept
{
    if (! originalId.isNull())
        return originalId;
    return owner != nullptr ? owner->id : id;
}

int CPKLibData::compareIds (const juce::Uuid& a, const juce::Uuid& b) noexcept
{
    const int r = std::memcmp (a.getRawData(), b.getRawData(), 16); // memcmp compares unsigned bytes
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

juce::Uuid CPKLibData::newId()
{
    // The application creates the GUID manager at start-up; a tool or test without start-up gets
    // the instance created here.
    CPKGuidManager* manager = CPKGuidManager::instance();
    if (manager == nullptr)
        manager = CPKGuidManager::getInstance();
    return manager->createGuid();
}

juce::Uuid CPKLibData::idFromText (const juce::String& text)
{
    juce::uint8 bytes[16];
    return readIdBytes (text, bytes) ? juce::Uuid (bytes) : juce::Uuid (text);
}

bool CPKLibData::isIdText (const juce::String& text) noexcept
{
    juce::uint8 bytes[16];
    return readIdBytes (text, bytes);
}

bool CPKLibData::readIdText (const juce::String& text, juce::Uuid& id) noexcept
{
    juce::uint8 bytes[16];
    if (! readIdBytes (text, bytes))
        return false;
    id = juce::Uuid (bytes);
    return true;
}

juce::String CPKLibData::getDisplayText (const juce::String& attributeName) const
{
    const juce::XmlElement* element = getXml();

    if (attributeName == "ID")
        return id.toString();
    if (attributeName == "OriginalID")
        return getEffectiveOriginalId().toString();
    if (attributeName == "Time")
    {
        const double seconds = element != nullptr ? CPKXml::getDouble (*element, "Time") : 0.0;
        return formatTimeText (roundUpAtHalf (seconds), 0);
    }
    if (attributeName == "TrackNumber" || attributeName == "TotalTracks")
        return countPairText (element, "TrackNumber", "TotalTracks");
    if (attributeName == "DiscNumber" || attributeName == "TotalDiscs")
        return countPairText (element, "DiscNumber", "TotalDiscs");
    return element != nullptr ? CPKXml::getString (*element, attributeName) : juce::String();
}

void CPKLibData::replaceElementContents (const juce::XmlElement& source)
{
    juce::XmlElement* element = getXml();
    if (element == nullptr)
    {
        xml = std::make_unique<juce::XmlElement> (source);
        return;
    }
    if (element == &source)
        return;
    *element = source; // deep copy into the same object: earlier pointers to it stay valid
}

namespace
{
enum class NodeKind
{
    none,
    list,
    song,
    program,
    sieve
};

// Which node an element makes; a legacy Sieve Type is rewritten in the element.
NodeKind nodeKindOf (juce::XmlElement& element)
{
    const auto& tag = element.getTagName();
    if (tag == "Libraries" || tag == "Folder" || tag == "Library")
        return NodeKind::list;
    if (tag != "Item")
        return NodeKind::none;

    const auto type = CPKXml::getString (element, "Type");
    if (type == "Music")
        return NodeKind::song;
    if (type == "Effect" || type == "EffectEx")
        return NodeKind::program;
    if (type == "Sieve" || type == "Sieve_200")
        return NodeKind::sieve;
    if (type == "Chaff" || type == "CHAFF")
    {
        CPKXml::setString (element, "Type", "Sieve"); // the caller's element stays changed
        return NodeKind::sieve;
    }
    return NodeKind::none;
}

// The node of a kind from whatever its constructors take: the caller's element (copied) or an
// element of its own (kept).
template <typename Source>
CPKLibData* makeNode (NodeKind kind, Source&& source)
{
    switch (kind)
    {
        case NodeKind::list: return new CPKListData (std::forward<Source> (source));
        case NodeKind::song: return new CPKSongData (std::forward<Source> (source));
        case NodeKind::program: return new CPKFXData (std::forward<Source> (source));
        case NodeKind::sieve: return new CPKSieveData (std::forward<Source> (source));
        case NodeKind::none: break;
    }
    return nullptr;
}
} // namespace

CPKLibData* CPKLibData::createFromXml (juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;
    return makeNode (nodeKindOf (*element), static_cast<const juce::XmlElement*> (element));
}

CPKLibData* CPKLibData::createFromXml (std::unique_ptr<juce::XmlElement> element)
{
    if (element == nullptr)
        return nullptr;
    const auto kind = nodeKindOf (*element);
    return makeNode (kind, std::move (element));
}

CPKLibData* CPKLibData::duplicateItem (CPKLibData* item, const juce::Uuid& newIdValue)
{
    if (item == nullptr)
        return nullptr;
    const juce::XmlElement* source = item->getXml();
    if (source == nullptr)
        return nullptr;

    const juce::Uuid copyId = newIdValue.isNull() ? newId() : newIdValue;
    juce::XmlElement copy (*source);
    CPKXml::setString (copy, "ID", copyId.toString());
    return createFromXml (&copy);
}

CPKLibData* CPKLibData::createReference (CPKLibData* item, const juce::Uuid& newIdValue)
{
    auto* asItem = dynamic_cast<CPKItemData*> (item);
    return asItem != nullptr ? createReference (asItem, newIdValue) : nullptr;
}

CPKLibData* CPKLibData::createReference (CPKItemData* item, const juce::Uuid& newIdValue)
{
    if (item == nullptr)
        return nullptr;
    auto* ref = new CPKItemData();
    ref->id = newIdValue.isNull() ? newId() : newIdValue;
    CPKLibData* master = item->owner != nullptr ? item->owner : item;
    ref->owner = master;
    master->retain();
    master->references.push_back (ref);
    ref->originalId = master->id;
    return ref;
}

bool CPKLibData::isItemSupported (CPKLibData* item)
{
    if (item == nullptr)
        return false;
    const juce::XmlElement* element = item->getXml();
    const auto type = element != nullptr ? CPKXml::getString (*element, "Type") : juce::String();
    if (type == "Effect" || type == "EffectEx")
        return isProgramTypeSupported (type);
    return true;
}

bool CPKLibData::upgradeItemType (juce::XmlElement* item)
{
    if (item == nullptr)
        return false;
    const auto type = CPKXml::getString (*item, "Type");
    if (type == "Effect")
        return upgradeGuitarProgram (item);
    if (type != "CHAFF" && type != "Chaff")
        return false;
    CPKXml::setString (*item, "Type", "Sieve");
    return true;
}
