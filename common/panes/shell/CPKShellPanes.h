#pragma once

// The panes the main pane and the GUI manager build, gathered in one place so that the shell names
// them without knowing their folders.

#include "common/panes/side/CPKSidePane.h"
#include "common/panes/library/CPKPlayerPane.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "common/panes/sieve/CPKSieveEditModeManager.h"
#include "common/panes/effect/CPKFXHeaderPane.h"
#include "common/panes/marker/CPKSeqBasePane.h"
#include "common/panes/pedal/CPKPedalSettingsPane.h"
#include "common/panes/effect/CPKFXRoutingPane.h"
#include "common/panes/catalog/CPKCatalogPanes.h"
#include "common/gui/CPKGuiManager.h"
#include "marlow_juce/common/CMBXSingleton.h"

// Hands the GUI manager the real panes of its floating windows: the marker list, the pedal settings
// and the Sieve editing pages. The application does it at start-up, with its other hooks.
void installFloatingWindowPanes (CPKGuiManager::Hooks& hooks);
