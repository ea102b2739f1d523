#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKEffectManager;
class CPKFXAmpEditPane;
class CPKFXAmpSelectPane;
class CPKFXCabiSelectPane;
class CPKGuiManager;
class CPKImageManager;
class CPKTextButton;

// The amp and cabinet rack: the amp model's picture, the amp's seven knobs, and for each of the two
// modules a bypass switch with its lamp, a model-name strip and two model-step arrows.
class CPKFXAmpCabiBodyPane : public juce::Component, public juce::Button::Listener, public CPKEffectListener
{
public:
    // Button indexes: switch and lamp of Amp, of Cabinet, then the arrows up/down of Amp, of Cabinet.
    enum
    {
        ampSwitch,
        ampLamp,
        cabinetSwitch,
        cabinetLamp,
        ampUp,
        ampDown,
        cabinetUp,
        cabinetDown,
        numButtons
    };

    CPKFXAmpCabiBodyPane();
    ~CPKFXAmpCabiBodyPane() override;

    // [message]
    void refresh();
    CPKTextButton* getButton (int index) const { return buttons[(size_t) index].get(); }
    // Where a forward focus move out of the effect rack lands: the Amp switch.
    juce::Component* getFirstFocusControl() const;
    CPKFXAmpSelectPane* getAmpSelectPane() const noexcept { return ampSelectPane.get(); }
    CPKFXCabiSelectPane* getCabiSelectPane() const noexcept { return cabiSelectPane.get(); }
    CPKFXAmpEditPane* getAmpEditPane() const noexcept { return ampEditPane.get(); }
    const juce::Image* getBackground() const noexcept { return background; }
    const CPKFXPaneMessenger& getMessenger() const noexcept { return messenger; }

    void paint (juce::Graphics& g) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void resized() override;
    void handleMessage (const juce::Message& m);
    void buttonClicked (juce::Button* button) override;

    void selectedModuleChanged (CPKEffectManager*, int, int) override {}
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
    void updateButtons();
    void bypassChanged (int module);

    CPKGuiManager* guiManager;
    CPKEffectManager* engine;
    CPKImageManager* imageManager;
    std::vector<std::unique_ptr<CPKTextButton>> buttons;
    juce::Image* background = nullptr;
    bool backgroundStale = true;
    std::unique_ptr<CPKFXAmpSelectPane> ampSelectPane;
    std::unique_ptr<CPKFXCabiSelectPane> cabiSelectPane;
    std::unique_ptr<CPKFXAmpEditPane> ampEditPane;
    CPKFXPaneMessenger messenger;
};
