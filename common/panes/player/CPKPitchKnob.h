#pragma once

#include "common/panes/player/CPKTransportKnob.h"

// The transport strip's transposition knob, in cents (-500 to 500): while dragged, every whole
// semitone holds still over 60 units of the wider slider range (-770 to 770).
class CPKPitchKnob : public CPKTransportKnob
{
public:
    explicit CPKPitchKnob (const juce::String& componentName = {}, juce::Image* filmStrip = nullptr, int numFrames = 0);

    static double snapDrag (double r) noexcept;
    static double dragStart (double value) noexcept;

protected:
    double snapWhileDragging (double r) const override { return snapDrag (r); }
    double rawPositionOf (double value) const override { return dragStart (value); }
    double upStep (double v) const override { return v + 100.0 * getInterval(); }
    double rightStep (double v) const override { return v + getInterval(); }
};
