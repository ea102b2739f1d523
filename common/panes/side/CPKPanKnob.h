#pragma once

#include "common/widgets/CPKKnob.h"

// The mixer's guitar pan knob: values 0 to 127 with the centre 64 held over 40 units of a drag
// travel of -20 to 147, frames drawn from that fixed scale rather than from the slider's range.
class CPKPanKnob : public CPKKnob
{
public:
    CPKPanKnob (const juce::String& componentName = {}, juce::Image* filmStrip = nullptr, int numFrames = 0);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The film-strip frame of a pan value; a strip of one frame always shows that frame.
    static int panFrame (double value, int frames) noexcept;
    bool isJustPressed() const noexcept { return justPressed; }

protected:
    double snapAttempt (double attempted, juce::Slider::DragMode mode) override;
    // The centre 64 holds over 44 to 84: a drag from it starts in the middle, 64.
    double dragPositionOf (double value) const override { return value < 64.0 ? value - 20.0 : (value > 64.0 ? value + 20.0 : 64.0); }

private:
    bool justPressed = false;
};
