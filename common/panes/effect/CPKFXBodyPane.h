#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKEffectManager;
class CPKFXAmpCabiBodyPane;
class CPKFXEffectBodyPane;
class CPKFXRoutingPane;

// The effect section under its header: the routing view and one or two racks at the bottom. With
// "AlwaysAmpEditPanelShown" both racks show; without it one, the amp and cabinet rack while the Amp
// is selected and the effect rack otherwise.
class CPKFXBodyPane : public juce::Component, public CPKEffectListener, public CPKGuiManagerListener
{
public:
    static constexpr int rackHeight = 98;
    static constexpr int routingHeight = 185;

    CPKFXBodyPane();
    ~CPKFXBodyPane() override;

    CPKFXRoutingPane* getRoutingPane() const noexcept { return routingPane.get(); }
    CPKFXAmpCabiBodyPane* getAmpCabiBodyPane() const noexcept { return ampCabiBodyPane.get(); }
    CPKFXEffectBodyPane* getEffectBodyPane() const noexcept { return effectBodyPane.get(); }
    const CPKFXPaneMessenger& getMessenger() const noexcept { return messenger; }

    void resized() override;
    void handleMessage (const juce::Message& m);
    void guitarProgramChanged (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }
    void selectedModuleChanged (CPKEffectManager*, int newModule, int oldModule) override;
    void ampEditPanelShownChanged (CPKGuiManager*) override;

private:
    void setSizeForMode();
    bool bothRacksShown() const;

    CPKEffectManager* engine;
    CPKGuiManager* guiManager;
    std::unique_ptr<CPKFXRoutingPane> routingPane;
    std::unique_ptr<CPKFXAmpCabiBodyPane> ampCabiBodyPane;
    std::unique_ptr<CPKFXEffectBodyPane> effectBodyPane;
    CPKFXPaneMessenger messenger;
};
