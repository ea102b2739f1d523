#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

// The main window among the top-level windows, or null before it exists.
juce::Component* findMainWindow();
// Keeps a floating window (on the desktop) above the main window and below the windows a user opens
// later (preferences, the debug window): transient for the main window, outside the layer that stays
// above everything. Called whenever the window is shown.
void keepAboveMainWindow (juce::Component& window);
// Whether the window manager has framed `window` (on the desktop) and told the frame's size: until
// then a window manager may still place it, and the library puts the frame, not the content, where
// the window was asked to be.
bool isFramedByWindowManager (juce::Component& window);
// How far the pointer stands on the screen from where the drag `e` was pressed, asked of the display:
// an event's place is measured from its window, and the events that came while a dragged window was
// being moved were measured from where it stood before, which counted the move again and sent the
// window past the pointer. Nothing when the display gave no place on any of its screens (the X
// server tells a failed reading as (-1, -1)): a window moved by it would jump to the screen's corner.
std::optional<juce::Point<int>> pointerMovedSincePress (const juce::MouseEvent& e);

// A floating window dragged by its background (it has no title bar of the system's): where it stood
// as the drag began and how far the pointer has moved on the screen since the press, for each drag
// event and for the release.
class CPKWindowDrag
{
public:
    struct Step
    {
        juce::Point<int> start, moved;
        juce::Point<int> place() const noexcept { return start + moved; }
    };

    // The step for the drag event `e`; `start` is asked for at the drag's first event (the place the
    // program keeps for the window). Nothing without a reading of the pointer (see
    // pointerMovedSincePress): the window stays where it is.
    std::optional<Step> dragged (const juce::MouseEvent& e, const std::function<juce::Point<int>()>& start);
    // The step for the release `e`, when a drag went on; the drag ends. The release puts the window
    // where the pointer let go: the library sends no drag for a move that it measures at the place
    // it measured the last one at, which a drag's stale places can be.
    std::optional<Step> released (const juce::MouseEvent& e);

private:
    std::optional<juce::Point<int>> origin;
};

// The area of the display a window at `bounds` opens on (the one holding most of it, else the
// nearest); empty without displays.
juce::Rectangle<int> screenAreaFor (juce::Rectangle<int> bounds);
// `bounds` moved the least that puts it wholly on `screen` (its top left first when it is larger).
juce::Rectangle<int> pullOntoScreen (juce::Rectangle<int> bounds, juce::Rectangle<int> screen);
// Where a floating window opens for the first time: on `screen`, as near `wanted` as it can be,
// without covering the top band of a window in `earlier` (where their close buttons and titles
// are), overlapping them as little as the screen allows, and off `avoid` (the main window's title
// and menu bars) where there is room.
juce::Rectangle<int> placeFloatingWindow (juce::Rectangle<int> wanted, juce::Rectangle<int> screen,
                                          const juce::Array<juce::Rectangle<int>>& earlier, juce::Rectangle<int> avoid);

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
