#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKEffectManager;
class CPKImageManager;
class CPKKnob;
class CPKSlider;
class CPKTextButton;

// The parameter controls of the selected effect module's model: a pool of ten knobs, ten sliders and
// ten picture buttons made once; each refresh hides them all and dresses slot i of the kind the
// engine's control layout asks for parameter control i. Changes go straight to the engine; the
// engine's notices bring the refresh, by a message the pane posts itself.
class CPKFXEffectEditPane : public juce::Component,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public CPKEffectListener,
                            public CPKGuiManagerListener
{
public:
    static constexpr int poolSize = 10;

    CPKFXEffectEditPane();
    ~CPKFXEffectEditPane() override;

    // [message]
    void refreshControls();
    // The visible control furthest right (the later one on a tie); null when none shows.
    juce::Component* getRightmostControl() const;
    CPKKnob* getKnob (int slot) const { return knobs[(size_t) slot].get(); }
    CPKSlider* getSlider (int slot) const { return sliders[(size_t) slot].get(); }
    CPKTextButton* getButton (int slot) const { return buttons[(size_t) slot].get(); }
    const CPKFXPaneMessenger& getMessenger() const noexcept { return messenger; }

    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override {}
    void focusLost (FocusChangeType) override {}
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void resized() override { refreshControls(); }
    void handleMessage (const juce::Message& m);

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    void selectedModuleChanged (CPKEffectManager*, int newModule, int oldModule) override;
    void modelChanged (CPKEffectManager*, int module, int model) override;
    void guitarProgramCompareOn (CPKEffectManager*) override { post(); }
    void guitarProgramCompareOff (CPKEffectManager*) override { post(); }
    void guitarProgramEdited (CPKEffectManager*) override { post(); }
    void guitarProgramUnedited (CPKEffectManager*) override { post(); }
    void expPedalMoved (CPKEffectManager*) override { post(); }
    void controlPedalTargetChanged (CPKEffectManager*) override { post(); }
    void controlPedalTapCompleted (CPKEffectManager*, int) override { post(); }
    void knobModeChanged (CPKGuiManager*) override { post(); }

private:
    void createControls();
    void deleteControls();
    void post() { messenger.post (CPKFXMessages::refresh); }

    CPKGuiManager* guiManager;
    CPKEffectManager* engine;
    CPKImageManager* imageManager;
    std::vector<std::unique_ptr<CPKKnob>> knobs;
    std::vector<std::unique_ptr<CPKSlider>> sliders;
    std::vector<std::unique_ptr<CPKTextButton>> buttons;
    CPKFXPaneMessenger messenger;
};
