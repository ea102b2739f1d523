#pragma once

#include "common/panes/sieve/CPKSieveEditBasePane.h"
#include "common/widgets/CPKSievePanKnob.h"

#include <memory>
#include <vector>

class CPKEncoderKnob;
class CPKSieveEasyEditPresetManager;

// The easy page of the Sieve edit window: nine instrument-part buttons and a pan knob that apply the
// easy presets; with no preset lit the knob edits the area's direction directly.
class CPKSieveEasyPane : public CPKSieveEditBasePane, public CPKSievePanKnobListener
{
public:
    static constexpr int numParts = 9;
    static constexpr int clearPartsMessage = 0x4560660;

    CPKSieveEasyPane();
    ~CPKSieveEasyPane() override;

    // The knob position a program that is no preset shows: area type t, direction d and width of its
    // curve, direction range.
    static float knobPositionFor (int areaType, float direction, float width, float directionMin, float directionMax);
    static juce::String partName (int part);
    static juce::String panText (int position);
    // Where a source panned to a pan position 0..8 sits on the unit's position scale: the positions
    // divide the pan from hard left to hard right evenly, and a constant-power pan p measures
    // -(1 - cos(p pi / 2)) on the left, +(1 - cos(p pi / 2)) on the right.
    static double panPositionOnScale (int position);
    // The direction a shelf (area type 2 left, 3 right) of the given width takes for a pan position
    // 0..8: its edge far enough past the position that a source there is cut by more than 50 dB.
    static double shelfDirection (int position, int areaType, double width);

    void updateControls() override;
    void reduceButtonClicked (juce::Button*) override;
    void extractButtonClicked (juce::Button*) override;
    void refreshButtons();
    void refreshKnob();

    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (CPKSievePanKnob*) override;
    void handleMessage (const juce::Message&) override;
    void knobModeChanged (CPKGuiManager*) override;
    void parameterChanged (CPKEffectManager*, int kind, int paramIndex, int module, double value, double normalised) override;
    void sieveProgramChanged (CPKEffectManager*) override;

    CPKEncoderKnob* getKnob() const noexcept { return knob.get(); }
    CPKTextButton* getPartButton (int part) const { return partButtons[(size_t) part].get(); }

private:
    void partsFromPresets (int& part, int& pan) const;

    std::unique_ptr<CPKEncoderKnob> knob;
    juce::Image knobStrip;
    juce::Image background;
    std::vector<std::unique_ptr<CPKTextButton>> partButtons;
    std::vector<juce::Image> partStrips;
    CPKSieveEasyEditPresetManager* presets = nullptr;
};
