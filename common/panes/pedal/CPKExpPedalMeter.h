#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A column of up to 45 bars showing where the expression pedal's target stands in the pedal's
// range (0...127). It keeps no link to the engine or the device: it draws the last position given.
class CPKExpPedalMeter : public juce::Component
{
public:
    static constexpr int maxBars = 45;
    static constexpr int meterWidth = 7, meterHeight = 94;

    CPKExpPedalMeter();

    // trunc (position / 127 * 45) after clamping the position to 0...127.
    static int barCountFor (int position) noexcept;

    // [message] Repaints even when the count did not change.
    void setPosition (int position);
    int getBarCount() const noexcept { return barCount; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    juce::Image bar, background;
    int barCount = 0;
};
