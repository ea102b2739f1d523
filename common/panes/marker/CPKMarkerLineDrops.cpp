// The marker line as a drop target: programs from the library, and its own markers moved or copied.
#include "common/panes/marker/CPKMarkerDragText.h"
#include "common/panes/marker/CPKPlayerDisplayMarkerLinePane.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

using plektra::markerdrag::ProgramKind;

namespace
{
// In pixels: a program dragged at x = 40 is marked by a bar from 35 to 45, 14 high and 4 below the
// top.
constexpr int highlightHalfWidth = 5, highlightTop = 4, highlightHeight = 14;

// The distance from the pointer to the dragged marker's left edge, since a marker is treated as
// held by its middle; 0 without a component.
int halfWidth (const juce::Component* c) noexcept
{
    return c != nullptr ? c->getWidth() / 2 : 0;
}
} // namespace

// Kinds 5 to 8 concern one program of an existing marker and read "old  >  new", with "No Assign"
// for an empty slot; other kinds give the item's name and the time. The old name comes from the
// target, so a null target suits only the kinds that create a marker. An item that is neither a
// guitar nor a Sieve program gives an empty hint.
juce::String CPKPlayerDisplayMarkerLinePane::buildProgramDragHint (int kind, const juce::String& timeText, const juce::XmlElement& item,
                                                                   CPKMarkerComponent* target) const
{
    const auto itemName = item.getStringAttribute ("Name");
    juce::String guitar, sieve;
    if (target != nullptr)
        if (const auto info = lookupMarker (target->getMarkerId()))
        {
            guitar = info->hasGuitarProgram ? info->guitarName : juce::String ("No Assign ");
            sieve = info->hasSieveProgram ? info->sieveName : juce::String ("No Assign ");
        }
    const auto title = getHintTitle (kind) + "\n";
    switch (plektra::markerdrag::programKindOf (item.getStringAttribute ("Type")))
    {
        case ProgramKind::guitar:
            if (kind == 7 || kind == 5)
                return title + guitar + "  >  " + itemName + "\n";
            return title + text ("Hint_Marker_GuitarProgram") + itemName + "\n" + text ("Hint_Marker_Time") + timeText + "\n";
        case ProgramKind::sieve:
            if (kind == 8 || kind == 6)
                return title + sieve + "  >  " + itemName + "\n";
            return title + text ("Hint_Marker_SieveProgram") + itemName + "\n" + text ("Hint_Marker_Time") + timeText + "\n";
        case ProgramKind::none: break;
    }
    return {};
}

// The source component decides the path: one of the line's own markers is moved or copied and its
// drag text is ignored, while anything else must prove itself a library program through its text.
void CPKPlayerDisplayMarkerLinePane::itemDragMove (const SourceDetails& d)
{
    const int x = d.localPosition.x;
    if (auto* m = findOwnComponent (d.sourceComponent.get()))
        dragMarkerOverLine (m, x);
    else
        dragProgramOverLine (d.description.toString(), x);
}

// Only program drags over the bare line set the highlight, so a marker's exit has none to clear
// and hides just its own hint.
void CPKPlayerDisplayMarkerLinePane::itemDragExit (const SourceDetails& d)
{
    if (auto* m = findOwnComponent (d.sourceComponent.get()))
    {
        if (m->isTooltipEnabled())
            hideHint (m);
        clearDragState();
        return;
    }
    if (dropHighlightShown)
    {
        dropHighlightShown = false;
        repaint();
    }
    hideHint (nullptr);
    clearDragState();
}

void CPKPlayerDisplayMarkerLinePane::itemDropped (const SourceDetails& d)
{
    const int x = d.localPosition.x;
    if (auto* m = findOwnComponent (d.sourceComponent.get()))
        dropMarkerOnLine (m, x);
    else
        dropProgramOnLine (d.description.toString(), x);
    clearDragState();
}

// Shows what a drop here would do without changing the song. Kind 11 announces a new marker at the
// playback position, kind 3 one at the pointer, and the time in the hint follows the same choice.
void CPKPlayerDisplayMarkerLinePane::dragProgramOverLine (const juce::String& description, int x)
{
    auto root = plektra::markerdrag::parseLibraryItems (description);
    const auto* item = plektra::markerdrag::itemOf (root.get());
    if (item == nullptr || plektra::markerdrag::programKindOf (item->getStringAttribute ("Type")) == ProgramKind::none)
        return;
    const double t = xToTime (x);
    const bool snaps = isInSnapWindow (t);
    const int kind = snaps ? 11 : 3;
    const auto timeText = formatTimeText (snaps ? playbackPosition.load() : t, 2);
    const auto hint = buildProgramDragHint (kind, timeText, *item, nullptr);
    showHint (hint, x - getTooltipTextWidth (hint) / 2 - getWidth(), -85, nullptr);
    dropHighlightShown = true;
    // The intersection cuts the bar at the pane's edges: at x = 2 it covers 0 to 7 instead of -3
    // to 7.
    dropHighlightArea = juce::Rectangle<int> (x - highlightHalfWidth, highlightTop, 2 * highlightHalfWidth, highlightHeight)
                            .getIntersection (getLocalBounds());
    repaint();
}

