#pragma once

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CMixerVstBase;
class CPKDragEditLabel;

// The developer window's mixer page: the output mixer's post-processing type, the audio
// processor's "Bypass Mixer" (the player's sound alone) and the audition volume of the input mixer,
// kept in the settings as the slider shows it whenever the page goes.
class CPKDebugMixerPane : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    CPKDebugMixerPane();
    ~CPKDebugMixerPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    // The engine's output (kind 8) or input (kind 7) mixer, or null.
    static CMixerVstBase* mixerUnit (int kind);

    CPKDragEditLabel* getDragEditLabel() const noexcept { return dragEditLabel.get(); }
    juce::ToggleButton* getSaturationToggle() const noexcept { return saturationToggle.get(); }
    juce::ToggleButton* getBypassToggle() const noexcept { return bypassToggle.get(); }
    juce::ToggleButton* getClipperToggle() const noexcept { return clipperToggle.get(); }
    juce::ToggleButton* getNoneToggle() const noexcept { return noneToggle.get(); }
    juce::Label* getPromptLabel() const noexcept { return promptLabel.get(); }
    juce::Label* getTitleLabel() const noexcept { return titleLabel.get(); }
    juce::Label* getHintLabel() const noexcept { return hintLabel.get(); }
    juce::Slider* getAuditionSlider() const noexcept { return auditionSlider.get(); }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel.get(); }
    juce::Label* getLevelLabel() const noexcept { return levelLabel.get(); }

private:
    CPKDebugLookScope lookScope { *this };
    void refresh();
    void showLevelText();

    std::unique_ptr<CPKDragEditLabel> dragEditLabel;
    std::unique_ptr<juce::ToggleButton> saturationToggle;
    std::unique_ptr<juce::ToggleButton> bypassToggle;
    std::unique_ptr<juce::ToggleButton> clipperToggle;
    std::unique_ptr<juce::ToggleButton> noneToggle;
    std::unique_ptr<juce::Label> promptLabel;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> hintLabel;
    std::unique_ptr<juce::Slider> auditionSlider;
    std::unique_ptr<juce::Label> captionLabel;
    std::unique_ptr<juce::Label> levelLabel;
};
