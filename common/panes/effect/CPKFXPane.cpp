/*
 * Stacks a header over a body on a shared picture and takes its own height from the GUI manager's
 * mode, again at each mode notice. Notices are heard only from the end of the constructor to the
 * start of the destructor, so the layout they cause finds both children alive.
 */
#include "common/panes/effect/CPKFXPane.h"

#include "common/panes/shell/CPKShellPanes.h"
#include "common/panes/effect/CPKFXBodyPane.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

CPKFXPane::CPKFXPane() : juce::Component ("PKFXPane"), guiManager (CPKGuiManager::instance())
{
    bodyPane = std::make_unique<CPKFXBodyPane>();
    addAndMakeVisible (*bodyPane);
    headerPane = std::make_unique<CPKFXHeaderPane>();
    addAndMakeVisible (*headerPane);
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    background = CPKFXPaneSupport::getImage (0, "PaneBack_HeaderRouting");
    // Runs resized(), which uses both children, so they are made first.
    setSizeForMode();
    if (guiManager != nullptr)
        guiManager->addListener (this);
}

CPKFXPane::~CPKFXPane()
{
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    bodyPane.reset();
    headerPane.reset();
}

void CPKFXPane::setSizeForMode()
{
    // Without a manager the taller size is used. A height of 432 leaves the body 368 pixels, 334
    // leaves it 270.
    setSize (812, guiManager == nullptr || guiManager->isAlwaysAmpEditPanelShown() ? twoRackHeight : oneRackHeight);
}

void CPKFXPane::resized()
{
    // The main pane folds the section to its header when the player is zoomed.
    bodyPane->setBounds (0, 64, getWidth(), juce::jmax (0, getHeight() - 64));
    headerPane->setBounds (0, 2, getWidth(), 57);
}

void CPKFXPane::paint (juce::Graphics& g)
{
    // Opaque: the rows the picture leaves (none at the usual sizes) are filled.
    g.fillAll (juce::Colours::black);
    if (background == nullptr)
        return;
    g.setColour (juce::Colours::black);
    g.drawImage (*background, 0, 0, background->getWidth(), background->getHeight(), 0, 0, background->getWidth(),
                 background->getHeight());
}

void CPKFXPane::ampEditPanelShownChanged (CPKGuiManager*)
{
    setSizeForMode();
    // setSize lays out only when the size changes; this call does so at an unchanged height too.
    resized();
}