// Works the time out again from x instead of relying on an earlier move. Inside the snap window
// the playback position replaces the pointer's time. The new marker gets the program in its own
// slot and a null ID in the other; an item of another type adds nothing, but the hint and
// highlight are still removed.
void CPKPlayerDisplayMarkerLinePane::dropProgramOnLine (const juce::String& description, int x)
{
    auto root = plektra::markerdrag::parseLibraryItems (description);
    const auto* item = plektra::markerdrag::itemOf (root.get());
    if (item == nullptr)
        return;
    const auto programId = plektra::markerdrag::itemId (*item);
    hideHint (nullptr);
    double t = xToTime (x);
    if (isInSnapWindow (t))
        t = playbackPosition.load();
    if (playerManager != nullptr)
        switch (plektra::markerdrag::programKindOf (item->getStringAttribute ("Type")))
        {
            case ProgramKind::guitar: playerManager->addMarker (t, programId, juce::Uuid::null(), 0, 0, false, true); break;
            case ProgramKind::sieve: playerManager->addMarker (t, juce::Uuid::null(), programId, 0, 0, false, true); break;
            case ProgramKind::none: break;
        }
    if (dropHighlightShown)
    {
        dropHighlightShown = false;
        repaint();
    }
    requestDeferredUpdate (0);
}

// Records the drag for updateMarkerHint, which reads draggedMarker, dragLeft, dragShift and
// dragTimeText to keep the hint right while the marker itself stays where it is.
void CPKPlayerDisplayMarkerLinePane::dragMarkerOverLine (CPKMarkerComponent* m, int x)
{
    draggedMarker = m;
    if (! lookupMarker (m->getMarkerId()))
        return;
    const bool loop = isLoopMarkerComponent (m);
    const int left = x - halfWidth (m);
    juce::String timeText;
    int kind;
    // Snapping is judged at the pointer, but an unsnapped marker takes the time of its left edge.
    // A marker 20 wide held at x = 100 has its left edge at 90, so the time shown is that of 90.
    if (isInSnapWindow (xToTime (x)))
    {
        timeText = formatTimeText (playbackPosition.load(), 2);
        // A loop marker has its own kinds, 17 snapped and 16 not, and no copy kind, because
        // dropMarkerOnLine moves it even when Alt was held.
        kind = loop ? 17 : (m->isCopyDrag() ? 10 : 9);
    }
    else
    {
        timeText = formatTimeText (std::clamp (xToTime (left), 0.0, songLength), 2);
        kind = loop ? 16 : (m->isCopyDrag() ? 2 : 1);
    }
    // dragShift is the distance from the marker's present place: with the left edge at 90 and the
    // component still at 60 it is 30.
    dragLeft = left;
    dragShift = left - m->getX();
    dragTimeText = timeText;
    const auto hint = buildMarkerHint (kind, timeText, m, nullptr);
    showHint (hint, x - m->getX() - getTooltipTextWidth (hint) / 2, 25, m);
}

void CPKPlayerDisplayMarkerLinePane::dropMarkerOnLine (CPKMarkerComponent* m, int x)
{
    if (playerManager != nullptr)
    {
        const bool loop = isLoopMarkerComponent (m);
        const double pointerTime = xToTime (x);
        // The left edge is kept on the line before it becomes a time: a marker 20 wide dropped at
        // x = 4 gives -6, which becomes 0.
        const double leftTime = xToTime (std::clamp (x - halfWidth (m), 0, lineWidth));
        double t = isInSnapWindow (pointerTime) ? playbackPosition.load() : leftTime;
        // Needed for the snapped case too, as the playback position hasn't been limited to the
        // song yet.
        t = std::clamp (t, 0.0, songLength);
        // A copy leaves the dragged marker alone and adds a new one; if the original has left the
        // sequence, nothing is added. Loop markers take the other branch and are moved.
        if (m->isCopyDrag() && ! loop)
        {
            if (const auto info = lookupMarker (m->getMarkerId()))
            {
                // Only programs the library holds are copied.
                const auto guitar = info->hasGuitarProgram ? info->record.effectId : juce::Uuid::null();
                const auto sieve = info->hasSieveProgram ? info->record.sieveId : juce::Uuid::null();
                playerManager->addMarker (t, guitar, sieve, 0, 0, false, true);
            }
        }
        else
            playerManager->setMarkerTime (playerManager->indexOfMarker (m->getMarkerId()), t);
    }
    // The drag shifted the tooltip, so it is centred again on the marker: a text 90 wide gets an
    // offset of -45.
    const int w = getTooltipTextWidth (m->getTooltip());
    m->setTooltipOffset (-(w / 2), 25);
    requestDeferredUpdate (0);
}

