#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Screen and window-size tests that pick the normal or compact layouts, monitor sums, and small
// operations on components and skin images. Message thread only.

// The mark of the program's main window, by which these helpers find it among the top-level
// windows: the window is built above this library.
class CPKMainWindowMark
{
public:
    virtual ~CPKMainWindowMark() = default;
};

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
// A skin picture as a button's state strip (count rows) or a knob's film strip (count frames);
// nothing for other components or a missing picture. The image manager keeps the picture.
void applyImageToControl (juce::Component* component, int imageGroup, const juce::String& imageName, int count);
// A slider's background, thumb and level pictures, by three groups and three names; nothing unless
// both lists have three entries, the component is a slider and all three pictures exist.
void applySliderImages (juce::Component* component, const juce::Array<int>& imageGroups, const juce::StringArray& imageNames);
juce::Image* loadImageNamedByAttribute (const juce::XmlElement* element, const juce::String& attributeName);
