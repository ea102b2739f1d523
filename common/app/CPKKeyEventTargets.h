#pragma once

#include <juce_core/juce_core.h>

// What the global key shortcuts act on: the music player, the effect engine and the GUI manager's
// floating windows. The application implements it over the real managers; tests over fakes.
class CPKKeyEventTargets
{
public:
    virtual ~CPKKeyEventTargets() = default;

    // Player.
    virtual bool hasNoSong() = 0;
    virtual double getPosition() = 0;
    virtual double getLoopStart() = 0;
    virtual double getSongLength() = 0;
    virtual void setLoopStart (double seconds) = 0;
    virtual void setLoopEnd (double seconds) = 0;
    virtual void setLoopEnabled (bool enabled) = 0;
    virtual void setRepeatMode (int mode) = 0;
    virtual void setPosition (double seconds) = 0;
    virtual int mapMarkerIndexSkippingLoop (int n) = 0;
    // The marker at index: its ID and time; false when there is none.
    virtual bool getMarkerAt (int index, juce::Uuid& id, double& seconds) = 0;
    virtual int indexOfMarker (const juce::Uuid& id) = 0;
    virtual void selectMarker (int index, bool exclusive) = 0;

    // Effect engine.
    virtual double getParameterValue (int unitKind, int paramIndex, int module) = 0;
    virtual void setParameterValue (int unitKind, int paramIndex, double value, int module, bool persist) = 0;
    virtual bool isPickupSelectorBypassed() = 0;
    virtual void enablePickupSelector (bool force) = 0;
    virtual void bypassPickupSelector (bool force) = 0;
    virtual bool isSieveBypassed() = 0;
    virtual void enableSieve (bool force) = 0;
    virtual void bypassSieve (bool force) = 0;

    // GUI manager: the floating windows, by identity (null while not created).
    virtual const void* getPedalSettingsWindow() = 0;
    virtual const void* getMarkerListWindow() = 0;
    virtual const void* getSieveEditPane() = 0;
    virtual void clearPedalSettingsShowRequest() = 0;
    virtual void clearMarkerListShowRequest() = 0;
    virtual void setSieveEditPanelShown (bool shown) = 0;
};
