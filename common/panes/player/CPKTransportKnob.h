#pragma once

#include "common/widgets/CPKKnob.h"

// The common part of the transport strip's tempo and pitch knobs: limits of their own inside a
// wider slider range (the room their sticky zones take while dragged), a film strip drawn against
// those limits, and arrow-key steps that land through the snapping rule.
class CPKTransportKnob : public CPKKnob
{
public:
    CPKTransportKnob (const juce::String& componentName, juce::Image* filmStrip, int numFrames, double lower, double upper);

    double getLowerLimit() const noexcept { return lowerLimit; }
    double getUpperLimit() const noexcept { return upperLimit; }

    // [message] The film-strip frame shown for a value; a value beyond the limits shows an end frame.
    int frameForValue (double value) const noexcept;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

protected:
    // What a drag or a step at `attempted` lands on; a value set by the owner is never snapped.
    double snapAttempt (double attempted, juce::Slider::DragMode mode) override;
    double dragPositionOf (double value) const override { return rawPositionOf (value); }
    // The value a drag at raw position r shows (the sticky zones), and the raw position a drag
    // from `value` starts at: one that the zones map onto the value, the middle of the zone for
    // the value a zone holds.
    virtual double snapWhileDragging (double r) const = 0;
    virtual double rawPositionOf (double value) const = 0;
    // Where the up and right arrows take v; down and left go the same distance the other way.
    virtual double upStep (double v) const = 0;
    virtual double rightStep (double v) const = 0;

private:
    const double lowerLimit, upperLimit;
};
