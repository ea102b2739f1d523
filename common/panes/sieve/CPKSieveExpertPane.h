/*
 * Declares a pane that turns engine callbacks into messages to itself, with one id for a full
 * refresh and four for narrower ones. It owns its graph, labels, buttons and sliders, and the
 * plain pointers it hands out last no longer than the pane.
 */
#pragma once

#include "common/panes/sieve/CPKSieveEditBasePane.h"

#include <memory>

class CPKComplexSlider;
class CPKLabel;
class CPKSieveGraph;

// The expert page of the Sieve edit window: the area type, the frequency band, direction, width and
// gain sliders, the algorithm and the graph, each writing straight into the Sieve unit and shown
// from it whenever the engine reports a change.
class CPKSieveExpertPane : public CPKSieveEditBasePane, public juce::Slider::Listener
{
public:
    // The ids share one switch in handleMessage with saveStateMessage, so each must differ from
    // the others and from that one; a duplicate case would not compile.
    static constexpr int refreshAllMessage = 0x2B78F9A5;
    static constexpr int modeChangedMessage = 0x2B78F9A6;
    static constexpr int directionChangedMessage = 0x2B78F9A7;
    static constexpr int widthChangedMessage = 0x2B78F9A8;
    static constexpr int gainChangedMessage = 0x2B78F9A9;

    CPKSieveExpertPane();
    // Defined in the .cpp because some unique_ptr members hold types only forward-declared here,
    // and deleting those needs the complete types.
    ~CPKSieveExpertPane() override;

    void updateControls() override;
    void reduceButtonClicked (juce::Button*) override;
    void extractButtonClicked (juce::Button*) override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    // The empty body ends double clicks here, so the base class does not get them.
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void handleMessage (const juce::Message&) override;
    void sieveProgramChanged (CPKEffectManager*) override;
    void sieveEnabled (CPKEffectManager*) override;
    void sieveBypassed (CPKEffectManager*) override;
    void parameterChanged (CPKEffectManager*, int kind, int paramIndex, int module, double value, double normalised) override;

    CPKSieveGraph* getGraph() const noexcept { return graph.get(); }
    // Takes 3 to 7 and gives null for any other index.
    CPKComplexSlider* getSlider (int parameterIndex) const;
    CPKTextButton* getAreaButton (int areaCode) const;
    CPKTextButton* getNormalButton() const noexcept { return normalButton.get(); }
    CPKTextButton* getSoftButton() const noexcept { return softButton.get(); }
    CPKLabel* getLoLabel() const noexcept { return loLabel.get(); }
    CPKLabel* getAreaLabel() const noexcept { return areaLabel.get(); }

private:
    void setModeHints();
    void refreshSlider (CPKComplexSlider& slider, int parameterIndex);
    int areaCodeOf (const juce::Button* b) const;

    // Stays invalid when there is no resource to load from, and paint then skips it.
    juce::Image background;
    std::unique_ptr<CPKSieveGraph> graph;
    std::unique_ptr<CPKLabel> loLabel, hiLabel, areaLabel, gainLabel, widthLabel, directionLabel;
    std::unique_ptr<CPKTextButton> dipButton, beamButton, elasticDipButton, elasticBeamButton, lShelfButton, rShelfButton;
    std::unique_ptr<CPKTextButton> normalButton, softButton;
    std::unique_ptr<CPKComplexSlider> bandMinSlider, bandMaxSlider, directionSlider, widthSlider, gainSlider;
};
