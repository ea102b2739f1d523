#pragma once

// The panes of the main window that arrive with their own work, in their least form: the real class
// names, sizes and child order, each drawn as a plain labelled area. The one place to swap in the
// real panes; nothing outside this file and its .cpp knows more about them than their names.

#include "common/panes/side/CPKSidePane.h"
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

// The effect section's header; it publishes its height 57.
class CPKFXHeaderPane : public CPKPlaceholderPane
{
public:
    static constexpr int height = 57;
    CPKFXHeaderPane();
};

// The routing view of the effect section (812 x 185); drawn see-through over the section's picture.
class CPKFXRoutingPane : public CPKPlaceholderPane
{
public:
    CPKFXRoutingPane();
};

// Transport pane at the top of the player area; publishes its height 69.
class CPKPlayerTransportPane : public CPKPlaceholderPane
{
public:
    static constexpr int height = 69;
    CPKPlayerTransportPane();
    void setSearchText (const juce::String& text, bool commit);
    juce::String getSearchText() const { return searchText; }
    juce::String getCommittedSearchText() const { return committedText; }

private:
    juce::String searchText, committedText;
};

class CPKPlayerStatusPane;

// Player area: transport pane, status strip (its second child), library list.
class CPKPlayerPane : public CPKPlaceholderPane
{
public:
    CPKPlayerPane();
    ~CPKPlayerPane() override;
    void resized() override;
    CPKPlayerStatusPane* getStatusPane() const noexcept { return statusPane.get(); }

private:
    std::unique_ptr<CPKPlayerTransportPane> transportPane;
    std::unique_ptr<CPKPlayerStatusPane> statusPane;
    std::unique_ptr<CPKPlaceholderPane> listPane;
};

class CPKCornerLeftPane : public CPKPlaceholderPane
{
public:
    CPKCornerLeftPane();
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

// Owns the easy and expert Sieve edit panes; one of them is current.
class CPKSieveEditModeManager : public CMBXSingleton<CPKSieveEditModeManager>
{
public:
    CPKSieveEditModeManager();
    ~CPKSieveEditModeManager() override;

    juce::Component* getCurrentPane() const noexcept { return panes[mode].get(); }
    bool isCurrentPaneVisible() const { return panes[mode]->isVisible(); }
    void setCurrentPaneVisible (bool visible);
    void setPanesPosition (int x, int y);
    int getEditMode() const noexcept { return mode; }
    void setEditMode (int newMode);

private:
    std::unique_ptr<juce::Component> panes[2];
    int mode = 0;
};
