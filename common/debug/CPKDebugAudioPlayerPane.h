#pragma once

#include "common/audio/CPKAudioDeviceListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibraryListener.h"
#include "common/player/CPKAudioPlayerManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class CPKAudioDeviceManager;
class CPKAudioPlayerManager;
class CPKLibraryManager;

// Direct access to the music player (position, loop points, pitch), the interface's pedal and
// foot switches, and a fresh identifier on the clipboard. Notifications from the player's and the
// polling thread only copy values and raise a flag; the GUI tick refreshes the display once.
class CPKDebugAudioPlayerPane : public juce::Component,
                                public CPKAudioDeviceListener,
                                public CPKAudioPlayerManagerListener,
                                public CPKLibraryListener,
                                public CPKGuiManagerListener,
                                public juce::Slider::Listener,
                                public juce::Button::Listener
{
public:
    CPKDebugAudioPlayerPane();
    ~CPKDebugAudioPlayerPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void footSwitchChanged (CPKAudioDeviceManager*, int, bool) override;
    void songUnloaded (CPKAudioPlayerManager*) override;
    void guiTick (CPKGuiManager*) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // The children, for tests and the tree walk.
    juce::Slider& getPositionSlider() const { return *sliderPosition; }
    juce::Slider& getPitchSlider() const { return *sliderPitch; }
    juce::Slider& getLoopStartSlider() const { return *sliderLoopStart; }
    juce::Slider& getLoopEndSlider() const { return *sliderLoopEnd; }
    juce::Button& getStartButton() const { return *buttonStart; }
    juce::Button& getEndButton() const { return *buttonEnd; }
    juce::Button& getNewGuidButton() const { return *buttonNewGuid; }
    juce::ToggleButton& getLoopToggle() const { return *toggleLoop; }
    juce::Label& getGuidLabel() const { return *labelNewGuid; }
    juce::Label& getPedalValue() const { return *labelPedalValue; }
    juce::Label& getSwitch1State() const { return *labelSwitch1State; }
    juce::Label& getSwitch2State() const { return *labelSwitch2State; }

private:
    void reload();
    void setLoopPointFromPosition (bool start);

    CPKAudioDeviceManager* deviceManager = nullptr;
    CPKAudioPlayerManager* playerManager = nullptr;
    CPKLibraryManager* libraryManager = nullptr;
    CPKGuiManager* guiManager = nullptr;

    std::atomic<bool> refreshPending { false };
    std::atomic<double> songLength { 0.0 };
    std::atomic<double> loopStart { 0.0 };
    std::atomic<double> loopEnd { 0.0 };
    std::atomic<bool> loopState { false };

    std::unique_ptr<juce::GroupComponent> groupControllers;
    std::unique_ptr<juce::Label> labelPlaybackBuffer;
    std::unique_ptr<juce::Slider> sliderPlaybackBuffer;
    std::unique_ptr<juce::Label> labelPath;
    std::unique_ptr<juce::TextEditor> editPath;
    std::unique_ptr<juce::Slider> sliderPosition;
    std::unique_ptr<juce::Label> labelPosition;
    std::unique_ptr<juce::Slider> sliderPitch;
    std::unique_ptr<juce::Label> labelPitch;
    std::unique_ptr<juce::TextButton> buttonNewGuid;
    std::unique_ptr<juce::Label> labelNewGuid;
    std::unique_ptr<juce::Slider> sliderLoopStart;
    std::unique_ptr<juce::Label> labelCurrent;
    std::unique_ptr<juce::Label> labelStart;
    std::unique_ptr<juce::Label> labelEnd;
    std::unique_ptr<juce::Slider> sliderLoopEnd;
    std::unique_ptr<juce::TextButton> buttonStart;
    std::unique_ptr<juce::TextButton> buttonEnd;
    std::unique_ptr<juce::ToggleButton> toggleLoop;
    std::unique_ptr<juce::Label> labelPedal;
    std::unique_ptr<juce::Label> labelPedalValue;
    std::unique_ptr<juce::Label> labelSwitch1;
    std::unique_ptr<juce::Label> labelSwitch1State;
    std::unique_ptr<juce::Label> labelSwitch2;
    std::unique_ptr<juce::Label> labelSwitch2State;
};
