#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The 62 x 8 bar of the audio processing load beside the status strip's "CPU:" figure. The lit
// part grows in steps of 3 pixels.
class CPKCpuMeterComponent : public juce::Component
{
public:
    CPKCpuMeterComponent();

    // [message] A load from 0 to 1; repaints only when it differs from the last one.
    void setValue (double v);
    double getValue() const noexcept { return value; }

    // The lit width for a load: 0 for a value that is not a number, else the next multiple of 3
    // above the covered columns, never wider than the picture.
    static int litWidth (double value, int pictureWidth) noexcept;

    void paint (juce::Graphics& g) override;

private:
    juce::Image backImage, meterImage;
    double value = 0.0;
};
