#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKEffectManager;
class CPKKnob;

// The seven knobs of the current amp model (gain, power-amp level, treble, middle, bass, output,
// presence), placed and dressed from the amp model's control layout; a turn goes straight to the
// engine, and the engine's notices bring a refresh of every knob.
class CPKFXAmpEditPane : public juce::Component,
                         public juce::Slider::Listener,
                         public CPKEffectListener,
                         public CPKGuiManagerListener
{
public:
    static constexpr int numKnobs = 7;
    static constexpr int ampModule = 3;

    CPKFXAmpEditPane();
    ~CPKFXAmpEditPane() override;

    // [message]
    void updateKnobs();
    CPKKnob* getKnob (int index) const { return knobs[(size_t) index].get(); }
    const CPKFXPaneMessenger& getMessenger() const noexcept { return messenger; }

    void paint (juce::Graphics& g) override;
    void focusOfChildComponentChanged (FocusChangeType) override {}
    void resized() override { updateKnobs(); }
    void handleMessage (const juce::Message& m);
    void sliderValueChanged (juce::Slider* slider) override;

    void modelChanged (CPKEffectManager*, int module, int model) override;
    void guitarProgramCompareOn (CPKEffectManager*) override { post(); }
    void guitarProgramCompareOff (CPKEffectManager*) override { post(); }
    void guitarProgramEdited (CPKEffectManager*) override { post(); }
    void guitarProgramUnedited (CPKEffectManager*) override { post(); }
    void expPedalMoved (CPKEffectManager*) override { post(); }
    void knobModeChanged (CPKGuiManager*) override { post(); }

private:
    void createKnobs();
    void deleteKnobs();
    void post() { messenger.post (CPKFXMessages::refresh); }

    CPKGuiManager* guiManager;
    CPKEffectManager* engine;
    std::vector<std::unique_ptr<CPKKnob>> knobs;
    CPKFXPaneMessenger messenger;
};
