/*
 * Each key press is tested against a fixed sequence of shortcuts, and the first match acts on the
 * shared targets and returns. The result tells the caller whether to consume the key, so a
 * recognised shortcut with nothing to act on, such as a loop key without a song, still returns
 * false. Listeners hear only of marker jumps and Ctrl+U; the other shortcuts work through the
 * targets alone.
 */
#include "common/app/CPKKeyEventHandler.h"

namespace
{
constexpr int kMetronomeUnit = 3;
constexpr int kMetronomeSwitch = 4;
constexpr int kRepeatOne = 2;

// Folds ASCII letters only, so 'm' and 'M' both match 'M'; digits and special key codes pass
// through unchanged. The code compared against must therefore be a capital.
int upper (int code) { return (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code; }

// A letter or digit with no modifier held.
bool isPlain (const CPKKey& key, int code) { return upper (key.keyCode) == code && ! key.shift && ! key.ctrl && ! key.alt; }

// A letter with Ctrl, whatever else is held.
bool isWithCtrl (const CPKKey& key, int code) { return upper (key.keyCode) == code && key.ctrl; }
} // namespace

bool CPKKeyEventHandler::closeFloatingWindow (const void* origin)
{
    // Only a key pressed inside a floating window closes it. A key from the main window comes
    // without origin; it must go on to the main window's own handling rather than match a window
    // that was never created.
    if (origin == nullptr)
        return false;
    if (origin == targets->getPedalSettingsWindow())
        targets->clearPedalSettingsShowRequest();
    else if (origin == targets->getMarkerListWindow())
        targets->clearMarkerListShowRequest();
    else if (origin == targets->getSieveEditPane())
        targets->setSieveEditPanelShown (false);
    else
        return false;
    return true;
}

bool CPKKeyEventHandler::jumpToMarker (int n)
{
    // The mapped index may differ from n, so the lookup and the listeners use the mapped one. With
    // no marker there, nothing has changed yet and the key stays unhandled.
    const int markerIndex = targets->mapMarkerIndexSkippingLoop (n);
    juce::Uuid id;
    double seconds = 0.0;
    if (! targets->getMarkerAt (markerIndex, id, seconds))
        return false;
    targets->selectMarker (targets->indexOfMarker (id), true);
    targets->setPosition (seconds);
    callListeners ([&] (CPKKeyEventHandlerListener& l) { l.markerKeyPressed (this, markerIndex); });
    return true;
}

bool CPKKeyEventHandler::handleKeyPress (const CPKKey& key, const void* originatingComponent)
{
    if (targets == nullptr)
        return false;

    // Tested before the null-origin case is known, so Escape or Ctrl+W in the main window returns
    // false here and reaches no later shortcut.
    if (key.keyCode == CPKKey::escapeKey || isWithCtrl (key, 'W'))
        return closeFloatingWindow (originatingComponent);

    if (isPlain (key, 'A'))
    {
        if (targets->hasNoSong())
            return false;
        targets->setLoopStart (targets->getPosition());
        targets->setLoopEnabled (true);
        targets->setRepeatMode (kRepeatOne);
        return true;
    }
    if (isPlain (key, 'B'))
    {
        if (targets->hasNoSong())
            return false;
        targets->setLoopEnd (targets->getPosition());
        targets->setLoopEnabled (true);
        targets->setRepeatMode (kRepeatOne);
        targets->setPosition (targets->getLoopStart()); // read after the loop end was set
        return true;
    }
    if (isPlain (key, 'C'))
    {
        if (targets->hasNoSong())
            return false;
        const double length = targets->getSongLength();
        targets->setLoopStart (0.0);
        targets->setLoopEnd (length);
        targets->setLoopEnabled (true);
        targets->setRepeatMode (kRepeatOne);
        return true;
    }
    if (isPlain (key, 'M'))
    {
        // Only an exact 0.0 counts as off: 0.0 becomes 1.0, while 1.0 or 0.5 becomes 0.0.
        const double on = targets->getParameterValue (kMetronomeUnit, kMetronomeSwitch, -1);
        targets->setParameterValue (kMetronomeUnit, kMetronomeSwitch, on == 0.0 ? 1.0 : 0.0, -1, true);
        return true;
    }
    // Consumed without any action, so the caller does not handle these keys itself.
    if (isPlain (key, 'P') || isPlain (key, 'T'))
        return true;
    if (isPlain (key, 'S'))
    {
        if (targets->isPickupSelectorBypassed())
            targets->enablePickupSelector (false);
        else
            targets->bypassPickupSelector (false);
        return true;
    }
    if (isWithCtrl (key, 'U'))
    {
        callListeners ([&] (CPKKeyEventHandlerListener& l) { l.keyHandled (this); });
        return true;
    }
    // U without Ctrl, with or without Shift or Alt, is left to the caller.
    if (upper (key.keyCode) == 'U')
        return false;
    if (isPlain (key, 'X'))
    {
        if (targets->isSieveBypassed())
            targets->enableSieve (false);
        else
            targets->bypassSieve (false);
        return true;
    }
    // Keys 1 to 9 give 0 to 8 and key 0 gives 9, so '3' asks for marker 2, counted from zero
    // before the loop mapping.
    for (int digit = 0; digit <= 9; ++digit)
        if (isPlain (key, '0' + digit))
            return jumpToMarker (digit == 0 ? 9 : digit - 1);
    return false;
}
