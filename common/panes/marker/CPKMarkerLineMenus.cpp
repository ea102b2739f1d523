// The marker line's menus and commands, and its mouse clicks.
#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/panes/marker/CPKPlayerDisplayMarkerLinePane.h"
#include "common/player/CPKAudioPlayerManager.h"

namespace
{
using Entry = CPKPlayerDisplayMarkerLinePane::MenuEntry;
// Bits of an entry's flags, so they can be combined: separator adds a line after the entry,
// submenu opens the commands menu in its place.
constexpr int separator = 1, submenu = 256;

// The IDs come back as menu results and select the case in performMarkerCommand; the order here is
// only the order on screen. 0 can't be used as an ID, because a dismissed menu returns it.
constexpr Entry markerMenu[] = {
    { 1, "Menu_Marker_GoToNextMarker", 0 },
    { 2, "Menu_Marker_GoToPreviousMarker", separator },
    { 3, "Menu_Marker_SelectNextMarker", 0 },
    { 4, "Menu_Marker_SelectPreviousMarker", separator },
    { 6, "Common_Action_Delete", 0 },
    { 7, "Common_Action_Duplicate", separator },
    { 8, "Menu_Marker_SelectCommands", separator | submenu },
    { 11, "Menu_Marker_DeselectAllProgramsAndCommands", 0 },
    { 9, "Menu_Marker_DeselectGuitarProgram", 0 },
    { 10, "Menu_Marker_DeselectSieveProgram", separator },
    { 12, "Menu_Marker_MoveToBeginning", 0 },
    { 13, "Menu_Marker_MoveToPlaybackPosition", 0 },
    { 14, "Menu_Marker_MoveToNextMarker", 0 },
    { 15, "Menu_Marker_MoveToPreviousMarker", separator },
    { 16, "Menu_Marker_PlayFromThisMarkerPosition", separator },
    { 17, "Menu_Marker_PreviewSwitchingTiming", 0 },
    { 18, "Menu_Marker_PreviewSwitchingTimingWithLoop", separator },
    { 19, "Menu_Marker_OpenMarkerList", 0 },
};
// These IDs overlap those above with other meanings: 3 selects the next marker there but moves to
// the beginning here. A result is therefore meaningful only together with the menu it came from.
constexpr Entry loopMarkerMenu[] = {
    { 1, "Menu_Marker_GoToNextMarker", 0 },
    { 2, "Menu_Marker_GoToPreviousMarker", separator },
    { 3, "Menu_Marker_MoveToBeginning", 0 },
    { 4, "Menu_Marker_MoveToPlaybackPosition", 0 },
    { 5, "Menu_Marker_MoveToNextMarker", 0 },
    { 6, "Menu_Marker_MoveToPreviousMarker", 0 },
    { 7, "Menu_Marker_ResetLoopInAAndLoopOutB", separator },
    { 8, "Menu_Marker_PlayFromThisMarkerPosition", separator },
    { 9, "Menu_Marker_PreviewSwitchingTiming", separator },
    { 10, "Menu_Marker_OpenMarkerList", 0 },
};
// Each ID is 100 plus the sieveOnOff value it sets, so 102 stores 2. They stay clear of the marker
// menu's IDs because both arrive as results of the same menu.
constexpr Entry commandsMenu[] = {
    { 100, "Menu_Marker_Command_None", 0 },
    { 101, "Menu_Marker_Command_SieveOn", 0 },
    { 102, "Menu_Marker_Command_SieveOff", 0 },
};
// showLineMenu adds these two entries by itself, so a changed ID or key has to be changed there as
// well.
constexpr Entry lineMenu[] = {
    { 1, "Menu_Marker_CreateBlankMarker", 0 },
    { 2, "Menu_Marker_OpenMarkerList", 0 },
};

struct Table
{
    const Entry* entries;
    int count;
};

// 0 is the marker menu, 1 the loop marker menu, 2 the commands submenu and 3 the bare line's menu.
// Other kinds give an empty table, so loops over it do nothing.
Table tableOf (int kind) noexcept
{
    switch (kind)
    {
        case 0: return { markerMenu, (int) std::size (markerMenu) };
        case 1: return { loopMarkerMenu, (int) std::size (loopMarkerMenu) };
        case 2: return { commandsMenu, (int) std::size (commandsMenu) };
        case 3: return { lineMenu, (int) std::size (lineMenu) };
        default: return { nullptr, 0 };
    }
}

// Ctrl with any button counts as a popup click, like the right button.
bool isPopupClick (const juce::MouseEvent& e) noexcept
{
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}
} // namespace

