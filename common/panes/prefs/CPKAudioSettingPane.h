#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class CPKAudioDeviceManager;

// The "Audio Settings" developer dialog: seven fixed buffer sizes on a slider and a device reset,
// drawn in the toolkit's plain look with fixed English texts.
class CPKAudioSettingPane : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    static constexpr std::array<int, 7> audioSettingBufferSizes { 48, 64, 96, 128, 192, 256, 512 };

    explicit CPKAudioSettingPane (CPKAudioDeviceManager* devices = nullptr);

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::TextButton& getResetButton() noexcept { return reset; }

    // The slider position for a device running `current` frames: its index, else 2 (96 frames).
    static int positionFor (int current);

private:
    CPKAudioDeviceManager* devices;
    juce::Label label;
    juce::Slider slider;
    juce::TextButton reset;
};

// Runs the dialog modally over the program's device manager; returns when it is closed.
void showAudioSettingsDialog();
