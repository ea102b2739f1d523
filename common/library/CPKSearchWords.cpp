#include "common/library/CPKSearchWords.h"

#include <type_traits>


CPKSearchWords::CPKSearchWords (const juce::String& text)
{
    for (size_t c = 0; c < asciiUpper.size(); ++c)
        asciiUpper[c] = static_cast<uint32_t> (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (c)));
    // Attribute names are pooled: an element's name is this one exactly when it is the same text.
    for (size_t k = 0; k < attributes.size(); ++k)
        names[k] = juce::Identifier (attributes[k]);
    for (const auto& word : split (text))
    {
        words.emplace_back();
        fold (word, words.back());
    }
}

juce::StringArray CPKSearchWords::split (const juce::String& text)
{
    juce::StringArray out;
    const auto trimmed = text.trim();
    int start = 0;
    for (;;)
    {
        const int blank = trimmed.indexOfChar (start, ' ');
        const auto word = trimmed.substring (start, blank < 0 ? trimmed.length() : blank).trim();
        if (word.isNotEmpty())
            out.add (word);
        if (blank < 0)
            break;
        start = blank + 1;
    }
    return out;
}

void CPKSearchWords::fold (const juce::String& text, Folded& out) const
{
    out.clear();
    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();
        if (c == 0)
            break;
        out.push_back (static_cast<uint32_t> (c) < asciiUpper.size()
                           ? asciiUpper[static_cast<size_t> (c)]
                           : static_cast<uint32_t> (juce::CharacterFunctions::toUpperCase (c)));
    }
}

// Whether the folded word occurs in the value, compared character by character as the value is
// read: nothing is copied or folded ahead.
bool CPKSearchWords::contains (const juce::String& value, const Folded& word) const
{
    static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>, "the text is read as UTF-8");
    const auto* text = reinterpret_cast<const unsigned char*> (value.getCharPointer().getAddress());
    const uint32_t first = word.front();
    auto upperAt = [this] (const unsigned char*& p) -> uint32_t {
        if (*p < 0x80)
            return asciiUpper[*p++];
        auto cp = juce::CharPointer_UTF8 (reinterpret_cast<const char*> (p));
        const auto c = cp.getAndAdvance();
        p = reinterpret_cast<const unsigned char*> (cp.getAddress());
        return static_cast<uint32_t> (juce::CharacterFunctions::toUpperCase (c));
    };
    for (const unsigned char* start = text; *start != 0;)
    {
        const unsigned char* p = start;
        if (upperAt (p) == first)
        {
            const unsigned char* q = p;
            size_t k = 1;
            while (k < word.size() && *q != 0 && upperAt (q) == word[k])
                ++k;
            if (k == word.size())
                return true;
        }
        start = p;
    }
    return false;
}

namespace
{
// JUCE gives an element's attributes by index only, each index walking the list from its start; a
// search reads them in one walk through the list itself. Naming the member in an explicit
// instantiation is how the language lets code outside the class take its address.
template <auto member>
struct AttributeList
{
    friend constexpr auto attributeListOf() noexcept { return member; }
};
constexpr auto attributeListOf() noexcept;
template struct AttributeList<&juce::XmlElement::attributes>;
} // namespace

bool CPKSearchWords::matches (const juce::XmlElement& item) const
{
    // The first attribute of each searched name, in one walk over the element's attributes.
    std::array<const juce::String*, attributes.size()> found {};
    size_t missing = attributes.size();
    for (auto* node = (item.*attributeListOf()).get(); node != nullptr && missing > 0; node = node->nextListItem.get())
    {
        const void* address = node->name.getCharPointer().getAddress();
        for (size_t k = 0; k < names.size(); ++k)
            if (address == names[k].getCharPointer().getAddress() && found[k] == nullptr)
            {
                found[k] = &node->value;
                --missing;
                break;
            }
    }

    for (const auto& word : words)
    {
        bool inOne = false;
        for (size_t k = 0; k < attributes.size() && ! inOne; ++k)
            inOne = found[k] != nullptr && contains (*found[k], word);
        if (! inOne)
            return false;
    }
    return true;
}
