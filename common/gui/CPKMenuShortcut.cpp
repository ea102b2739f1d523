/*
 * Converts the menu table's key attributes to key presses, and key presses to the text shown
 * beside menu items. The one-argument describe supplies the words from the string table and leaves
 * the joining to the other form. nameKeys writes the result onto a menu that is already filled,
 * reading the keys assigned at that moment, so later key changes need another call.
 */
#include "common/gui/CPKMenuShortcut.h"

#include "marlow_juce/common/CMBXResource.h"

namespace CPKMenuShortcut
{
juce::KeyPress keyPressOf (const juce::XmlElement& item)
{
    const auto shortcut = item.getStringAttribute ("ShortCut");
    if (shortcut.isEmpty())
        return {};
    const auto m = item.getStringAttribute ("Modifier");
    // The match is exact: "SC" gives Shift and Ctrl, while an absent or unlisted text leaves 0, no
    // modifier.
    int mods = 0;
    if (m == "C")
        mods = juce::ModifierKeys::ctrlModifier;
    else if (m == "S")
        mods = juce::ModifierKeys::shiftModifier;
    else if (m == "SC")
        mods = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier;
    else if (m == "OSC")
        mods = juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier;
    int key = 0;
    // Text that is none of the four names counts by its first character only: "M" with modifier
    // "C" gives code 77 with Ctrl, which describe turns into "Ctrl+M".
    if (shortcut == "SpaceKey")
        key = juce::KeyPress::spaceKey;
    else if (shortcut == "LeftKey")
        key = juce::KeyPress::leftKey;
    else if (shortcut == "RightKey")
        key = juce::KeyPress::rightKey;
    else if (shortcut == "ReturnKey")
        key = juce::KeyPress::returnKey;
    else
        key = (int) shortcut[0];
    // With the text character left at 0, the toolkit's comparison of key presses goes by key code
    // and modifiers alone.
    return juce::KeyPress (key, juce::ModifierKeys (mods), 0);
}

juce::String describe (const juce::KeyPress& key, const std::function<juce::String (const char*)>& word)
{
    if (! key.isValid())
        return {};
    // An empty function is allowed; like an empty answer, it leads to the English word.
    auto say = [&word] (const char* textKey, const char* english) {
        auto text = word != nullptr ? word (textKey) : juce::String();
        return text.isNotEmpty() ? text : juce::String (english);
    };
    juce::StringArray parts;
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown())
        parts.add (say ("Common_Key_Ctrl", "Ctrl"));
    if (mods.isAltDown())
        parts.add (say ("Common_Key_Alt", "Alt"));
    if (mods.isShiftDown())
        parts.add (say ("Common_Key_Shift", "Shift"));
    const int code = key.getKeyCode();
    // The space bar needs its own branch, since the printable range below starts after the space
    // character and would print nothing visible.
    if (code == juce::KeyPress::spaceKey)
        parts.add (say ("Common_Key_Space", "Space"));
    else if (code == juce::KeyPress::leftKey)
        parts.add (say ("Common_Key_Left", "Left"));
    else if (code == juce::KeyPress::rightKey)
        parts.add (say ("Common_Key_Right", "Right"));
    else if (code == juce::KeyPress::returnKey)
        parts.add (say ("Common_Key_Return", "Return"));
    else if (code > ' ' && code < 0x7f)
        parts.add (juce::String::charToString ((juce::juce_wchar) code).toUpperCase());
    else
        parts.add (key.getTextDescription());
    return parts.joinIntoString ("+");
}

juce::String describe (const juce::KeyPress& key)
{
    auto* resource = CMBXResource::instance();
    return describe (key, [resource] (const char* textKey) { return resource != nullptr ? resource->getString (textKey) : juce::String(); });
}

void nameKeys (juce::PopupMenu& menu, juce::ApplicationCommandManager& commands)
{
    auto* mappings = commands.getKeyMappings();
    if (mappings == nullptr)
        return;
    // The true makes the iterator descend into submenus as well.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        // Items of another command manager, and entries without a command ID, keep the text they
        // have.
        if (item.commandManager != &commands || item.itemID == 0)
            continue;
        juce::StringArray keys;
        for (const auto& key : mappings->getKeyPressesAssignedToCommand (item.itemID))
            keys.add (describe (key));
        // A command with two keys shows both, as in "Ctrl+M, Space"; one with none gets an empty
        // text.
        item.shortcutKeyDescription = keys.joinIntoString (", ");
    }
}
} // namespace CPKMenuShortcut
