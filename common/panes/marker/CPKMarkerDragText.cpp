#include "common/panes/marker/CPKMarkerDragText.h"

#include "platform/XmlReader.h"

namespace plektra::markerdrag
{
namespace
{
bool isHexId (const juce::String& text)
{
    return text.length() == 32 && text.containsOnly ("0123456789abcdefABCDEF");
}
} // namespace

std::unique_ptr<juce::XmlElement> parseLibraryItems (const juce::String& description)
{
    if (description.getNumBytesAsUTF8() > (size_t) maxDescriptionBytes)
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
