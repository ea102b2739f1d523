#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// What every pane of the side column takes from the application's singletons, each of which may be
// missing in a test: localised texts, skin pictures, fonts, the keyboard-focus colour, the knob
// mode as a slider style.
namespace CPKSide
{
juce::String text (const char* key);
juce::Image* image (int group, const char* name);
juce::Font font (int kind);
juce::Colour focusColour();
juce::Slider::SliderStyle knobStyle();

// Requests for the next GUI tick, ORed as bits from any thread and taken whole by the tick, so
// that two different requests before one tick both run.
class DeferredRequests
{
public:
    void request (int bits) noexcept { pending.fetch_or (bits, std::memory_order_acq_rel); }
    int take() noexcept { return pending.exchange (0, std::memory_order_acq_rel); }
    int peek() const noexcept { return pending.load (std::memory_order_acquire); }

private:
    std::atomic<int> pending { 0 };
};
} // namespace CPKSide
