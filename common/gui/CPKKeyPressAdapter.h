#pragma once

#include "common/app/CPKKeyEventHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Hands a toolkit key press to the global shortcuts. Letters arrive with their capital's code,
// main-keyboard digits with the digit's code; keypad digits keep their own codes and match nothing.
inline CPKKey toShortcutKey (const juce::KeyPress& key)
{
    CPKKey k;
    k.keyCode = key.getKeyCode() == juce::KeyPress::escapeKey ? CPKKey::escapeKey : key.getKeyCode();
    if (k.keyCode >= 'a' && k.keyCode <= 'z')
        k.keyCode -= 'a' - 'A';
    const auto mods = key.getModifiers();
    k.shift = mods.isShiftDown();
    k.ctrl = mods.isCtrlDown();
    k.alt = mods.isAltDown();
    return k;
}

// [message] True when the shortcuts handled the key.
inline bool passKeyToShortcuts (const juce::KeyPress& key, const void* originatingComponent)
{
    auto* handler = CPKKeyEventHandler::instance();
    return handler != nullptr && handler->handleKeyPress (toShortcutKey (key), originatingComponent);
}
