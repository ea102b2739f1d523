#pragma once

#include "common/engine/CPKEffectListener.h"

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKFXRoutingPane;

// The developer window's tuning panel for the effect header's routing view: the timing of its
// animated moves, the drag fade-out time and the margins of its routing area, written straight into
// the routing view of the main window. Four choice boxes have no effect.
class CPKDebugRoutingPane : public juce::Component,
                            public CPKEffectListener,
                            public juce::ComboBox::Listener,
                            public juce::Slider::Listener
{
public:
    static constexpr int routingScale = 816; // the routing-width slider's pixels

    // Finds the main window's routing view through the GUI manager; without one every control only
    // changes itself and the sliders are disabled.
    CPKDebugRoutingPane();
    ~CPKDebugRoutingPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox*) override {}

    // Copies the routing view's current values into the controls, sending nothing back.
    void refreshFromRoutingPane();
    CPKFXRoutingPane* getRoutingPane() const noexcept;

    // The 19 children in member order (1 to 19 is 0 to 18 here).
    juce::Component* getChild (int index) const noexcept;
    juce::Slider* getStartSpeedSlider() const noexcept { return startSpeedSlider.get(); }
    juce::Slider* getEndSpeedSlider() const noexcept { return endSpeedSlider.get(); }
    juce::Slider* getMovingSlider() const noexcept { return movingSlider.get(); }
    juce::Slider* getFadeOutSlider() const noexcept { return fadeOutSlider.get(); }
    juce::Slider* getWidthSlider() const noexcept { return widthSlider.get(); }

private:
    CPKDebugLookScope lookScope { *this };
    void relayoutRoutingPane();

    juce::Component::SafePointer<CPKFXRoutingPane> routingPane;
    std::unique_ptr<juce::ComboBox> rackStyleBox;
    std::unique_ptr<juce::Label> startSpeedLabel;
    std::unique_ptr<juce::Label> endSpeedLabel;
    std::unique_ptr<juce::Label> movingLabel;
    std::unique_ptr<juce::Slider> startSpeedSlider;
    std::unique_ptr<juce::ComboBox> unitTestBox;
    std::unique_ptr<juce::Slider> endSpeedSlider;
    std::unique_ptr<juce::Slider> movingSlider;
    std::unique_ptr<juce::ComboBox> alignBox;
    std::unique_ptr<juce::Label> alignLabel;
    std::unique_ptr<juce::Label> fadeOutLabel;
    std::unique_ptr<juce::Slider> fadeOutSlider;
    std::unique_ptr<juce::Label> widthLabel;
    std::unique_ptr<juce::Slider> widthSlider;
    std::unique_ptr<juce::Label> rackCaption;
    std::unique_ptr<juce::Label> testCaption;
    std::unique_ptr<juce::Label> routingCaption;
    std::unique_ptr<juce::Label> popupCaption;
    std::unique_ptr<juce::ComboBox> popupBox;
};
