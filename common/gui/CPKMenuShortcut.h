#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The default key of one item of the menu table: its "ShortCut" (a character, or SpaceKey,
// LeftKey, RightKey, ReturnKey) with its "Modifier" (C, S, SC or OSC). An item without a key gives
// an invalid key press. The menus register it and the printed shortcut list shows it, so both
// always name the same key.
namespace CPKMenuShortcut
{
juce::KeyPress keyPressOf (const juce::XmlElement& item);

// A key as the menus name it, the platform's one way: the modifiers Ctrl, Alt and Shift in that
// order, then the key, joined by "+" ("Ctrl+M", "Ctrl+,", "Space"). `word` gives a modifier's or a
// named key's word in the interface language from its string key, or an empty text for the English.
juce::String describe (const juce::KeyPress& key, const std::function<juce::String (const char* textKey)>& word);
// The same with the words of the interface language's string table.
juce::String describe (const juce::KeyPress& key);

// [message] Names the keys of every command item of `menu` and its submenus in that form, in
// place of the toolkit's own words ("shortcut: 'E'", "spacebar", "ctrl + ,").
void nameKeys (juce::PopupMenu& menu, juce::ApplicationCommandManager& commands);
} // namespace CPKMenuShortcut
