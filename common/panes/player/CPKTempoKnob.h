#pragma once

#include "common/panes/player/CPKTransportKnob.h"

// The transport strip's speed knob, in percent of the song's own tempo (50 to 150): while dragged,
// 100 percent holds still over 20 units of the wider slider range (40 to 160).
class CPKTempoKnob : public CPKTransportKnob
{
public:
    explicit CPKTempoKnob (const juce::String& componentName = {}, juce::Image* filmStrip = nullptr, int numFrames = 0);

    static double snapDrag (double r) noexcept;
    static double dragStart (double value) noexcept;

protected:
    double snapWhileDragging (double r) const override { return snapDrag (r); }
    double rawPositionOf (double value) const override { return dragStart (value); }
    // The slider is continuous (interval 0): steps of one percent and a tenth of one.
    double upStep (double v) const override { return v + keyPageStep * 0.1; }
    double rightStep (double v) const override { return v + 0.1; }
};
