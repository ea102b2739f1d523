#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKEffectManager;
class CPKFXEffectEditPane;
class CPKFXEffectSelectPane;
class CPKFXTunerPane;
class CPKGuiManager;
class CPKImageManager;
class CPKTextButton;

// The effect rack: the selected module's model picture with its edit controls, its model-name strip,
// up to three bypass buttons and the two model-step arrows; the tuner panel covers it while the
// Tuner is selected. Everything placed here comes from the engine's model table and control layouts.
class CPKFXEffectBodyPane : public juce::Component, public juce::Button::Listener, public CPKEffectListener
{
public:
    static constexpr int numBypassButtons = 3;
    static constexpr int modelUpButton = 3, modelDownButton = 4;

    CPKFXEffectBodyPane();
    ~CPKFXEffectBodyPane() override;

    // [message]
    void updateButtons();
    void refresh();
    CPKFXEffectEditPane* getEditPane() const noexcept { return editPane.get(); }
    CPKFXEffectSelectPane* getSelectPane() const noexcept { return selectPane.get(); }
    CPKFXTunerPane* getTunerPane() const noexcept { return tunerPane.get(); }
    CPKTextButton* getButton (int position) const { return buttons[(size_t) position].get(); }
    bool isBackgroundStale() const noexcept { return backgroundStale; }
    const juce::Image* getBackground() const noexcept { return background; }
    const CPKFXPaneMessenger& getMessenger() const noexcept { return messenger; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const juce::Message& m);
    void buttonClicked (juce::Button* button) override;

    void selectedModuleChanged (CPKEffectManager*, int newModule, int oldModule) override;
    void modelChanged (CPKEffectManager*, int module, int model) override;
    void moduleActivated (CPKEffectManager*, int module) override { bypassChanged (module); }
    void moduleBypassed (CPKEffectManager*, int module) override { bypassChanged (module); }
    void guitarProgramCompareOn (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }
    void guitarProgramCompareOff (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }
    void guitarProgramEdited (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }
    void guitarProgramUnedited (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }

private:
    void createButtons();
    void deleteButtons();
    void bypassChanged (int module);

    CPKGuiManager* guiManager;
    CPKEffectManager* engine;
    CPKImageManager* imageManager;
    std::vector<std::unique_ptr<CPKTextButton>> buttons;
    juce::Image* background = nullptr;
    bool backgroundStale = true;
    std::unique_ptr<CPKFXEffectEditPane> editPane;
    std::unique_ptr<CPKFXEffectSelectPane> selectPane;
    std::unique_ptr<CPKFXTunerPane> tunerPane;
    CPKFXPaneMessenger messenger;
};