// The ID is searched within one menu because IDs repeat between menus. The result points into a
// constant table and stays valid; null means the menu has no such entry.
const CPKPlayerDisplayMarkerLinePane::MenuEntry* CPKPlayerDisplayMarkerLinePane::findMarkerMenuEntry (int kind, int commandId) noexcept
{
    const auto t = tableOf (kind);
    for (int i = 0; i < t.count; ++i)
        if (t.entries[i].id == commandId)
            return &t.entries[i];
    return nullptr;
}

int CPKPlayerDisplayMarkerLinePane::getMarkerMenuEntryCount (int kind) noexcept
{
    return tableOf (kind).count;
}

// -1 for an unknown kind or an index outside the menu, which can't be mistaken for an entry since
// the IDs are positive.
int CPKPlayerDisplayMarkerLinePane::getMarkerMenuCommandId (int kind, int index) noexcept
{
    const auto t = tableOf (kind);
    return t.entries != nullptr && index >= 0 && index < t.count ? t.entries[index].id : -1;
}

// Only the marker and loop marker menus have conditions; other menus, and a pane without a player,
// report every command as enabled.
bool CPKPlayerDisplayMarkerLinePane::isMarkerCommandEnabled (int kind, int commandId, const MarkerInfo& m) const
{
    if (playerManager == nullptr || (kind != 0 && kind != 1))
        return true;
    // A default-constructed juce::Uuid is a random ID, not a null one, so the null tests below
    // rely on the player writing a null ID where there is no neighbour.
    juce::Uuid next, previous;
    playerManager->getNextMarkerId (next, m.record.id);
    playerManager->getPreviousMarkerId (previous, m.record.id);
    const bool hasNext = ! next.isNull(), hasPrevious = ! previous.isNull();
    // The two menus need separate cases because their numbers differ: moving to the next marker is
    // 5 here and 14 in the marker menu.
    if (kind == 1)
        switch (commandId)
        {
            case 1: case 5: return hasNext;
            case 2: case 6: return hasPrevious;
            default: return true;
        }
    switch (commandId)
    {
        case 1: case 3: case 14: return hasNext;
        case 2: case 4: case 15: return hasPrevious;
        // Clearing everything makes sense if at least one of the three is set: a guitar program, a
        // Sieve program or a command.
        case 11: return m.hasGuitarProgram || m.hasSieveProgram || m.record.sieveOnOff != 0;
        case 9: return m.hasGuitarProgram;
        case 10: return m.hasSieveProgram;
        case 12: return m.record.time != 0.0;
        default: return true;
    }
}

// Ticks the present command in the submenu: with sieveOnOff at 2, ID 102 matches because 102 - 100
// = 2.
bool CPKPlayerDisplayMarkerLinePane::isMarkerCommandTicked (int kind, int commandId, const MarkerInfo& m) noexcept
{
    return kind == 2 && commandId - 100 == m.record.sieveOnOff;
}

juce::String CPKPlayerDisplayMarkerLinePane::getMarkerCommandText (int kind, int index, int commandId) const
{
    const auto t = tableOf (kind);
    if (t.entries == nullptr || index < 0 || index >= t.count)
        return {};
    const auto& e = t.entries[index];
    juce::ignoreUnused (commandId);
    // The entry toggles the list, so only its wording depends on whether the list is shown; its ID
    // stays the same.
    if (juce::String (e.key) == "Menu_Marker_OpenMarkerList" && guiManager != nullptr && guiManager->isMarkerListShown())
        return text ("Menu_Marker_CloseMarkerList");
    return text (e.key);
}

