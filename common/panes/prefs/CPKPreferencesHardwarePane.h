#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKAudioDeviceManager;
class CPKComboBox;
class CPKLabel;
class CPKPreferences;
class CPKSlider;
class CPKTextButton;
class CPKToggleButton;

// The hardware page: the buffer size (response), the processors the program runs on, its priority,
// and the sound system the interface plays through. A change applies at once; what the system
// refuses is said on the page, not stored, and the control goes back.
class CPKPreferencesHardwarePane : public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::Slider::Listener,
                                   public juce::ComboBox::Listener,
                                   private juce::Timer
{
public:
    CPKPreferencesHardwarePane();
    ~CPKPreferencesHardwarePane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void updateControls();

    juce::Component* child (const juce::String& name) const { return findChildWithID (name); }
    CPKSlider& getResponseSlider() const { return *response; }
    CPKComboBox& getCpuBox() const { return *cpuSelect; }
    CPKToggleButton& getPriorityToggle() const { return *priority; }
    CPKComboBox& getSoundSystemBox() const { return *soundSystem; }
    juce::String getRefusalText() const;
    juce::String getSoundStatusText() const;

    // The slider position for `current` among `sizes`: its index, else 3.
    static int positionFor (const juce::SparseSet<int>& sizes, int current);

private:
    void setupControls();
    void fitToTexts();
    void fillSoundSystems();
    void showRefusal (bool refused);
    void showSoundStatus (const juce::String& line);
    void timerCallback() override;

    CPKPreferences* prefs = nullptr;
    CPKAudioDeviceManager* devices = nullptr;
    std::vector<juce::Component*> layoutChildren;

    std::unique_ptr<CPKToggleButton> priority;
    std::unique_ptr<CPKSlider> response;
    std::unique_ptr<CPKLabel> responseLabel, fasterLabel, slowerLabel, responseNote;
    std::unique_ptr<CPKComboBox> cpuSelect;
    std::unique_ptr<CPKLabel> cpuLabel, noiseNote, cpuNote;
    std::unique_ptr<juce::HyperlinkButton> faqLink;
    std::unique_ptr<CPKLabel> refusal, soundLabel;
    std::unique_ptr<CPKComboBox> soundSystem;
    std::unique_ptr<CPKLabel> soundStatus;
    std::unique_ptr<CPKTextButton> audioSettings;
    juce::StringArray soundValues;
    bool restarting = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
