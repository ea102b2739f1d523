#pragma once

#include "common/widgets/CPKSliderRelay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <vector>

class CPKSievePanKnob;

class CPKSievePanKnobListener
{
public:
    virtual ~CPKSievePanKnobListener() = default;
    virtual void sliderValueChanged (CPKSievePanKnob*) = 0;
    virtual void sliderDragStarted (CPKSievePanKnob*) {}
    virtual void sliderDragEnded (CPKSievePanKnob*) {}
};

// The rotary pan-position control of the Sieve easy edit pane: in the Rotary style a press or drag
// picks the pan position (0 "Left 4" ... 8 "Right 4", 9 "Left & Right") from the sector of the
// circle the pointer lies in, seen from the knob's centre. It draws nothing itself (the encoder
// knob above it paints a film strip) and reports to its own listeners.
class CPKSievePanKnob : public juce::Slider
{
public:
    explicit CPKSievePanKnob (const juce::String& componentName = {});
    ~CPKSievePanKnob() override;

    // The pan position for a raw pointer angle (atan2 (dx, -dy): 0 above, clockwise positive), or
    // -1 where no sector holds (exactly on a border, or |angle| >= 3.14, i.e. straight below,
    // which a drag step takes for the bottom position of the sectors either side).
    static int sectorValueForAngle (double rawAngle) noexcept;
    // The fixed angle remembered after a sector step.
    static constexpr double sectorLastAngle = 8.79;

    void addListener (CPKSievePanKnobListener* l);
    void removeListener (CPKSievePanKnobListener* l);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override {}
    void lookAndFeelChanged() override {}

    // Called once before the listeners hear of a drag start or end.
    void startedDragging() override {}
    void stoppedDragging() override {}

    double getLastAngle() const noexcept { return lastAngle; }

protected:
    // For a subclass that tells the listeners of a change itself, from valueChanged (see
    // CPKSliderRelay).
    void tellValueListenersNow() { relay.tellValueListenersNow(); }

private:
    friend class CPKSliderRelay<CPKSievePanKnob>;
    // One rotary step at a pointer position in the knob's coordinates.
    void sectorStep (juce::Point<int> position, bool draggedSincePress);
    // JUCE's own rotary mapping, for a pointer in no sector.
    double rotaryValue (double rawAngle, bool draggedSincePress);
    bool usesSectors() const;
    void sendDragStart();
    void sendDragEnd();

    // Listeners hear of changes from the last to the first; one may remove itself meanwhile.
    template <typename Fn>
    void tellListeners (Fn&& fn)
    {
        std::vector<CPKSievePanKnobListener*> order (panListeners.rbegin(), panListeners.rend());
        for (auto* l : order)
            if (panListeners.count (l) != 0)
                fn (*l);
    }

    std::set<CPKSievePanKnobListener*> panListeners;
    CPKSliderRelay<CPKSievePanKnob> relay { *this };
    double valueWhenLastDragged = 0.0;
    double lastAngle = 0.0;
    bool sectorDragging = false;
    juce::Time lastWheelTime;
};
