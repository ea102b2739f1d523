#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class CPKComboBox;
class CPKEffectManager;
class CPKLabel;
class CPKPreferences;
class CPKSlider;
class CPKToggleButton;

// The recording page: file format and Windows Media quality, the longest recording, stopping at the
// song's end, recording the metronome, and the counting-start settings (built and kept up to date,
// but hidden). Every change is stored at once; the metronome and count-in values reach the engine too.
class CPKPreferencesRecordingPane : public juce::Component,
                                    public juce::MessageListener,
                                    public juce::ComboBox::Listener,
                                    public juce::Button::Listener,
                                    public juce::Slider::Listener
{
public:
    static constexpr int refreshMessageId = 0x1233210;
    static constexpr int metronomeMixerKind = 8, metronomeRecordFlag = 15, countInKind = 12;

    // Whether the Windows Media writer is there; the "WMA" item is disabled without it.
    static inline std::function<bool()> windowsMediaWriterAvailable = [] { return true; };

    CPKPreferencesRecordingPane();
    ~CPKPreferencesRecordingPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const juce::Message& message) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void updateFromPreferences();

    juce::Component* child (const juce::String& name) const { return findChildWithID (name); }
    CPKComboBox& getFormatBox() const { return *format; }
    CPKComboBox& getBitRateBox() const { return *bitRate; }
    CPKComboBox& getMaxTimeBox() const { return *maxTime; }
    CPKToggleButton& getMetronomeToggle() const { return *recMetronome; }
    CPKSlider& getThresholdSlider() const { return *threshold; }

    static constexpr int maxRecMinutes[7] = { 5, 10, 15, 30, 45, 60, 120 };

private:
    void setupControls();
    void postRefresh();
    int countInParameterOf (juce::Slider* slider) const;

    CPKPreferences* prefs = nullptr;
    CPKEffectManager* engine = nullptr;
    std::vector<juce::Component*> layoutChildren;

    std::unique_ptr<CPKLabel> bitRateLabel;
    std::unique_ptr<CPKComboBox> format, bitRate;
    std::unique_ptr<CPKLabel> formatLabel, note;
    std::unique_ptr<CPKToggleButton> recMetronome;
    std::unique_ptr<CPKLabel> maxTimeLabel;
    std::unique_ptr<CPKComboBox> maxTime;
    std::unique_ptr<CPKToggleButton> autoRecStop;
    std::unique_ptr<CPKSlider> countVolume, startOffset, threshold;
    std::unique_ptr<CPKLabel> countingStartLabel, sensitivityLabel, timingLabel, countVolumeLabel;
};
