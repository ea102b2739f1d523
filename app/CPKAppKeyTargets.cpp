#include "app/CPKAppKeyTargets.h"

#include "common/gui/CPKGuiManager.h"
#include "common/player/CPKAudioPlayerManager.h"

namespace
{
class ApplicationKeyTargets final : public CPKKeyEventTargets
{
    static CPKAudioPlayerManager* player() { return CPKAudioPlayerManager::instance(); }
    static CPKGuiManager* gui() { return CPKGuiManager::instance(); }

public:
    bool hasNoSong() override { return player() == nullptr || player()->hasNoSong(); }
    double getPosition() override { return player() != nullptr ? player()->getPosition() : 0.0; }
    double getLoopStart() override { return player() != nullptr ? player()->getLoopStart() : 0.0; }
    double getSongLength() override { return player() != nullptr ? player()->getSongLength() : 0.0; }
    void setLoopStart (double s) override { if (auto* p = player()) p->setLoopStart (s); }
    void setLoopEnd (double s) override { if (auto* p = player()) p->setLoopEnd (s); }
    void setLoopEnabled (bool e) override { if (auto* p = player()) p->setLoopEnabled (e); }
    void setRepeatMode (int m) override { if (auto* p = player()) p->setRepeatMode (m); }
    void setPosition (double s) override { if (auto* p = player()) p->setPosition (s); }
    int mapMarkerIndexSkippingLoop (int n) override { return player() != nullptr ? player()->mapMarkerIndexSkippingLoop (n) : n; }
    bool getMarkerAt (int index, juce::Uuid& id, double& seconds) override
    {
        auto* marker = player() != nullptr ? player()->getMarkerAt (index) : nullptr;
        if (marker == nullptr)
            return false;
        id = marker->id;
        seconds = marker->time;
        return true;
    }
    int indexOfMarker (const juce::Uuid& id) override { return player() != nullptr ? player()->indexOfMarker (id) : -1; }
    void selectMarker (int index, bool exclusive) override { if (auto* p = player()) p->selectMarker (index, exclusive); }

    // The effect engine does not keep these units yet: the metronome, pickup simulator and Sieve
    // switches are remembered here so the keys toggle consistently until it does.
    double getParameterValue (int, int, int) override { return metronome; }
    void setParameterValue (int, int, double value, int, bool) override { metronome = value; }
    bool isPickupSelectorBypassed() override { return pickupBypassed; }
    void enablePickupSelector (bool) override { pickupBypassed = false; }
    void bypassPickupSelector (bool) override { pickupBypassed = true; }
    bool isSieveBypassed() override { return sieveBypassed; }
    void enableSieve (bool) override { sieveBypassed = false; }
    void bypassSieve (bool) override { sieveBypassed = true; }

    const void* getPedalSettingsWindow() override { return gui() != nullptr ? gui()->getPedalSettingsWindow() : nullptr; }
    const void* getMarkerListWindow() override { return gui() != nullptr ? gui()->getMarkerListWindow() : nullptr; }
    const void* getSieveEditPane() override { return gui() != nullptr ? gui()->getSieveEditPane() : nullptr; }
    void clearPedalSettingsShowRequest() override { if (auto* g = gui()) g->pedalSettingsShowRequest = false; }
    void clearMarkerListShowRequest() override { if (auto* g = gui()) g->markerListShowRequest = false; }
    void setSieveEditPanelShown (bool shown) override { if (auto* g = gui()) g->setSieveEditPanelShown (shown); }

private:
    double metronome = 0.0;
    bool pickupBypassed = true, sieveBypassed = true;
};
} // namespace

std::shared_ptr<CPKKeyEventTargets> createApplicationKeyTargets() { return std::make_shared<ApplicationKeyTargets>(); }
