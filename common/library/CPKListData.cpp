#include "common/library/CPKListData.h"

#include "common/library/CPKItemData.h"
#include "common/library/CPKXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <utility>

juce::String CPKListData::currentSortAttribute;

namespace
{
// A text's UTF-16 units one by one: a character beyond U+FFFF gives its two surrogates.
struct Utf16Units
{
    juce::String::CharPointerType p;
    juce::juce_wchar pendingLow = 0;

    juce::juce_wchar next() noexcept
    {
        if (pendingLow != 0)
            return std::exchange (pendingLow, 0);
        const auto c = p.getAndAdvance();
        if (c < 0x10000)
            return c;
        pendingLow = 0xDC00 + ((c - 0x10000) & 0x3FF);
        return 0xD800 + ((c - 0x10000) >> 10);
    }
};

// Case-insensitive order of the list views: both texts folded to lower case UTF-16 unit by unit,
// the first difference deciding, a text that ends first sorting first. The units, not the code
// points, as the lists have always been ordered on every platform: a name beyond U+FFFF (its
// surrogates) comes before one in U+E000-U+FFFF. (juce::String folds to upper case, which would
// put "_" after the letters.)
int compareFoldedLower (const juce::String& a, const juce::String& b) noexcept
{
    Utf16Units p { a.getCharPointer() };
    Utf16Units q { b.getCharPointer() };
    for (;;)
    {
        const auto ca = static_cast<juce::juce_wchar> (std::towlower (static_cast<wint_t> (p.next())));
        const auto cb = static_cast<juce::juce_wchar> (std::towlower (static_cast<wint_t> (q.next())));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

juce::String attributeText (const CPKLibData* node, const juce::String& name)
{
    const juce::XmlElement* e = node->getXml();
    return e != nullptr ? CPKXml::getString (*e, name) : juce::String();
}

// The numeric key; a NaN would break the sort's ordering, so it counts as the 0.0 of any text
// that does not begin with a number.
double attributeNumber (const CPKLibData* node, const juce::String& name)
{
    const juce::XmlElement* e = node->getXml();
    const double v = e != nullptr ? CPKXml::getDouble (*e, name, 0.0) : 0.0;
    return std::isnan (v) ? 0.0 : v;
}

juce::String typeOf (const CPKLibData* node)
{
    return attributeText (node, "Type");
}

bool typeMatches (const juce::StringArray& types, const juce::String& type) noexcept
{
    for (const auto& t : types)
        if (t.isEmpty() || t == type)
            return true;
    return false;
}

// Dotted versions compared part by part as integers, missing parts 0; an empty or zero version
// counts as at least anything.
bool versionIsAtLeast (const juce::String& version, const juce::String& required)
{
    juce::StringArray a, b;
    a.addTokens (version, ".", {});
    b.addTokens (required, ".", {});
    bool allZero = true;
    for (const auto& part : a)
        if (CPKXml::parseInt (part) != 0)
            allZero = false;
    if (version.isEmpty() || allZero)
        return true;
    const int n = std::max (a.size(), b.size());
    for (int i = 0; i < n; ++i)
    {
        const int x = i < a.size() ? CPKXml::parseInt (a[i]) : 0;
        const int y = i < b.size() ? CPKXml::parseInt (b[i]) : 0;
        if (x != y)
            return x > y;
    }
    return true;
}

void replaceFirst (juce::XmlElement& e, const char* attribute, const char* wrong, const char* right)
{
    const auto text = CPKXml::getString (e, attribute);
    const int at = text.indexOf (wrong);
    if (at >= 0)
        CPKXml::setString (e, attribute, text.replaceSection (at, static_cast<int> (std::strlen (wrong)), right));
}
} // namespace

CPKListData* CPKListData::createListNode (const juce::String& tag, const juce::String& name, const juce::Uuid& id)
{
    juce::XmlElement element (tag);
    CPKXml::setString (element, "ID", (id.isNull() ? newId() : id).toString());
    CPKXml::setString (element, "Name", name);
    return new CPKListData (&element);
}

void CPKListData::sortByOrderIndex (bool forwards)
{
    std::sort (children.begin(), children.end(), [forwards] (const CPKLibData* a, const CPKLibData* b)
               { return forwards ? a->orderIndex < b->orderIndex : a->orderIndex > b->orderIndex; });
}

void CPKListData::sortByNumericAttribute (const juce::String& attribute, bool forwards)
{
    sortByOrderIndex (false);
    currentSortAttribute = attribute;

    // Keys are read once; reading changes nothing, so the order is the same as reading per comparison.
    std::vector<std::pair<double, CPKLibData*>> keyed;
    keyed.reserve (children.size());
    for (auto* child : children)
        keyed.emplace_back (attributeNumber (child, attribute), child);
    std::sort (keyed.begin(), keyed.end(), [forwards] (const auto& a, const auto& b)
               { return forwards ? a.first < b.first : a.first > b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        children[i] = keyed[i].second;
}

void CPKListData::sortByAttribute (const juce::String& attribute, bool forwards)
{
    sortByOrderIndex (false);
    currentSortAttribute = attribute;

    std::vector<std::pair<juce::String, CPKLibData*>> keyed;
    keyed.reserve (children.size());
    for (auto* child : children)
        keyed.emplace_back (attributeText (child, attribute), child);
    std::sort (keyed.begin(), keyed.end(), [forwards] (const auto& a, const auto& b)
               {
                   const int c = compareFoldedLower (a.first, b.first);
                   return forwards ? c < 0 : c > 0;
               });
    for (size_t i = 0; i < keyed.size(); ++i)
        children[i] = keyed[i].second;
}

void CPKListData::sortByOriginalId (bool forwards)
{
    if (children.size() < 2)
        return;
    // Stable, so that entries of one item keep their order: the folder gathering keeps the last.
    std::stable_sort (children.begin(), children.end(), [forwards] (const CPKLibData* a, const CPKLibData* b)
               {
                   const int c = compareIds (a->getEffectiveOriginalId(), b->getEffectiveOriginalId());
                   return forwards ? c < 0 : c > 0;
               });
}

int CPKListData::moveChild (CPKLibData* child, int index)
{
    if (child == nullptr || child->parent != this)
        return -1;
    auto it = std::find (children.begin(), children.end(), child);
    if (it == children.end())
        return -1;
    const int last = static_cast<int> (children.size()) - 1;
    const int to = std::clamp (index, 0, last);
    children.erase (it);
    children.insert (children.begin() + to, child);
    return to;
}

CPKItemData* CPKListData::findItemByOriginalId (const juce::Uuid& wanted) const
{
    for (auto* child : children)
        if (child->getEffectiveOriginalId() == wanted)
            return dynamic_cast<CPKItemData*> (child); // a folder found first ends the search
    return nullptr;
}

CPKItemData* CPKListData::stepToItemOfTypes (const juce::Uuid& currentId, const juce::StringArray& types, bool wrap,
                                             bool forwards, bool) const
{
    CPKLibData* startNode = nullptr;
    for (auto* child : children)
    {
        if (child->id == currentId)
        {
            startNode = child;
            break;
        }
    }
    auto* start = dynamic_cast<CPKItemData*> (startNode);
    if (start == nullptr)
        return nullptr;

    CPKLibData* at = start;
    // Each entry is visited at most once; the bound only guards a list changed behind our back.
    for (size_t steps = 0; steps <= children.size() + 1; ++steps)
    {
        const CPKLibData* list = at->parent;
        if (list == nullptr)
            return nullptr;
        const auto& siblings = list->children;
        const auto it = std::find (siblings.begin(), siblings.end(), at);
        if (it == siblings.end())
            return nullptr;
        const auto pos = static_cast<long> (it - siblings.begin());
        long next = forwards ? pos + 1 : pos - 1;
        if (next < 0 || next >= static_cast<long> (siblings.size()))
        {
            if (! wrap)
                return nullptr;
            next = forwards ? 0 : static_cast<long> (siblings.size()) - 1;
        }

        auto* entry = dynamic_cast<CPKItemData*> (siblings[static_cast<size_t> (next)]);
        if (entry == nullptr)
            return nullptr; // the walk does not pass over a folder or library
        // Back at the start: it is the answer only when it matches itself. The multi-type searches
        // use the same rule as the walk, so a lone "Sieve_200" among "Sieve"/"Sieve_200" is found.
        if (entry == start)
            return typeMatches (types, typeOf (start)) ? start : nullptr;
        if (typeMatches (types, typeOf (entry)))
            return entry;
        at = entry;
    }
    return nullptr;
}

CPKItemData* CPKListData::findPreviousItemOfType (const juce::Uuid& currentId, const juce::String& type, bool wrap) const
{
    return stepToItemOfTypes (currentId, juce::StringArray (type), wrap, false, true);
}

CPKItemData* CPKListData::findNextItemOfType (const juce::Uuid& currentId, const juce::String& type, bool wrap) const
{
    return stepToItemOfTypes (currentId, juce::StringArray (type), wrap, true, true);
}

CPKItemData* CPKListData::findPreviousItemOfTypes (const juce::Uuid& currentId, const juce::StringArray& types, bool wrap) const
{
    return stepToItemOfTypes (currentId, types, wrap, false, false);
}

CPKItemData* CPKListData::findNextItemOfTypes (const juce::Uuid& currentId, const juce::StringArray& types, bool wrap) const
{
    return stepToItemOfTypes (currentId, types, wrap, true, false);
}

void CPKListData::fixPresetTexts (CPKListData* list, const juce::String& dataVersion, const juce::String& requiredVersion)
{
    if (list == nullptr || versionIsAtLeast (dataVersion, requiredVersion))
        return;

    for (auto* child : list->children)
    {
        if (dynamic_cast<CPKItemData*> (child) == nullptr)
            continue;
        juce::XmlElement* e = child->getXml();
        if (e == nullptr)
            continue;
        replaceFirst (*e, "Comment", "Humbacking", "Humbucker");
        replaceFirst (*e, "Comment", "Humbacker", "Humbucker");
        if (CPKXml::getString (*e, "Name").contains ("Teen Spirit Dist Riff") && CPKXml::getString (*e, "Author").isEmpty())
            CPKXml::setString (*e, "Author", "ALDOR");
    }
}