// Fills the menu from its table and calls itself for the submenu. The recursion ends after one
// level, as no entry of menu 2 has the submenu flag.
void CPKPlayerDisplayMarkerLinePane::buildMarkerMenu (juce::PopupMenu& menu, int kind, const MarkerInfo& m)
{
    const auto t = tableOf (kind);
    for (int i = 0; i < t.count; ++i)
    {
        const auto& e = t.entries[i];
        if ((e.flags & submenu) != 0)
        {
            juce::PopupMenu sub;
            sub.setLookAndFeel (markerLookAndFeel.get());
            buildMarkerMenu (sub, 2, m);
            // The parent's own ID isn't passed on, so 8 doesn't come back as a result; the choice
            // arrives as 100, 101 or 102.
            menu.addSubMenu (getMarkerCommandText (kind, i, e.id), sub, true);
        }
        else
            menu.addItem (e.id, getMarkerCommandText (kind, i, e.id), isMarkerCommandEnabled (kind, e.id, m),
                          isMarkerCommandTicked (kind, e.id, m));
        if ((e.flags & separator) != 0)
            menu.addSeparator();
    }
}

// Opens the menu without blocking, so the action runs after this call has returned. The menu and
// action are also kept as members, which lets chooseFromLastMenu run the same action without a
// click. A menu without a target component opens at the mouse.
void CPKPlayerDisplayMarkerLinePane::showMenu (std::unique_ptr<juce::PopupMenu> menu, juce::Component* target,
                                               std::function<void (int)> action)
{
    lastMenu = std::move (menu);
    lastMenuAction = action;
    juce::Component::SafePointer<CPKPlayerDisplayMarkerLinePane> self (this);
    auto options = juce::PopupMenu::Options();
    if (target != nullptr)
        options = options.withTargetComponent (target);
    else
        options = options.withMousePosition();
    lastMenu->showMenuAsync (options, [self, action] (int result) {
        // The pane may be gone, and the song changed, by the time the menu closes.
        if (self != nullptr && result != 0)
            action (result);
    });
}

// Dismissing the open menu gives its callback 0, which showMenu ignores, so the action runs only
// through the call below.
void CPKPlayerDisplayMarkerLinePane::chooseFromLastMenu (int result)
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (lastMenuAction && result != 0)
        lastMenuAction (result);
}

// Runs for clicks of either kind on a marker: focus and selection follow each one, and the menu
// only a popup click.
void CPKPlayerDisplayMarkerLinePane::showMarkerMenu (const juce::MouseEvent& e)
{
    auto* c = findOwnComponent (e.eventComponent);
    if (c == nullptr || playerManager == nullptr)
        return;
    const auto info = lookupMarker (c->getMarkerId());
    if (! info)
        return;
    c->grabKeyboardFocus();
    playerManager->selectMarker (playerManager->indexOfMarker (info->record.id), false);
    if (! isPopupClick (e))
        return;
    const bool loop = info->isLoop();
    auto menu = std::make_unique<juce::PopupMenu>();
    menu->setLookAndFeel (markerLookAndFeel.get());
    buildMarkerMenu (*menu, loop ? 1 : 0, *info);
    // The callback keeps the ID instead of the record, which may be out of date by the time a
    // choice is made. It also keeps which menu was built, since the same result number means
    // different commands in the two.
    const auto id = info->record.id;
    juce::Component::SafePointer<CPKPlayerDisplayMarkerLinePane> self (this);
    showMenu (std::move (menu), c, [self, id, loop] (int result) {
        if (self == nullptr)
            return;
        if (loop)
            self->performLoopMarkerCommand (result, id);
        else
            self->performMarkerCommand (result, id);
    });
}

void CPKPlayerDisplayMarkerLinePane::showLineMenu (const juce::MouseEvent& e)
{
    if (! isPopupClick (e))
        return;
    auto menu = std::make_unique<juce::PopupMenu>();
    menu->setLookAndFeel (markerLookAndFeel.get());
    menu->addItem (1, text ("Menu_Marker_CreateBlankMarker"));
    menu->addSeparator();
    const bool listShown = guiManager != nullptr && guiManager->isMarkerListShown();
    menu->addItem (2, text (listShown ? "Menu_Marker_CloseMarkerList" : "Menu_Marker_OpenMarkerList"));
    // Taken at the click, so a blank marker lands where the menu was opened and not where the
    // mouse is when the entry is chosen.
    const int x = e.getEventRelativeTo (this).x;
    juce::Component::SafePointer<CPKPlayerDisplayMarkerLinePane> self (this);
    showMenu (std::move (menu), nullptr, [self, x] (int result) {
        if (self == nullptr)
            return;
        if (result == 1)
            self->createBlankMarkerAt (x);
        else if (result == 2 && self->guiManager != nullptr)
            self->guiManager->toggleMarkerListShown();
    });
}

