#include "common/gui/CPKMenuShortcut.h"

namespace CPKMenuShortcut
{
juce::KeyPress keyPressOf (const juce::XmlElement& item)
{
    const auto shortcut = item.getStringAttribute ("ShortCut");
    if (shortcut.isEmpty())
        return {};
    const auto m = item.getStringAttribute ("Modifier");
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
    return juce::KeyPress (key, juce::ModifierKeys (mods), 0);
}
} // namespace CPKMenuShortcut
