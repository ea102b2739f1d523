#pragma once

#include "common/engine/CPKEffectListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class CPKEffectManager;
class CPKLabel;
class CPKPickupTypeSelector;
class CPKSlider;
class CPKTextButton;

// The pickup simulator of the side column: on/off, type and tone. The engine keeps bypass, type
// and tone (kind 2); the pane reads them back whenever it lays out.
class CPKPickupSelectorPane : public juce::Component,
                              public CPKEffectListener,
                              public juce::Slider::Listener,
                              public juce::Button::Listener,
                              private juce::AsyncUpdater
{
public:
    CPKPickupSelectorPane();
    ~CPKPickupSelectorPane() override;

    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override {}
    void resized() override;

    // [any] The button's picture follows on the message thread.
    void pickupSelectorEnabled (CPKEffectManager*) override;
    void pickupSelectorBypassed (CPKEffectManager*) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // [message] The button, the slider, their tooltips and the type selector from the engine.
    void updateFromEngine();

    CPKTextButton& getOnOffButton() const { return *onOffButton; }
    CPKSlider& getToneSlider() const { return *toneSlider; }
    CPKPickupTypeSelector& getTypeSelector() const { return *typeSelector; }

private:
    void setupSkinAndHints();
    void handleAsyncUpdate() override;

    CPKEffectManager* effectManager;
    std::unique_ptr<CPKLabel> labelTone, labelType, labelPickupSelector;
    std::unique_ptr<CPKSlider> toneSlider;
    std::unique_ptr<CPKTextButton> onOffButton;
    std::unique_ptr<CPKPickupTypeSelector> typeSelector;
    juce::Image* backImage = nullptr;
    std::atomic<int> notifiedRow { -1 };
};
