// The marker line's hints and keys.
#include "common/panes/marker/CPKPlayerDisplayMarkerLinePane.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

namespace
{
// Indexed by hint kind, so an entry's place is its meaning: inserting one shifts the kinds used by
// the drag, drop and key code. Kinds 9 to 14 are the snapped forms, 15 is a loop marker at rest,
// and 16 and 17 are a loop marker dragged outside and inside the snap window, with the same title
// as kind 1.
constexpr const char* hintTitleKeys[18] = {
    "Hint_Marker_MarkerInformation",
    "Hint_Marker_DragMove_MoveMarker",
    "Hint_Marker_DragMove_CopyMarker",
    "Hint_Marker_DragMove_CreateMarker",
    "Hint_Marker_DragMove_OverwriteMarker",
    "Hint_Marker_DragMove_OverwriteGuitarProgramOfMarker",
    "Hint_Marker_DragMove_OverwriteSieveProgramOfMarker",
    "Hint_Marker_DragMove_SetGuitarProgramToMarker",
    "Hint_Marker_DragMove_SetSieveProgramToMarker",
    "Hint_Marker_DragMove_Snap_MoveMarkerAtPlaybackPosition",
    "Hint_Marker_DragMove_Snap_CopyMarkerAtPlaybackPosition",
    "Hint_Marker_DragMove_Snap_CreateMarkerAtPlaybackPosition",
    "Hint_Marker_DragMove_Snap_OverwriteMarkerOfPlaybackPosition",
    "Hint_Marker_DragMove_Snap_OverwriteGuitarProgramOfPlaybackPosition",
    "Hint_Marker_DragMove_Snap_OverwriteSieveProgramOfPlaybackPosition",
    "Hint_Marker_ShowLoopInformation",
    "Hint_Marker_DragMove_MoveMarker",
    "Hint_Marker_DragMove_MoveMarker",
};
} // namespace

// The bound 18 must match the table's size; a kind outside it gives an empty title.
juce::String CPKPlayerDisplayMarkerLinePane::getHintTitle (int kind) const
{
    return kind >= 0 && kind < 18 ? text (hintTitleKeys[kind]) : juce::String();
}

// Turns components into marker records and leaves the wording to composeMarkerHint. A target that
// isn't on this line, or whose marker has gone, gives an empty hint.
juce::String CPKPlayerDisplayMarkerLinePane::buildMarkerHint (int kind, const juce::String& timeText, CPKMarkerComponent* target,
                                                              CPKMarkerComponent* source) const
{
    std::optional<MarkerInfo> sourceInfo;
    if (source != nullptr)
    {
        // A source marker that has left the sequence counts as one without programs.
        sourceInfo = lookupMarker (source->getMarkerId());
        if (! sourceInfo)
            sourceInfo = MarkerInfo {};
    }
    if (target == nullptr || findOwnComponent (target) == nullptr)
        return {};
    const auto info = lookupMarker (target->getMarkerId());
    if (! info)
        return {};
    return composeMarkerHint (kind, timeText, *info, sourceInfo ? &*sourceInfo : nullptr);
}

// Works from records alone, so a caller that has already looked a marker up needn't do it again.
// An empty timeText means the marker's stored time. Loop markers return early with their label and
// time, so for them the kind changes only the title; the source is used by kind 4 alone.
juce::String CPKPlayerDisplayMarkerLinePane::composeMarkerHint (int kind, const juce::String& timeText, const MarkerInfo& info,
                                                                const MarkerInfo* source) const
{
    juce::String sourceGuitar, sourceSieve;
    if (source != nullptr)
    {
        sourceGuitar = source->hasGuitarProgram ? source->guitarName : juce::String ("No Assign ");
        sourceSieve = source->hasSieveProgram ? source->sieveName : juce::String ("No Assign ");
    }
    const auto time = timeText.isNotEmpty() ? timeText : formatTimeText (info.record.time, 2);
    const auto guitar = info.hasGuitarProgram ? info.guitarName : juce::String (" No Assign ");
    const auto sieve = info.hasSieveProgram ? info.sieveName : juce::String (" No Assign ");
    // 1 reads "Sieve ON", 2 reads "Sieve OFF" and any other value " - ", the same numbers that the
    // command menu stores.
    const auto command = info.record.sieveOnOff == 1 ? juce::String ("Sieve ON")
                                                     : (info.record.sieveOnOff == 2 ? juce::String ("Sieve OFF") : juce::String (" - "));
    const auto title = getHintTitle (kind);
    const auto timeLabel = text ("Hint_Marker_Time"), guitarLabel = text ("Hint_Marker_GuitarProgram"),
               sieveLabel = text ("Hint_Marker_SieveProgram");
    if (info.isLoopStart())
        return title + "\n" + "LOOP IN A" + "\n" + timeLabel + time;
    if (info.isLoopEnd())
        return title + "\n" + "LOOP OUT B" + "\n" + timeLabel + time;
    if (kind == 4)
        return title + "\n" + guitarLabel + sourceGuitar + "  >  " + guitar + "\n" + sieveLabel + sourceSieve + "  >  " + sieve + "\n";
    return title + "\n" + guitarLabel + guitar + "\n" + sieveLabel + sieve + "\n" + text ("Hint_Marker_Command") + command + "\n"
         + timeLabel + time + "\n";
}

