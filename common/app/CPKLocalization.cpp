/*
 * Picks an element's display text by trying a translated key first and the element's own text
 * second.
 */
#include "common/app/CPKLocalization.h"

#include "marlow_juce/common/CMBXResource.h"

namespace
{
// The first matching attribute wins, and a missing one gives empty text. The element must not be
// null; the caller checks that.
juce::String attributeIgnoringCase (const juce::XmlElement* e, const juce::String& name)
{
    for (int i = 0; i < e->getNumAttributes(); ++i)
        if (e->getAttributeName (i).equalsIgnoreCase (name))
            return e->getAttributeValue (i);
    return {};
}
} // namespace

juce::String getLocalizedAttribute (const juce::XmlElement* element, const juce::String& keyAttribute,
                                    const juce::String& fallbackAttribute)
{
    if (element == nullptr)
        return {};
    juce::String result;
    const auto key = attributeIgnoringCase (element, keyAttribute);
    if (key.isNotEmpty())
        if (auto* resources = CMBXResource::instance())
            result = resources->getString (key);
    // One test covers a missing key, an absent resource store and an empty translation.
    if (result.isEmpty())
        result = attributeIgnoringCase (element, fallbackAttribute);
    return result;
}

bool shouldAppendDashSeparator (const juce::String&) { return false; }
