/*
 * Fills the floating-window hooks: marker list and pedal settings are built anew and owned by the
 * caller, while the Sieve windows come from a singleton with its own release hook.
 */
#include "common/panes/shell/CPKShellPanes.h"

void installFloatingWindowPanes (CPKGuiManager::Hooks& hooks)
{
    hooks.createMarkerListWindow = [] { return std::unique_ptr<juce::Component> (std::make_unique<CPKSeqBasePane>()); };
    hooks.createPedalSettingsWindow = [] { return std::unique_ptr<juce::Component> (std::make_unique<CPKPedalSettingsPane>()); };
    hooks.acquireSieveEditWindows = []() -> CPKSieveEditWindows* { return CPKSieveEditModeManager::getInstance(); };
    hooks.releaseSieveEditWindows = [] { CPKSieveEditModeManager::releaseInstance(); };
}
