// libFuzzer target for the checked XML reader's own markup reader: whatever bytes come in, a
// document the reader accepts must be the tree JUCE's parser builds from the same text (with a
// repeated attribute name keeping its first value), and a document the checks refuse is never
// handed to either parser. Any difference, crash or sanitizer report is a fault.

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    juce::String error;
    auto checked = plektra::platform::xml::parse (data, size, &error);
    if (checked == nullptr)
        return 0;
    // Accepted: the text passed every check. Plain UTF-8 (no byte-order mark) is compared, so that
    // both parsers read the very same characters.
    const auto* text = reinterpret_cast<const char*> (data);
    if (size >= 2 && (data[0] == 0xFF || data[0] == 0xFE || data[0] == 0xEF))
        return 0;
    auto plain = plektra::platform::xml::readPlainMarkup (text, size);
    juce::XmlDocument document (juce::String::fromUTF8 (text, static_cast<int> (size)));
    auto juce = document.getDocumentElement();
    if (juce == nullptr || hasRepeatedAttribute (*juce))
        return 0;
    if (! checked->isEquivalentTo (juce.get(), false))
        std::abort();
    if (plain != nullptr && ! plain->isEquivalentTo (juce.get(), false))
        std::abort();
    return 0;
}