// Both program IDs are null, which makes the marker blank; the bare line's menu and a double click
// share this path.
void CPKPlayerDisplayMarkerLinePane::createBlankMarkerAt (int x)
{
    if (playerManager != nullptr)
        playerManager->addMarker (xToTime (x), juce::Uuid::null(), juce::Uuid::null(), 0, 0, false, true);
}

// Selects a neighbour, with keyboard focus and the playback position as separate options. In the
// marker menu "go to" moves playback and "select" moves the focus, while the loop marker menu does
// both. A null neighbour, as at either end of the sequence, does nothing.
void CPKPlayerDisplayMarkerLinePane::goToMarker (const juce::Uuid& other, bool focus, bool locate)
{
    auto* p = playerManager;
    if (p == nullptr || other.isNull())
        return;
    if (focus)
        if (auto* c = findComponentById (other))
            c->grabKeyboardFocus();
    p->selectMarker (p->indexOfMarker (other), false);
    if (locate)
        if (const auto m = p->findMarker (other))
            p->setPosition (m->time);
}

// Gives the marker the same time as its neighbour. Without a neighbour, or without a component for
// it on this line, the time stays, but the marker is still focused and selected.
void CPKPlayerDisplayMarkerLinePane::moveMarkerOnto (const juce::Uuid& markerId, const juce::Uuid& other)
{
    auto* p = playerManager;
    if (p == nullptr)
        return;
    if (! other.isNull() && findComponentById (other) != nullptr)
        if (const auto m = p->findMarker (other))
            p->setMarkerTime (p->indexOfMarker (markerId), m->time);
    if (auto* c = findComponentById (markerId))
        c->grabKeyboardFocus();
    // Looked up again after the move instead of reusing an index from before it.
    p->selectMarker (p->indexOfMarker (markerId), false);
}

std::optional<CPKPlayerDisplayMarkerLinePane::CommandTarget> CPKPlayerDisplayMarkerLinePane::commandTarget (const juce::Uuid& markerId) const
{
    // Looked up now: the marker may have moved, changed or gone since the menu opened.
    if (playerManager == nullptr)
        return std::nullopt;
    auto info = lookupMarker (markerId);
    if (! info)
        return std::nullopt;
    // Info and index describe the marker before the command runs; a command that makes several
    // changes has to ask for the index again.
    CommandTarget t { *info, playerManager->indexOfMarker (markerId), {}, {} };
    playerManager->getNextMarkerId (t.next, markerId);
    playerManager->getPreviousMarkerId (t.previous, markerId);
    return t;
}

// Handles the marker menu and its commands submenu, whose numbers don't collide. The player needs
// no null check of its own here, because commandTarget returns nothing without one. IDs without a
// case do nothing.
void CPKPlayerDisplayMarkerLinePane::performMarkerCommand (int commandId, const juce::Uuid& markerId)
{
    auto* p = playerManager;
    const auto t = commandTarget (markerId);
    if (! t)
        return;
    const auto& [info, index, next, previous] = *t;
    const juce::Uuid none = juce::Uuid::null();
    switch (commandId)
    {
        case 1: goToMarker (next, false, true); break;
        case 2: goToMarker (previous, false, true); break;
        case 3: goToMarker (next, true, false); break;
        case 4: goToMarker (previous, true, false); break;
        case 6: p->removeMarker (index); break;
        case 7: p->duplicateMarker (index); break;
        case 9: p->setMarkerEffectProgram (index, none); break;
        case 10: p->setMarkerSieveProgram (index, none); break;
        // Three separate changes to the player, with the index looked up afresh before the second
        // and third because each change may alter the sequence.
        case 11:
            p->setMarkerEffectProgram (index, none);
            p->setMarkerSieveProgram (p->indexOfMarker (markerId), none);
            p->setMarkerSieveOnOff (p->indexOfMarker (markerId), 0);
            break;
        case 12: p->setMarkerTime (index, 0.0); break;
        case 13: p->setMarkerTime (index, p->getPosition()); break;
        case 14: moveMarkerOnto (markerId, next); break;
        case 15: moveMarkerOnto (markerId, previous); break;
        case 16: p->setPosition (info.record.time); break;
        // Playback starts 2.0 before the marker, so the switch is heard coming from what plays
        // before it.
        case 17: p->setPosition (info.record.time - 2.0); break;
        case 18: previewWithLoop (info); break;
        case 19:
            if (guiManager != nullptr)
                guiManager->toggleMarkerListShown();
            break;
        case 100: case 101: case 102: p->setMarkerSieveOnOff (index, commandId - 100); break;
        default: break;
    }
}

