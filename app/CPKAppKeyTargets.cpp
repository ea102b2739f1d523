/*
 * Carries the global shortcuts over to the player, effect engine and GUI managers behind the
 * CPKKeyEventTargets interface. Each call looks its manager up afresh and forwards to it, so the
 * object keeps no state and holds no pointer that could outlive a manager. When a manager is
 * absent, setters do nothing and getters return a neutral value, which lets a shortcut arrive
 * during a partial start or a shutdown.
 */
#include "app/CPKAppKeyTargets.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/player/CPKAudioPlayerManager.h"

namespace
{
class ApplicationKeyTargets final : public CPKKeyEventTargets
{
    // These three lookups may return null, so each use below tests the result first.
    static CPKAudioPlayerManager* player() { return CPKAudioPlayerManager::instance(); }
    static CPKGuiManager* gui() { return CPKGuiManager::instance(); }
    static CPKEffectManager* engine() { return CPKEffectManager::instance(); }

public:
    // Without a player the answer is true, the same as for a player with nothing loaded.
    bool hasNoSong() override { return player() == nullptr || player()->hasNoSong(); }
    // Position, loop start and song length all fall back to 0.0, so a caller that divides by the
    // length must allow for zero.
    double getPosition() override { return player() != nullptr ? player()->getPosition() : 0.0; }
    double getLoopStart() override { return player() != nullptr ? player()->getLoopStart() : 0.0; }
    double getSongLength() override { return player() != nullptr ? player()->getSongLength() : 0.0; }
    void setLoopStart (double s) override { if (auto* p = player()) p->setLoopStart (s); }
    void setLoopEnd (double s) override { if (auto* p = player()) p->setLoopEnd (s); }
    void setLoopEnabled (bool e) override { if (auto* p = player()) p->setLoopEnabled (e); }
    void setRepeatMode (int m) override { if (auto* p = player()) p->setRepeatMode (m); }
    void setPosition (double s) override { if (auto* p = player()) p->setPosition (s); }
    // Without a player the index comes back unchanged: 3 stays 3.
    int mapMarkerIndexSkippingLoop (int n) override { return player() != nullptr ? player()->mapMarkerIndexSkippingLoop (n) : n; }
    // Fills `id` and `seconds` only when it returns true; on false both keep what the caller had
    // in them.
    bool getMarkerAt (int index, juce::Uuid& id, double& seconds) override
    {
        // A copy taken under the player's lock: the marker list may change right after.
        const auto marker = player() != nullptr ? player()->getMarkerAt (index) : std::nullopt;
        // Covers both a missing player and an index for which the player has no marker.
        if (! marker.has_value())
            return false;
        id = marker->id;
        seconds = marker->time;
        return true;
    }
    // -1 stands for no such marker and is also the answer without a player.
    int indexOfMarker (const juce::Uuid& id) override { return player() != nullptr ? player()->indexOfMarker (id) : -1; }
    // The player's flag adds to the selection, the opposite of the handler's: a marker chosen
    // exclusively clears every other one.
    void selectMarker (int index, bool exclusive) override { if (auto* p = player()) p->selectMarker (index, ! exclusive); }

    // The switches act on the engine itself, so the keys, the panes and the saved settings all see
    // one state. Without an engine (a failed start) they do nothing.
    double getParameterValue (int kind, int index, int module) override
    {
        return engine() != nullptr ? engine()->getParameterValue (kind, index, module) : 0.0;
    }
    void setParameterValue (int kind, int index, double value, int module, bool checkEdited) override
    {
        if (auto* e = engine())
            e->setParameterValue (kind, index, value, module, checkEdited);
    }
    // A missing engine counts as bypassed, here and for the Sieve, so the state reported agrees
    // with switches that have no effect.
    bool isPickupSelectorBypassed() override { return engine() == nullptr || engine()->isPickupSelectorBypassed(); }
    void enablePickupSelector (bool force) override { if (auto* e = engine()) e->enablePickupSelector (force); }
    void bypassPickupSelector (bool force) override { if (auto* e = engine()) e->bypassPickupSelector (force); }
    bool isSieveBypassed() override { return engine() == nullptr || engine()->isSieveBypassed(); }
    void enableSieve (bool force) override { if (auto* e = engine()) e->enableSieve (force); }
    void bypassSieve (bool force) override { if (auto* e = engine()) e->bypassSieve (force); }

    // The windows are handed out as untyped const pointers: a caller can test them for null or
    // compare them, but not operate on them.
    const void* getPedalSettingsWindow() override { return gui() != nullptr ? gui()->getPedalSettingsWindow() : nullptr; }
    const void* getMarkerListWindow() override { return gui() != nullptr ? gui()->getMarkerListWindow() : nullptr; }
    const void* getSieveEditPane() override { return gui() != nullptr ? gui()->getSieveEditPane() : nullptr; }
    // Clearing a show request means setting the GUI manager's shown flag to false; the marker list
    // works the same way.
    void clearPedalSettingsShowRequest() override { if (auto* g = gui()) g->setPedalSettingsShown (false); }
    void clearMarkerListShowRequest() override { if (auto* g = gui()) g->setMarkerListShown (false); }
    void setSieveEditPanelShown (bool shown) override { if (auto* g = gui()) g->setSieveEditPanelShown (shown); }
};
} // namespace

// Each call makes a new object. As the class has no data members, two of them behave alike, and
// its type stays private to this file.
std::shared_ptr<CPKKeyEventTargets> createApplicationKeyTargets() { return std::make_shared<ApplicationKeyTargets>(); }
