#include "common/panes/marker/CPKMarkerDragText.h"

#include "platform/XmlReader.h"

#include <cstring>

namespace plektra::markerdrag
{
namespace
{
bool isHexId (const juce::String& text)
{
    return text.length() == 32 && text.containsOnly ("0123456789abcdefABCDEF");
}
} // namespace

bool isSoundText (const juce::String& text) noexcept
{
    // The stored bytes, not the characters JUCE decodes from them: a text from another program may
    // hold forms JUCE's own check lets through, and JUCE sizes its copies by the decoded characters.
    const char* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    return size <= (size_t) maxDescriptionBytes && plektra::platform::xml::isWellFormedUtf8 (bytes, size);
}

std::unique_ptr<juce::XmlElement> parseLibraryItems (const juce::String& description)
{
    // Nothing below may copy or trim the text before its bytes are known to be sound.
    if (! isSoundText (description))
        return nullptr;
    // A marker component's own drag carries its (empty) name: no document at all.
    if (! description.trimStart().startsWithChar ('<') || description.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;
    auto root = plektra::platform::xml::parseText (description);
    if (root == nullptr || root->getTagName() != "LibraryItems" || root->getNumChildElements() != 1)
        return nullptr;
    const auto* item = root->getFirstChildElement();
    if (item->getTagName() != "Item" || ! isHexId (item->getStringAttribute ("ID")))
        return nullptr;
    return root;
}

ProgramKind programKindOf (const juce::String& type) noexcept
{
    if (type == "Effect" || type == "EffectEx")
        return ProgramKind::guitar;
    if (type == "Sieve" || type == "Sieve_200")
        return ProgramKind::sieve;
    return ProgramKind::none;
}

juce::Uuid itemId (const juce::XmlElement& item)
{
    return juce::Uuid (item.getStringAttribute ("ID"));
}
} // namespace plektra::markerdrag
