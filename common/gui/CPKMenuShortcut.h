#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The default key of one item of the menu table: its "ShortCut" (a character, or SpaceKey,
// LeftKey, RightKey, ReturnKey) with its "Modifier" (C, S, SC or OSC). An item without a key gives
// an invalid key press. The menus register it and the printed shortcut list shows it, so both
// always name the same key.
namespace CPKMenuShortcut
{
juce::KeyPress keyPressOf (const juce::XmlElement& item);
}