// Called by the marker under the pointer, with x measured inside that marker. A library program is
// announced as a change to the target; failing that, the source must be one of the line's own
// markers, which is then treated as a move.
void CPKPlayerDisplayMarkerLinePane::markerItemDragMove (const juce::String& description, CPKMarkerComponent* target,
                                                         juce::Component* source, int x, int y)
{
    juce::ignoreUnused (y);
    // From marker to pane coordinates: x = 6 inside a marker at 120 is 126 on the line.
    const int paneX = target->getX() + x;
    auto root = plektra::markerdrag::parseLibraryItems (description);
    if (const auto* item = plektra::markerdrag::itemOf (root.get()))
    {
        const auto type = plektra::markerdrag::programKindOf (item->getStringAttribute ("Type"));
        if (type == ProgramKind::none)
            return;
        const auto info = lookupMarker (target->getMarkerId());
        if (! info)
            return;
        const bool guitar = type == ProgramKind::guitar;
        // Later choices override earlier ones. For a guitar program the kind starts as 5 if the
        // slot is filled or 7 if it is empty, becomes 13 inside the snap window, and ends as 3
        // over a loop marker, where the drop creates a marker instead.
        int kind = guitar ? (info->hasGuitarProgram ? 5 : 7) : (info->hasSieveProgram ? 6 : 8);
        const double t = xToTime (paneX);
        const auto timeText = formatTimeText (std::clamp (t, 0.0, songLength), 2);
        if (isInSnapWindow (t))
            kind = guitar ? 13 : 14;
        if (info->isLoop())
            kind = 3;
        dragTimeText = timeText;
        const auto hint = buildProgramDragHint (kind, timeText, *item, target);
        showHint (hint, paneX - getTooltipTextWidth (hint) / 2 - getWidth(), -85, nullptr);
        return;
    }
    auto* m = findOwnComponent (source);
    if (m == nullptr)
        return;
    draggedMarker = m;
    if (! lookupMarker (m->getMarkerId()))
        return;
    const int left = paneX - halfWidth (target);
    const double leftTime = xToTime (left);
    const bool snaps = isInSnapWindow (leftTime);
    const auto timeText = formatTimeText (snaps ? playbackPosition.load() : std::clamp (leftTime, 0.0, songLength), 2);
    dragTimeText = timeText;
    // The same drag state that dragMarkerOverLine keeps, so updateMarkerHint works alike over the
    // bare line and over another marker.
    dragLeft = left;
    dragShift = left - m->getX();
    const auto hint = buildMarkerHint (snaps ? 9 : 1, timeText, m, target);
    showHint (hint, paneX - m->getX() - getTooltipTextWidth (hint) / 2, 25, m);
}

void CPKPlayerDisplayMarkerLinePane::markerItemDragExit (const juce::String&, CPKMarkerComponent*, juce::Component*)
{
    clearDragState();
    setTooltipEnabled (false);
}

// On an ordinary marker a program replaces the one in its own slot and leaves the other slot
// alone. A loop marker holds no program to replace, so a new marker is added at the pointer's
// time. A library item ends the call here whatever its type; only a text without one leads on to
// the marker move below.
void CPKPlayerDisplayMarkerLinePane::markerItemDropped (const juce::String& description, CPKMarkerComponent* target,
                                                        juce::Component* source, int x, int y)
{
    juce::ignoreUnused (y);
    const int paneX = target->getX() + x;
    auto root = plektra::markerdrag::parseLibraryItems (description);
    if (const auto* item = plektra::markerdrag::itemOf (root.get()))
    {
        const auto type = plektra::markerdrag::programKindOf (item->getStringAttribute ("Type"));
        const auto programId = plektra::markerdrag::itemId (*item);
        const double t = xToTime (paneX);
        if (playerManager != nullptr && type != ProgramKind::none)
        {
            const auto info = lookupMarker (target->getMarkerId());
            if (info && info->isLoop())
            {
                if (type == ProgramKind::guitar)
                    playerManager->addMarker (t, programId, juce::Uuid::null(), 0, 0, false, true);
                else
                    playerManager->addMarker (t, juce::Uuid::null(), programId, 0, 0, false, true);
            }
            else
            {
                // The player changes markers by index while components know only IDs, so the index
                // is looked up just before it is used.
                const int index = playerManager->indexOfMarker (target->getMarkerId());
                if (type == ProgramKind::guitar)
                    playerManager->setMarkerEffectProgram (index, programId);
                else
                    playerManager->setMarkerSieveProgram (index, programId);
            }
        }
        hideHint (nullptr);
        requestDeferredUpdate (0);
        clearDragState();
        return;
    }
    if (auto* m = findOwnComponent (source); m != nullptr && playerManager != nullptr)
    {
        // The pointer decides whether the time snaps; otherwise the dragged marker's left edge
        // counts, kept between 0 and the line's width.
        const double t = isInSnapWindow (xToTime (paneX)) ? playbackPosition.load()
                                                           : xToTime (std::clamp (paneX - halfWidth (m), 0, lineWidth));
        playerManager->setMarkerTime (playerManager->indexOfMarker (m->getMarkerId()), t);
    }
    requestDeferredUpdate (0);
    clearDragState();
}
