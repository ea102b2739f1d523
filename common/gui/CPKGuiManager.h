#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class CPKGuiManager;

class CPKGuiManagerListener
{
public:
    virtual ~CPKGuiManagerListener() = default;
    // Every 20 ms on the message thread.
    virtual void guiTick (CPKGuiManager*) {}
    virtual void viewChanged (CPKGuiManager*) {}
    // After "Always show the amp edit panel" was switched.
    virtual void ampEditPanelShownChanged (CPKGuiManager*) {}
};

// The GUI's clock and view settings: a 20 ms tick that drives the panes and shows or hides the
// floating windows (pedal settings, marker list, Sieve editing) as requested.
class CPKGuiManager : public CMBXSingleton<CPKGuiManager>, public CMBXListenerOwner<CPKGuiManagerListener>, private juce::Timer
{
public:
    static constexpr int tickPeriodMs = 20;

    // Reads the View section and starts the tick.
    CPKGuiManager();
    // Stores the View section once more.
    ~CPKGuiManager() override;

    CMBXCriticalSection& getLock() override { return lock; }

    // [message] Hands the View section to the preferences store.
    void saveViewSettings();

    juce::Component* getPedalSettingsWindow() const noexcept { return pedalSettingsWindow; }
    juce::Component* getMarkerListWindow() const noexcept { return markerListWindow; }
    juce::Component* getSieveEditPane() const noexcept { return sieveEditPane; }
    void setSieveEditPanelShown (bool shown);
    bool isSieveEditPanelShown() const noexcept { return sieveEditPanelShown.load(); }

    // [message] "Always show the amp edit panel" (View / AlwaysAmpEditPanelShown): both racks stay
    // shown. The effect engine keeps a copy (it decides whether Amp and Cabinet are selectable and
    // cannot reach this layer): the manager hands it the value at construction and on every toggle.
    bool isAlwaysAmpEditPanelShown() const noexcept { return alwaysAmpEditPanelShown.load(); }
    void toggleAlwaysAmpEditPanelShown();

    // Show requests the next tick applies.
    std::atomic<bool> pedalSettingsShowRequest { false };
    std::atomic<bool> markerListShowRequest { false };

private:
    void timerCallback() override;
    void tellEngineAmpEditPanelShown();

    CMBXCriticalSection lock;
    std::unique_ptr<juce::XmlElement> viewElement;
    juce::Component* pedalSettingsWindow = nullptr;
    juce::Component* markerListWindow = nullptr;
    juce::Component* sieveEditPane = nullptr;
    std::atomic<bool> sieveEditPanelShown { false };
    std::atomic<bool> alwaysAmpEditPanelShown { true };
};
