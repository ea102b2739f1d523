#pragma once

#include "common/panes/effect/CPKFXRackPane.h"

#include <memory>

class CPKFXAmpEditPane;
class CPKFXAmpSelectPane;
class CPKFXCabiSelectPane;

// The amp and cabinet rack: the amp model's picture, the amp's seven knobs, and for each of the two
// modules a bypass switch with its lamp, a model-name strip and two model-step arrows.
class CPKFXAmpCabiBodyPane : public CPKFXRackPane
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
    void updateButtons() override;
    // Where a forward focus move out of the effect rack lands: the Amp switch.
    juce::Component* getFirstFocusControl() const;
    CPKFXAmpSelectPane* getAmpSelectPane() const noexcept { return ampSelectPane.get(); }
    CPKFXCabiSelectPane* getCabiSelectPane() const noexcept { return cabiSelectPane.get(); }
    CPKFXAmpEditPane* getAmpEditPane() const noexcept { return ampEditPane.get(); }

    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    void selectedModuleChanged (CPKEffectManager*, int, int) override {}
    void modelChanged (CPKEffectManager*, int module, int model) override;
    void moduleActivated (CPKEffectManager*, int module) override { bypassChanged (module); }
    void moduleBypassed (CPKEffectManager*, int module) override { bypassChanged (module); }

protected:
    juce::Image* lookUpBackground() override;

private:
    void bypassChanged (int module);

    std::unique_ptr<CPKFXAmpSelectPane> ampSelectPane;
    std::unique_ptr<CPKFXCabiSelectPane> cabiSelectPane;
    std::unique_ptr<CPKFXAmpEditPane> ampEditPane;
};