// Loops around the marker from 2.0 before it to 1.0 after it, kept within the song. At 10 the loop
// is 8 to 11; at 1.5 it is 0 to 2.5; in a song of length 200, a marker at 199.5 gives 197.5 to
// 200. This moves the song's own loop markers, and the loop stays there afterwards.
void CPKPlayerDisplayMarkerLinePane::previewWithLoop (const MarkerInfo& m)
{
    auto* p = playerManager;
    const double t = m.record.time, length = songLength;
    const double start = t - 2.0 < 0.0 ? 0.0 : std::min (t - 2.0, length);
    const double end = t + 1.0 < 0.0 ? 0.0 : std::min (t + 1.0, length);
    double loopStart = 0.0, loopEnd = length;
    p->getLoopMarkerTimes (loopStart, loopEnd);
    // Whichever end moves first must not run into the other: with the new start at or past the
    // current end, the end goes first.
    if (start >= loopEnd)
    {
        // With a loop of 0 to 5 and a new one of 8 to 11, the end goes to 11 before the start goes
        // to 8; the other order would put the start past the end at 5.
        p->setLoopEnd (end);
        p->setLoopStart (start);
    }
    else
    {
        // With a loop of 20 to 30 and a new one of 8 to 11, the start has to go first, because an
        // end at 11 would lie before the start at 20.
        p->setLoopStart (start);
        p->setLoopEnd (end);
    }
    p->setLoopEnabled (true);
    p->setRepeatMode (2);
    p->setPosition (t - 2.0);
}

// The counterpart of performMarkerCommand for loop markers, with its own numbering. It has no
// command to delete, duplicate or assign programs.
void CPKPlayerDisplayMarkerLinePane::performLoopMarkerCommand (int commandId, const juce::Uuid& markerId)
{
    auto* p = playerManager;
    const auto t = commandTarget (markerId);
    if (! t)
        return;
    const auto& [info, index, next, previous] = *t;
    switch (commandId)
    {
        case 1: goToMarker (next, true, true); break;
        case 2: goToMarker (previous, true, true); break;
        case 3: p->setMarkerTime (index, 0.0); break;
        case 4: p->setMarkerTime (index, p->getPosition()); break;
        case 5: moveMarkerOnto (markerId, next); break;
        case 6: moveMarkerOnto (markerId, previous); break;
        case 7:
        {
            const double length = p->getSongLength();
            // Widens the loop to the whole song. The start can go first without the comparison in
            // previewWithLoop, since 0 can't lie past the present end.
            p->setLoopStart (0.0);
            p->setLoopEnd (length);
            p->setLoopEnabled (true);
            p->setRepeatMode (2);
            break;
        }
        case 8: p->setPosition (info.record.time); break;
        case 9: p->setPosition (info.record.time - 2.0); break;
        case 10:
            if (guiManager != nullptr)
                guiManager->toggleMarkerListShown();
            break;
        default: break;
    }
}

// Clicks on the markers arrive here as well as those on the bare line, and the event's component
// tells them apart. On the bare line a plain click does nothing, because showLineMenu returns
// early.
void CPKPlayerDisplayMarkerLinePane::mouseDown (const juce::MouseEvent& e)
{
    if (findOwnComponent (e.eventComponent) == nullptr)
    {
        showLineMenu (e);
        return;
    }
    showMarkerMenu (e);
}

// On the bare line a double click creates a blank marker at the pointer; on a marker it selects it
// and moves playback there.
void CPKPlayerDisplayMarkerLinePane::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* c = findOwnComponent (e.eventComponent);
    if (c == nullptr)
    {
        createBlankMarkerAt (e.getEventRelativeTo (this).x);
        return;
    }
    if (playerManager == nullptr)
        return;
    playerManager->selectMarker (playerManager->indexOfMarker (c->getMarkerId()), false);
    // The small addition puts playback just past the marker instead of exactly on it: a marker at
    // 12.5 gives 12.5001. A marker at the very end of the song stays at the song's length.
    if (const auto m = playerManager->findMarker (c->getMarkerId()))
        playerManager->setPosition (std::clamp (m->time + 0.0001, 0.0, songLength));
}
