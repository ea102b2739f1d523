#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The brackets at the two ends of the time bar's loop band: an opening bracket at the loop's start,
// a closing one at its end. They show while the mouse is on them or presses them and offer the
// left-right cursor; the time line pane moves the loop's end when one is dragged.
class CPKPlayerDisplayLoopPoint : public juce::Button
{
public:
    static constexpr juce::uint32 bracketColour = 0xFF323232, haloColour = 0xFFE8E4D8;

    void mouseMove (const juce::MouseEvent&) override { setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); }
    void resized() override {}
    void paintButton (juce::Graphics& g, bool mouseOver, bool pressed) override;

protected:
    CPKPlayerDisplayLoopPoint (const juce::String& name, bool opening);

private:
    bool opening;
};

class CPKPlayerDisplayLoopInPoint : public CPKPlayerDisplayLoopPoint
{
public:
    CPKPlayerDisplayLoopInPoint() : CPKPlayerDisplayLoopPoint ("PlayerDisplayLoopInPoint", true) {}
};

class CPKPlayerDisplayLoopOutPoint : public CPKPlayerDisplayLoopPoint
{
public:
    CPKPlayerDisplayLoopOutPoint() : CPKPlayerDisplayLoopPoint ("PlayerDisplayLoopOutPoint", false) {}
};