void CPKPlayerDisplayMarkerLinePane::updateMarkerHint (CPKMarkerComponent* c)
{
    if (c != nullptr)
        updateMarkerHint (c, lookupMarker (c->getMarkerId()));
}

// Rebuilds the tooltip of one marker at rest or under the pointer. A missing record clears the
// text, while a component that isn't on this line is left alone.
void CPKPlayerDisplayMarkerLinePane::updateMarkerHint (CPKMarkerComponent* c, const std::optional<MarkerInfo>& info)
{
    if (c == nullptr || findOwnComponent (c) == nullptr)
        return;
    const bool dragged = c == draggedMarker;
    juce::String timeText;
    // A dragged marker's stored time doesn't change until the drop, so its hint takes the time
    // from the drag instead.
    if (dragged)
        timeText = dragSnapsToPlayback ? formatTimeText (playbackPosition.load(), 2) : dragTimeText;
    int kind = 0;
    if (info)
    {
        // A dragLeft of -1 means that no drag position has been recorded, so the plain move title
        // (1) is used without a snap test.
        if (dragged)
            kind = dragLeft == -1 ? 1 : (isInSnapWindow (xToTime (dragLeft)) ? 9 : 1);
        else
            kind = info->isLoop() ? 15 : 0;
    }
    const auto hint = info ? composeMarkerHint (kind, timeText, *info, nullptr) : juce::String();
    // Measuring a hint lays its text out: done only when the text changes.
    auto& cached = hintWidths[c];
    // Both texts are compared because moveMarkerBy sets the tooltip without touching the cache,
    // which would leave the stored width belonging to another text.
    if (c->getTooltip() != hint || cached.first != hint)
    {
        c->setTooltip (hint);
        cached = { hint, getTooltipTextWidth (hint) };
    }
    // Centres the tooltip under the marker, or under the place it is dragged to: a width of 120
    // gives -60, and a dragShift of 30 makes that -30.
    int dx = -(cached.second / 2);
    if (dragged && dragLeft != -1)
        dx += dragShift;
    c->setTooltipOffset (dx, 25);
}

bool CPKPlayerDisplayMarkerLinePane::keyStateChanged (bool, juce::Component* origin)
{
    return findOwnComponent (origin) != nullptr;
}

// Returning true keeps the key from going further. Delete on a loop marker is consumed but removes
// nothing, since loop markers are moved or reset instead. Arrow keys held with Shift or Ctrl are
// handed on.
bool CPKPlayerDisplayMarkerLinePane::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    auto* m = findOwnComponent (origin);
    if (m == nullptr)
        return false;
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (playerManager == nullptr)
            return true;
        if (playerManager->isLoopMarker (playerManager->indexOfMarker (m->getMarkerId())))
            return true;
        // The hint goes first, while its component still stands for an existing marker.
        hideHint (m);
        playerManager->removeMarker (playerManager->indexOfMarker (m->getMarkerId()));
        return true;
    }
    // Up and down move by 1.0, right and left by 0.01, in the unit of the marker times.
    double step = 0.0;
    if (code == juce::KeyPress::upKey)
        step = 1.0;
    else if (code == juce::KeyPress::downKey)
        step = -1.0;
    else if (code == juce::KeyPress::rightKey)
        step = 0.01;
    else if (code == juce::KeyPress::leftKey)
        step = -0.01;
    else
        return false;
    if (mods.isShiftDown() || mods.isCtrlDown())
        return false;
    moveMarkerBy (m, step);
    return true;
}

// Steps from the time the player holds, not from the component's pixels, so small steps add up
// exactly as stored. The result stays within the song: 0.005 moved by -0.01 gives 0.
void CPKPlayerDisplayMarkerLinePane::moveMarkerBy (CPKMarkerComponent* m, double step)
{
    if (playerManager == nullptr)
        return;
    const auto record = playerManager->findMarker (m->getMarkerId());
    if (! record)
        return;
    const double t = std::clamp (record->time + step, 0.0, songLength);
    playerManager->setMarkerTime (playerManager->indexOfMarker (m->getMarkerId()), t);
    const bool loop = isLoopMarkerComponent (m);
    m->setTooltip (buildMarkerHint (loop ? 15 : 0, formatTimeText (t, 2), m, nullptr));
    // The marker is laid out at its new time before the tooltip opens, so the tooltip appears at
    // the new place.
    layoutMarkers();
    m->showTooltipNow (100);
}
