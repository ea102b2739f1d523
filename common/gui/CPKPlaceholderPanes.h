#pragma once

// The panes of the main window that arrive with their own work, in their least form: the real class
// names, sizes and child order, each drawn as a plain labelled area. The one place to swap in the
// real panes; nothing outside this file and its .cpp knows more about them than their names.

#include "common/panes/side/CPKSidePane.h"
#include "common/panes/library/CPKPlayerPane.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "common/panes/sieve/CPKSieveEditModeManager.h"
#include "common/panes/effect/CPKFXHeaderPane.h"
#include "common/panes/catalog/CPKCatalogPanes.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A plain area with its class name written in it.
class CPKPlaceholderPane : public juce::Component
{
public:
    CPKPlaceholderPane (const juce::String& className, juce::Colour fill);
    void paint (juce::Graphics& g) override;

private:
    juce::Colour fill;
};

// The routing view of the effect section (812 x 185); drawn see-through over the section's picture.
class CPKFXRoutingPane : public CPKPlaceholderPane
{
public:
    CPKFXRoutingPane();
};

// Floating windows of the GUI manager.
class CPKPedalSettingsPane : public CPKPlaceholderPane
{
public:
    CPKPedalSettingsPane();
};

class CPKSeqBasePane : public CPKPlaceholderPane
{
public:
    CPKSeqBasePane();
};
