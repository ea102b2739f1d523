// libFuzzer target for the checked XML reader: whatever bytes come in, a document it accepts must be
// the tree JUCE's parser builds from the same text (with a repeated attribute name keeping its first
// value). JUCE's parser is only ever given text the reader accepted: it reads past its buffer on some
// of the rest. Any difference, crash or sanitizer report is a fault.

#include "platform/XmlReader.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace
{
bool hasRepeatedAttribute (const juce::XmlElement& e)
{
    std::set<juce::String> seen;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        if (! seen.insert (e.getAttributeName (i)).second)
            return true;
    for (auto* child : e.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;
    return false;
}

// Names outside ASCII are XML's, which JUCE's parser reads through the C library's idea of a letter.
bool hasNameBeyondAscii (const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 1 < size; ++i)
        if ((data[i] == '<' || data[i] == ' ' || data[i] == '/') && data[i + 1] >= 0x80)
            return true;
    return false;
}

// JUCE's parser takes at most 8 hexadecimal or 12 decimal digits in a character reference and stops
// early on more; XML allows any number (leading zeros), which the checked reader reads.
bool hasLongCharacterReference (const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 2 < size; ++i)
    {
        if (data[i] != '&' || data[i + 1] != '#')
            continue;
        const bool hex = data[i + 2] == 'x' || data[i + 2] == 'X';
        size_t digits = 0;
        for (size_t k = i + (hex ? 3 : 2); k < size && data[k] != ';'; ++k)
            ++digits;
        if (digits > (hex ? 8u : 12u))
            return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    juce::String error;
    auto checked = plektra::platform::xml::parse (data, size, &error);
    {
        // Read again with every element of a few children cut into pieces: the same tree, or the
        // same refusal.
        const auto before = plektra::platform::xml::getLargeElementBytes();
        plektra::platform::xml::setLargeElementBytes (16);
        juce::String piecesError;
        auto inPieces = plektra::platform::xml::parse (data, size, &piecesError);
        plektra::platform::xml::setLargeElementBytes (before);
        if ((inPieces == nullptr) != (checked == nullptr) || piecesError != error
            || (checked != nullptr && checked->toString() != inPieces->toString()))
            std::abort();
    }
    if (checked == nullptr)
    {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    // Accepted. Plain UTF-8 (no byte-order mark) is compared, so that both parsers read the very
    // same characters.
    const auto* text = reinterpret_cast<const char*> (data);
    if (size >= 2 && (data[0] == 0xFF || data[0] == 0xFE || data[0] == 0xEF))
        return 0;
    if (hasNameBeyondAscii (data, size) || hasLongCharacterReference (data, size))
        return 0;
    juce::XmlDocument document (juce::String::fromUTF8 (text, static_cast<int> (size)));
    auto juce = document.getDocumentElement();
    if (juce == nullptr || hasRepeatedAttribute (*juce))
        return 0;
    if (! checked->isEquivalentTo (juce.get(), false))
        std::abort();
    return 0;
}
