#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Putting localised texts onto controls built from code.

// The hint text of a control: the translation of `key` ("##" becomes a line break); an unknown
// key clears it.
void setLocalizedControlText (juce::Component* component, const juce::String& key);
// A button's caption or a label's text: the translation of the component's own name.
void localizeComponentText (juce::Component* component);
// Each tab whose name is a known key takes the translation.
void localizeTabNames (juce::TabbedComponent* tabs);
