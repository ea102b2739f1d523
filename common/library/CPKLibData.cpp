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
    return text.isEmpty() ? juce::Uuid::null() : juce::Uuid (text);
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

CPKLibData* CPKLibData::createFromXml (juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;

    const auto& tag = element->getTagName();
    if (tag == "Libraries" || tag == "Folder" || tag == "Library")
        return new CPKListData (element);

    if (tag != "Item")
        return nullptr;

    const auto type = CPKXml::getString (*element, "Type");
    if (type == "Music")
        return new CPKSongData (element);
    if (type == "Effect" || type == "EffectEx")
        return new CPKFXData (element);
    if (type == "Sieve" || type == "Sieve_200")
        return new CPKSieveData (element);
    if (type == "Chaff" || type == "CHAFF")
    {
        CPKXml::setString (*element, "Type", "Sieve"); // the caller's element stays changed
        return new CPKSieveData (element);
    }
    return nullptr;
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
    if (dynamic_cast<CPKItemData*> (item) == nullptr)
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

void CPKLibData::upgradeItemType (juce::XmlElement* item)
{
    if (item == nullptr)
        return;
    const auto type = CPKXml::getString (*item, "Type");
    if (type == "Effect")
        upgradeGuitarProgram (item);
    else if (type == "CHAFF" || type == "Chaff")
        CPKXml::setString (*item, "Type", "Sieve");
}
