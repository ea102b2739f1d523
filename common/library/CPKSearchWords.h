#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Upper case as juce::String::containsIgnoreCase sets letter case aside (character by character
// through JUCE's upper case, which is the C library's for the locale of the moment), with the
// answers for ASCII looked up rather than asked for.
class CPKSearchFolding
{
public:
    // The upper case of the locale in force now.
    CPKSearchFolding();

    // The locale's name (LC_CTYPE) that the table was made for.
    const std::string& getLocale() const noexcept { return locale; }
    // The name of the locale in force now; the folding of text changes with it.
    static std::string currentLocale();

    // Appends the UTF-8 of the text's characters in upper case.
    void fold (juce::CharPointer_UTF8 text, std::string& out) const;

private:
    std::array<uint32_t, 128> asciiUpper {};
    std::string locale;
};

// Which pairs of neighbouring bytes a folded text holds, each pair to one of 128 bits: a word is
// in a text only if every pair of the word is, so most texts a search cannot match are told by
// two words of memory instead of a look through their bytes.
struct CPKSearchPairs
{
    uint64_t bits[2] {};

    // The pairs of the text's bytes; a zero byte (the end of a value) starts no pair and ends none.
    static CPKSearchPairs of (const char* text, size_t length) noexcept;
    bool holdsAll (const CPKSearchPairs& needed) const noexcept
    {
        return (bits[0] & needed.bits[0]) == needed.bits[0] && (bits[1] & needed.bits[1]) == needed.bits[1];
    }
};

// The words of a search text and the test of an item against them, made once per search: an item
// matches when every word is in one of the searched attributes, letter case aside (as
// CPKSearchFolding folds it). A word never matches across two attributes.
class CPKSearchWords
{
public:
    // The item attributes a search looks at.
    static constexpr std::array<const char*, 5> attributes { "Artist", "Name", "Album", "SongName", "Genre" };

    explicit CPKSearchWords (const juce::String& text);

    // The pieces of a text between blanks (only the blank separates), trimmed, empty ones left out.
    static juce::StringArray split (const juce::String& text);

    // Appends what a search compares of an item: the first value of each searched attribute (exact
    // name), folded, each followed by a zero byte, so that no word (which holds none) can reach
    // from one value into the next. A missing attribute counts as an empty value.
    static void foldItem (const CPKSearchFolding& folding, const juce::XmlElement& item, std::string& out);

    bool isEmpty() const noexcept { return words.empty(); }
    // Every word in the text foldItem made of an item.
    bool matchesFolded (const char* text, size_t length) const noexcept;
    // The same for a text whose pairs are known: most texts are turned away by their pairs alone.
    bool matchesFolded (const char* text, size_t length, const CPKSearchPairs& pairs) const noexcept
    {
        return pairs.holdsAll (needed) && matchesFolded (text, length);
    }
    // The pairs every text that matches holds.
    const CPKSearchPairs& neededPairs() const noexcept { return needed; }
    // [any thread] Reads the element only; folds its values anew each time.
    bool matches (const juce::XmlElement& item) const;

private:
    std::vector<std::string> words;
    CPKSearchFolding folding;
    // The pairs of all the words: what a text must hold to be looked through.
    CPKSearchPairs needed;
};
