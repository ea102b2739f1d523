#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a slider whose listeners join through it (its own addListener hides juce::Slider's, which
// is not virtual) hears from the toolkit and passes on. The slider tells its listeners through
// its `tellListeners (fn)`, fn taking one listener by reference. Drag starts and ends pass as they
// come; value changes pass until the slider tells its listeners of them itself
// (tellValueListenersNow): from then on the notifications the toolkit sends of its own, at once
// or queued for the message loop, reach nobody, since the slider has told them already.
template <typename Slider>
class CPKSliderRelay : private juce::Slider::Listener
{
public:
    explicit CPKSliderRelay (Slider& s) : slider (s) { base().addListener (this); }
    ~CPKSliderRelay() override { base().removeListener (this); }

    void tellValueListenersNow()
    {
        sliderTellsChanges = true;
        slider.tellListeners ([this] (auto& l) { l.sliderValueChanged (&slider); });
    }
    // Also for a drag the slider runs itself, past the toolkit's.
    void tellDragStarted()
    {
        slider.tellListeners ([this] (auto& l) { l.sliderDragStarted (&slider); });
    }
    void tellDragEnded()
    {
        slider.tellListeners ([this] (auto& l) { l.sliderDragEnded (&slider); });
    }

private:
    juce::Slider& base() { return static_cast<juce::Slider&> (slider); }

    void sliderValueChanged (juce::Slider*) override
    {
        if (! sliderTellsChanges)
            slider.tellListeners ([this] (auto& l) { l.sliderValueChanged (&slider); });
    }
    void sliderDragStarted (juce::Slider*) override { tellDragStarted(); }
    void sliderDragEnded (juce::Slider*) override { tellDragEnded(); }

    Slider& slider;
    bool sliderTellsChanges = false;
};
