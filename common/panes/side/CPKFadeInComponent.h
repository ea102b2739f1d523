#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An overlay that reveals a hidden component: a snapshot of it, laid over its parent at an offset
// and a start scale, moves into place, grows to full size and fades in over the given duration;
// then the component is brought to the front and shown, and the overlay deletes itself. The
// creator starts the timer.
class CPKFadeInComponent : public juce::Component, public juce::Timer
{
public:
    // A duration below 1 ms counts as 1 ms. Without a parent of the target the overlay stays
    // detached and reveals the target at its first tick.
    CPKFadeInComponent (juce::Component* target, int durationMs, int dx, int dy, float startScale);
    ~CPKFadeInComponent() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // One tick with the elapsed time given (the timer passes the measured one). False once the
    // overlay has deleted itself.
    bool advance (juce::uint32 nowMs);

    float getProgress() const noexcept { return progress; }
    float getScale() const noexcept { return scale; }

private:
    juce::Component::SafePointer<juce::Component> target;
    juce::Image snapshot;
    juce::uint32 lastTick = 0;
    float progress = 0.0f;
    float progressPerMs = 1.0f;
    float centreX = 0.0f, xPerMs = 0.0f;
    float centreY = 0.0f, yPerMs = 0.0f;
    float scale = 1.0f, scalePerMs = 0.0f;
};
