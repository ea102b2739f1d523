#include "common/library/CPKSearchWords.h"

#include <clocale>
#include <cstring>
#include <type_traits>

namespace
{
void appendUtf8 (uint32_t c, std::string& out)
{
    // Every value a UTF-8 reader can give back (up to 21 bits) keeps a form of its own.
    if (c < 0x80)
        out.push_back (static_cast<char> (c));
    else if (c < 0x800)
    {
        out.push_back (static_cast<char> (0xc0 | (c >> 6)));
        out.push_back (static_cast<char> (0x80 | (c & 0x3f)));
    }
    else if (c < 0x10000)
    {
        out.push_back (static_cast<char> (0xe0 | (c >> 12)));
        out.push_back (static_cast<char> (0x80 | ((c >> 6) & 0x3f)));
        out.push_back (static_cast<char> (0x80 | (c & 0x3f)));
    }
    else
    {
        out.push_back (static_cast<char> (0xf0 | ((c >> 18) & 0x07)));
        out.push_back (static_cast<char> (0x80 | ((c >> 12) & 0x3f)));
        out.push_back (static_cast<char> (0x80 | ((c >> 6) & 0x3f)));
        out.push_back (static_cast<char> (0x80 | (c & 0x3f)));
    }
}
} // namespace

CPKSearchFolding::CPKSearchFolding() : locale (currentLocale())
{
    for (size_t c = 0; c < asciiUpper.size(); ++c)
        asciiUpper[c] = static_cast<uint32_t> (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (c)));
}

std::string CPKSearchFolding::currentLocale()
{
    const char* name = std::setlocale (LC_CTYPE, nullptr);
    return name != nullptr ? std::string (name) : std::string();
}

void CPKSearchFolding::fold (juce::CharPointer_UTF8 text, std::string& out) const
{
    static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>, "the text is read as UTF-8");
    for (;;)
    {
        const auto byte = static_cast<unsigned char> (*text.getAddress());
        if (byte == 0)
            break;
        if (byte < 0x80)
        {
            const auto upper = asciiUpper[byte];
            if (upper < 0x80)
                out.push_back (static_cast<char> (upper));
            else
                appendUtf8 (upper, out);
            ++text;
            continue;
        }
        appendUtf8 (static_cast<uint32_t> (juce::CharacterFunctions::toUpperCase (text.getAndAdvance())), out);
    }
}

CPKSearchPairs CPKSearchPairs::of (const char* text, size_t length) noexcept
{
    CPKSearchPairs out;
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (size_t i = 1; i < length; ++i)
    {
        const uint32_t a = bytes[i - 1], b = bytes[i];
        if (a == 0 || b == 0)
            continue;
        const uint32_t bit = (((a << 8) | b) * 0x9e3779b1u) >> 25;
        out.bits[bit >> 6] |= uint64_t { 1 } << (bit & 63);
    }
    return out;
}

CPKSearchWords::CPKSearchWords (const juce::String& text)
{
    for (const auto& word : split (text))
    {
        words.emplace_back();
        folding.fold (word.getCharPointer(), words.back());
        const auto pairs = CPKSearchPairs::of (words.back().data(), words.back().size());
        needed.bits[0] |= pairs.bits[0];
        needed.bits[1] |= pairs.bits[1];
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

void CPKSearchWords::foldItem (const CPKSearchFolding& folding, const juce::XmlElement& item, std::string& out)
{
    // The value by reference: no count taken on a string that is only read.
    for (const char* name : attributes)
    {
        folding.fold (item.getStringAttribute (juce::StringRef (name)).getCharPointer(), out);
        out.push_back ('\0');
    }
}

// The folded text is UTF-8 and so is each word: a byte match starts and ends on whole characters,
// which makes it the same as a match of the characters.
bool CPKSearchWords::matchesFolded (const char* text, size_t length) const noexcept
{
    // Texts are a few dozen bytes: a plain look at each byte for the word's first two beats a
    // call of memchr for every place the first byte occurs.
    for (const auto& word : words)
    {
        const size_t n = word.size();
        if (n == 0)
            continue;
        if (n > length)
            return false;
        const char first = word[0];
        const char* const last = text + (length - n);
        bool found = false;
        for (const char* at = text; at <= last; ++at)
            if (*at == first && std::memcmp (at + 1, word.data() + 1, n - 1) == 0)
            {
                found = true;
                break;
            }
        if (! found)
            return false;
    }
    return true;
}

bool CPKSearchWords::matches (const juce::XmlElement& item) const
{
    std::string text;
    foldItem (folding, item, text);
    return matchesFolded (text.data(), text.size());
}
