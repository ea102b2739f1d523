/*
 * Starts drag-and-drop for a marker and passes drags that hover over it or land on it to the
 * listener, which decides what they do. The flags set at the start of a drag outlast mouseUp and
 * are cleared when the mouse leaves, so the owner can still ask isCopyDrag while it handles the
 * drop. Only the drop highlight is decided here, from the dragged text itself.
 */
#include "common/panes/marker/CPKMarkerComponent.h"

#include "common/panes/marker/CPKMarkerDragText.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKWidgetClock.h"

namespace
{
// Drawn over the marker that has the keyboard focus.
const juce::Colour focusFill { 0x6FC59B0Au };
} // namespace

CPKMarkerComponent::CPKMarkerComponent() : CPKTextButton ({}, {})
{
    setWantsKeyboardFocus (true);
}

// The loop state is read once, here: a later change of the marker's flags shows only after another
// call. Without a player, or with an ID the player doesn't find, the marker counts as an ordinary
// one.
void CPKMarkerComponent::setMarkerId (juce::Uuid id)
{
    markerId = id;
    loopMarker = false;
    if (auto* player = CPKAudioPlayerManager::instance())
        if (const auto m = player->findMarker (id))
            loopMarker = (m->flags & (CPKSeqPlayer::loopStartFlag | CPKSeqPlayer::loopEndFlag)) != 0;
}

void CPKMarkerComponent::mouseDrag (const juce::MouseEvent& e)
{
    CPKTextButton::mouseDrag (e);
    if (dragStarted || e.mods.isRightButtonDown())
        return;
    // mouseDrag comes many times in one gesture, so this flag lets only the first call start a
    // drag. Alt is read at that moment alone: pressing it later doesn't turn a move into a copy.
    dragStarted = true;
    copyDrag = e.mods.isAltDown();
    startDragging (getName(), this, juce::ScaledImage(), true);
}

void CPKMarkerComponent::mouseExit (const juce::MouseEvent& e)
{
    CPKTextButton::mouseExit (e);
    dragStarted = false;
    copyDrag = false;
}

void CPKMarkerComponent::mouseUp (const juce::MouseEvent& e)
{
    CPKTextButton::mouseUp (e);
}

void CPKMarkerComponent::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    CPKTextButton::paintButton (g, isMouseOver, isButtonDown);
    if (hasKeyboardFocus (true))
    {
        g.setColour (focusFill);
        g.fillRect (getLocalBounds());
        g.setOpacity (1.0f);
    }
    if (dropHighlight)
    {
        g.setColour (CPKWidgetClock::get().dragHoverColour);
        g.fillRect (getLocalBounds());
    }
}

bool CPKMarkerComponent::isInterestedInDragSource (const SourceDetails& d)
{
    return listener != nullptr && listener->isInterestedInMarkerDragSource (d.description.toString(), this, d.sourceComponent.get());
}

void CPKMarkerComponent::itemDragEnter (const SourceDetails& d)
{
    auto root = plektra::markerdrag::parseLibraryItems (d.description.toString());
    const auto* item = plektra::markerdrag::itemOf (root.get());
    if (item == nullptr)
        return;
    const auto type = item->getStringAttribute ("Type");
    // A loop marker isn't highlighted, because a program dropped on it creates a new marker
    // instead of changing this one.
    if (! loopMarker && (type == "Effect" || type == "Sieve"))
    {
        dropHighlight = true;
        repaint();
    }
}

void CPKMarkerComponent::itemDragMove (const SourceDetails& d)
{
    if (listener != nullptr)
        listener->markerItemDragMove (d.description.toString(), this, d.sourceComponent.get(), d.localPosition.x, d.localPosition.y);
}

void CPKMarkerComponent::itemDragExit (const SourceDetails& d)
{
    if (listener != nullptr)
        listener->markerItemDragExit (d.description.toString(), this, d.sourceComponent.get());
    dropHighlight = false;
    repaint();
}

void CPKMarkerComponent::itemDropped (const SourceDetails& d)
{
    if (listener != nullptr)
        listener->markerItemDropped (d.description.toString(), this, d.sourceComponent.get(), d.localPosition.x, d.localPosition.y);
    dropHighlight = false;
    repaint();
}
