#pragma once

// The panes of the main window that arrive with their own work, in their least form: the real class
// names, sizes and child order, each drawn as a plain labelled area. The one place to swap in the
// real panes; nothing outside this file and its .cpp knows more about them than their names.

#include "common/panes/side/CPKSidePane.h"
#include "common/panes/library/CPKPlayerPane.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "common/panes/sieve/CPKSieveEditModeManager.h"
#include "common/panes/effect/CPKFXHeaderPane.h"
#include "common/panes/marker/CPKSeqBasePane.h"
#include "common/panes/pedal/CPKPedalSettingsPane.h"
#include "common/panes/effect/CPKFXRoutingPane.h"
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

// The model catalogs shown over the whole window; index = catalog kind.
class CPKCatalogBasePane : public CPKPlaceholderPane
{
public:
    CPKCatalogBasePane (const juce::String& className, int kind);
    void buildLayout();
    int getCatalogKind() const noexcept { return kind; }

private:
    int kind;
};

class CPKCatalogPedalPane : public CPKCatalogBasePane
{
public:
    explicit CPKCatalogPedalPane (int slot) : CPKCatalogBasePane ("CPKCatalogPedalPane", slot) {}
};
#define PLEKTRA_CATALOG_PLACEHOLDER(Name, Kind)                          \
    class Name : public CPKCatalogBasePane                               \
    {                                                                    \
    public:                                                              \
        Name() : CPKCatalogBasePane (#Name, Kind) {}                     \
    };
PLEKTRA_CATALOG_PLACEHOLDER (CPKCatalogAmpPane, 2)
PLEKTRA_CATALOG_PLACEHOLDER (CPKCatalogCabPane, 3)
PLEKTRA_CATALOG_PLACEHOLDER (CPKCatalogCombiPane, 4)
PLEKTRA_CATALOG_PLACEHOLDER (CPKCatalogModPane, 5)
PLEKTRA_CATALOG_PLACEHOLDER (CPKCatalogDelayPane, 6)
PLEKTRA_CATALOG_PLACEHOLDER (CPKCatalogReverbPane, 7)
#undef PLEKTRA_CATALOG_PLACEHOLDER

