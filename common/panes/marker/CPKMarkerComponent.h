#pragma once

#include "common/widgets/CPKTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CPKMarkerComponent;

// The owner of the marker components: it decides which drags a marker takes and receives them.
class CPKMarkerComponentListener
{
public:
    virtual ~CPKMarkerComponentListener() = default;
    virtual bool isInterestedInMarkerDragSource (const juce::String& /*description*/, CPKMarkerComponent*, juce::Component* /*source*/)
    {
        return false;
    }
    virtual void markerItemDragMove (const juce::String&, CPKMarkerComponent*, juce::Component*, int /*x*/, int /*y*/) {}
    virtual void markerItemDragExit (const juce::String&, CPKMarkerComponent*, juce::Component*) {}
    virtual void markerItemDropped (const juce::String&, CPKMarkerComponent*, juce::Component*, int /*x*/, int /*y*/) {}
};

// One marker of the current song on the marker line: a picture button that drags itself (Alt held
// at the start makes the drag a copy) and takes library programs dropped on it, both through its
// owner. It knows only its marker's ID and whether that is a loop marker.
class CPKMarkerComponent : public CPKTextButton, public juce::DragAndDropTarget, public juce::DragAndDropContainer
{
public:
    CPKMarkerComponent();
    ~CPKMarkerComponent() override = default;

    // [message] Also reads from the player whether the marker is a loop marker.
    void setMarkerId (juce::Uuid id);
    juce::Uuid getMarkerId() const { return markerId; }
    bool isLoopMarker() const noexcept { return loopMarker; }
    bool isDragStarted() const noexcept { return dragStarted; }
    bool isCopyDrag() const noexcept { return copyDrag; }
    bool isDropHighlighted() const noexcept { return dropHighlight; }

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    CPKMarkerComponentListener* listener = nullptr;

private:
    juce::Uuid markerId { juce::Uuid::null() };
    bool dropHighlight = false;
    bool dragStarted = false;
    bool copyDrag = false;
    bool loopMarker = false;
};
