#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Screen and window-size tests that pick the normal or compact layouts, monitor sums, and small
// operations on components and skin images. Message thread only.

bool isSmallDisplay();
// Tests try the small-screen layouts on any screen: the first monitor's height they name, or the real one.
void overrideFirstMonitorHeight (std::optional<int> height);
bool isCompactSidePaneLayout();
bool isShortMainWindow();
int getMainDisplayWidth();
int getTotalDisplayHeight();
int getTotalDisplayWidth();

juce::Component* getRightmostComponent (juce::Component* a, juce::Component* b);
void setComponentWantsFocus (juce::Component* component, bool flag);
// 34 (right, vertically centred) for "Time", "Int" and "Float", 33 (left, centred) otherwise.
int getColumnJustification (const juce::String& columnType);
void applyImageToControl (juce::Component* component, int imageGroup, const juce::String& imageName, int count);
juce::Image* loadImageNamedByAttribute (const juce::XmlElement* element, const juce::String& attributeName);
