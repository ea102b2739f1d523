/*
 * Stacks the routing view above the amp and cabinet rack and the effect rack, and decides which
 * racks are visible. The GUI manager's setting chooses between one rack and two, and in the
 * one-rack mode the engine's selected module picks which. resized holds that whole decision, so a
 * change of selection or mode ends up there. A program change instead posts a message that
 * refreshes both racks.
 */
#include "common/panes/effect/CPKFXBodyPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/shell/CPKShellPanes.h"
#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"
#include "common/panes/effect/CPKFXEffectBodyPane.h"

CPKFXBodyPane::CPKFXBodyPane()
    : juce::Component ("PKFXBodyPane"),
      engine (CPKEffectManager::instance()),
      guiManager (CPKGuiManager::instance()),
      messenger ([this] (const juce::Message& m) { handleMessage (m); })
{
    routingPane = std::make_unique<CPKFXRoutingPane>();
    addAndMakeVisible (*routingPane);
    ampCabiBodyPane = std::make_unique<CPKFXAmpCabiBodyPane>();
    addAndMakeVisible (*ampCabiBodyPane);
    effectBodyPane = std::make_unique<CPKFXEffectBodyPane>();
    addAndMakeVisible (*effectBodyPane);
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Runs resized at once, so all three panes have to exist by now.
    setSize (812, bothRacksShown() ? 361 : 360);
    if (engine != nullptr)
        engine->addListener (this);
    if (guiManager != nullptr)
        guiManager->addListener (this);
}

CPKFXBodyPane::~CPKFXBodyPane()
{
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    if (engine != nullptr)
        engine->removeListener (this);
    routingPane.reset();
    ampCabiBodyPane.reset();
    effectBodyPane.reset();
}

// Without a GUI manager both racks count as shown.
bool CPKFXBodyPane::bothRacksShown() const { return guiManager == nullptr || guiManager->isAlwaysAmpEditPanelShown(); }

void CPKFXBodyPane::setSizeForMode() { setSize (812, bothRacksShown() ? 361 : 360); }

void CPKFXBodyPane::resized()
{
    const int h = getHeight(), w = getWidth();
    const bool both = bothRacksShown();
    routingPane->setBounds (0, 0, w, routingHeight);
    effectBodyPane->setBounds (0, h - rackHeight, w, rackHeight);
    // With both racks at height 361, the amp rack covers y 168 to 266 and the effect rack 263 to
    // 361; the effect rack was added later and lies on top where they meet. With one rack at
    // height 360, both sit at y 262 and only visibility tells them apart.
    ampCabiBodyPane->setBounds (0, both ? h - 193 : h - rackHeight, w, rackHeight);
    if (both)
    {
        ampCabiBodyPane->setVisible (true);
        effectBodyPane->setVisible (true);
        return;
    }
    // Only the Amp switches the racks: the Cabinet shows the effect rack.
    const bool ampSelected = engine != nullptr && engine->getSelectedModule() == 3;
    // Exactly one rack is visible in this mode. With no engine ampSelected is false, so the effect
    // rack shows.
    ampCabiBodyPane->setVisible (ampSelected);
    effectBodyPane->setVisible (! ampSelected);
}

void CPKFXBodyPane::selectedModuleChanged (CPKEffectManager*, int, int)
{
    // Components may only be laid out on the message thread. There the racks switch immediately;
    // from another thread the work is posted as relayout.
    if (CPKFXPaneSupport::onMessageThread())
        resized();
    else
        messenger.post (CPKFXMessages::relayout);
}

void CPKFXBodyPane::handleMessage (const juce::Message& m)
{
    switch (CPKFXPaneSupport::resolve (m, *this))
    {
        case CPKFXMessages::fullRefresh:
            // Both racks are refreshed even if one is hidden, so the hidden one is already current
            // when a later selection shows it.
            ampCabiBodyPane->refresh();
            effectBodyPane->refresh();
            break;
        case CPKFXMessages::relayout:
            resized();
            break;
        default:
            break;
    }
}

void CPKFXBodyPane::ampEditPanelShownChanged (CPKGuiManager*)
{
    setSizeForMode();
    // setSize calls resized only when the size really changes; this call makes visibility follow
    // the new mode in either case.
    resized();
}
