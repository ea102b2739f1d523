#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// The words of a search text and the test of an item against them, made once per search so that
// the items can be looked through where they are: an item matches when every word is in one of
// the searched attributes, letter case aside as juce::String::containsIgnoreCase sets it aside
// (character by character through JUCE's upper case), without a copy of any value.
class CPKSearchWords
{
public:
    // The item attributes a search looks at.
    static constexpr std::array<const char*, 5> attributes { "Artist", "Name", "Album", "SongName", "Genre" };

    explicit CPKSearchWords (const juce::String& text);

    // The pieces of a text between blanks (only the blank separates), trimmed, empty ones left out.
    static juce::StringArray split (const juce::String& text);

    bool isEmpty() const noexcept { return words.empty(); }
    // Every word in the first attribute of each searched name (exact name, as XmlElement finds it).
    // [any thread] Reads the element only.
    bool matches (const juce::XmlElement& item) const;

private:
    using Folded = std::vector<uint32_t>;
    std::vector<Folded> words;
    // Held, so that the pool keeps these names (and their addresses) while the search runs.
    std::array<juce::Identifier, attributes.size()> names;
    std::array<uint32_t, 128> asciiUpper {};

    void fold (const juce::String& text, Folded& out) const;
    bool contains (const juce::String& value, const Folded& word) const;
};
