#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Brackets for the two ends of a loop: an opening one for its start, a closing one for its end.
// They draw only while the mouse is on them or presses them and offer the left-right cursor. The
// time bar does not carry them: a bracket over the loop band's end would take the click that seeks
// there.
class CPKPlayerDisplayLoopPoint : public juce::Button
{
public:
    static constexpr juce::uint32 bracketColour = 0xFF323232;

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
