#pragma once

#include <juce_core/juce_core.h>

// The visible name of an element described in XML (menu entries, columns, library items): the
// translation of its key attribute when that is set and known, else its fallback attribute.
juce::String getLocalizedAttribute (const juce::XmlElement* element, const juce::String& keyAttribute,
                                    const juce::String& fallbackAttribute);

// The item information panes never append " - ": false for every text.
bool shouldAppendDashSeparator (const juce::String& text);
