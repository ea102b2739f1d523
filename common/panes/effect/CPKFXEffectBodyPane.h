#pragma once

#include "common/panes/effect/CPKFXRackPane.h"

#include <memory>

class CPKFXEffectEditPane;
class CPKFXEffectSelectPane;
class CPKFXTunerPane;

// The effect rack: the selected module's model picture with its edit controls, its model-name strip,
// up to three bypass buttons and the two model-step arrows; the tuner panel covers it while the
// Tuner is selected. Everything placed here comes from the engine's model table and control layouts.
class CPKFXEffectBodyPane : public CPKFXRackPane
{
public:
    static constexpr int numBypassButtons = 3;
    static constexpr int modelUpButton = 3, modelDownButton = 4;

    CPKFXEffectBodyPane();
    ~CPKFXEffectBodyPane() override;

    // [message]
    void updateButtons() override;
    void refresh();
    CPKFXEffectEditPane* getEditPane() const noexcept { return editPane.get(); }
    CPKFXEffectSelectPane* getSelectPane() const noexcept { return selectPane.get(); }
    CPKFXTunerPane* getTunerPane() const noexcept { return tunerPane.get(); }

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    void selectedModuleChanged (CPKEffectManager*, int newModule, int oldModule) override;
    void modelChanged (CPKEffectManager*, int module, int model) override;
    void moduleActivated (CPKEffectManager*, int module) override { bypassChanged (module); }
    void moduleBypassed (CPKEffectManager*, int module) override { bypassChanged (module); }
    // The switch shows a module out of the chain as off, so a drag in or out of it changes the switch.
    void moduleConnected (CPKEffectManager*, int module) override { bypassChanged (module); }
    void moduleDisconnected (CPKEffectManager*, int module) override { bypassChanged (module); }

protected:
    juce::Image* lookUpBackground() override;

private:
    void bypassChanged (int module);

    std::unique_ptr<CPKFXEffectEditPane> editPane;
    std::unique_ptr<CPKFXEffectSelectPane> selectPane;
    std::unique_ptr<CPKFXTunerPane> tunerPane;
};
