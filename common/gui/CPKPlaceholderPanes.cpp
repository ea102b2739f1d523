#include "common/gui/CPKPlaceholderPanes.h"

#include "common/gui/CPKAboutPane.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPlayerStatusPane.h"
#include "common/gui/CPKWindowHelpers.h"

CPKPlaceholderPane::CPKPlaceholderPane (const juce::String& className, juce::Colour f) : fill (f)
{
    setName (className);
    setOpaque (fill.isOpaque());
}

void CPKPlaceholderPane::paint (juce::Graphics& g)
{
    g.fillAll (fill);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawRect (getLocalBounds());
    g.setFont (12.0f);
    g.drawText (getName(), getLocalBounds().reduced (6, 4), juce::Justification::topLeft, true);
}

CPKFXHeaderPane::CPKFXHeaderPane() : CPKPlaceholderPane ("CPKFXHeaderPane", juce::Colour (0xff3a3d44))
{
    setSize (812, height);
    if (auto* gui = CPKGuiManager::instance())
        gui->fxHeaderHeight = height;
}

CPKFXRoutingPane::CPKFXRoutingPane() : CPKPlaceholderPane ("CPKFXRoutingPane", juce::Colour (0x00000000))
{
    setSize (812, 185);
}

CPKPlayerTransportPane::CPKPlayerTransportPane() : CPKPlaceholderPane ("CPKPlayerTransportPane", juce::Colour (0xff33363c))
{
    setSize (812, height);
    if (auto* gui = CPKGuiManager::instance())
        gui->transportPaneHeight = height;
}

void CPKPlayerTransportPane::setSearchText (const juce::String& text, bool commit)
{
    searchText = text;
    if (commit)
        committedText = text;
}

CPKPlayerPane::CPKPlayerPane() : CPKPlaceholderPane ("CPKPlayerPane", juce::Colour (0xff1f2125))
{
    transportPane = std::make_unique<CPKPlayerTransportPane>();
    addAndMakeVisible (*transportPane);
    statusPane = std::make_unique<CPKPlayerStatusPane>();
    addAndMakeVisible (*statusPane);
    listPane = std::make_unique<CPKPlaceholderPane> ("CPKListPane", juce::Colour (0xff18191c));
    addAndMakeVisible (*listPane);
    setSize (812, 249);
}

CPKPlayerPane::~CPKPlayerPane() = default;

void CPKPlayerPane::resized()
{
    auto area = getLocalBounds();
    transportPane->setBounds (area.removeFromTop (CPKPlayerTransportPane::height));
    statusPane->setBounds (area.removeFromBottom (34).withWidth (816));
    listPane->setBounds (area);
}

CPKCornerLeftPane::CPKCornerLeftPane() : CPKPlaceholderPane ("CPKCornerLeftPane", juce::Colour (0x00000000))
{
    setSize (816, 30);
    setInterceptsMouseClicks (false, false);
}

CPKCatalogBasePane::CPKCatalogBasePane (const juce::String& className, int k)
    : CPKPlaceholderPane (className, juce::Colour (0xf0101114)), kind (k)
{
}

void CPKCatalogBasePane::buildLayout() { setSize (970, isSmallDisplay() ? 512 : 681); }

CPKPedalSettingsPane::CPKPedalSettingsPane() : CPKPlaceholderPane ("CPKPedalSettingsPane", juce::Colour (0xff2b2e33))
{
    setSize (360, 240);
}

CPKSeqBasePane::CPKSeqBasePane() : CPKPlaceholderPane ("CPKSeqBasePane", juce::Colour (0xff2b2e33))
{
    setSize (655, 400);
}

CPKSieveEditModeManager::CPKSieveEditModeManager()
{
    panes[0] = std::make_unique<CPKPlaceholderPane> ("CPKSieveEasyEditPane", juce::Colour (0xff2b2e33));
    panes[1] = std::make_unique<CPKPlaceholderPane> ("CPKSieveExpertEditPane", juce::Colour (0xff2b2e33));
    panes[0]->setSize (400, 300);
    panes[1]->setSize (600, 420);
}

CPKSieveEditModeManager::~CPKSieveEditModeManager() = default;

void CPKSieveEditModeManager::setCurrentPaneVisible (bool visible)
{
    auto& pane = *panes[mode];
    if (visible && ! pane.isOnDesktop())
        pane.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    pane.setVisible (visible);
}

void CPKSieveEditModeManager::setPanesPosition (int x, int y)
{
    for (auto& p : panes)
        p->setTopLeftPosition (x, y);
}

void CPKSieveEditModeManager::setEditMode (int newMode)
{
    newMode = newMode == 1 ? 1 : 0;
    if (newMode == mode)
        return;
    const bool shown = panes[mode]->isVisible();
    panes[mode]->setVisible (false);
    mode = newMode;
    setCurrentPaneVisible (shown);
}
