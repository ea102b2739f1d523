#pragma once

#include "common/app/CPKKeyEventHandlerListener.h"
#include "common/app/CPKKeyEventTargets.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <memory>

// One key press as the shortcuts see it: the toolkit's key code (letters with their capital's
// code, main-keyboard digits with the digit's code; keypad digits have codes of their own) and the
// modifiers held.
struct CPKKey
{
    int keyCode = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    static constexpr int escapeKey = 27;
};

// The global key shortcuts: A-B loop, marker jumps, metronome, pickup simulator and Sieve switches,
// closing the floating windows. Windows pass it the keys they do not use themselves.
class CPKKeyEventHandler : public CMBXSingleton<CPKKeyEventHandler>, public CMBXListenerOwner<CPKKeyEventHandlerListener>
{
public:
    CPKKeyEventHandler() = default;

    CMBXCriticalSection& getLock() override { return getClassLock(); }

    // [message] What the shortcuts act on; set by start-up. Without targets nothing is handled.
    void setTargets (std::shared_ptr<CPKKeyEventTargets> newTargets) { targets = std::move (newTargets); }

    // [message] True when the key was handled (the caller consumes it). `originatingComponent` is
    // the floating window or pane the key was pressed in, or null for the main window.
    bool handleKeyPress (const CPKKey& key, const void* originatingComponent);

private:
    bool closeFloatingWindow (const void* origin);
    bool jumpToMarker (int n);

    std::shared_ptr<CPKKeyEventTargets> targets;
};
