/*
 * Shows the selected module's controls in the effect rack and turns its switches and arrows into
 * engine calls. updateButtons is the centre: it reads the selected module and its model, swaps
 * between the tuner and the edit controls, and places only the buttons that model has. Presses
 * alter the engine alone, and its notices post messages that bring the display up to date. The
 * five buttons are one shared array, bypass buttons first and arrows after, so the index
 * constants, the focus table and the count have to agree.
 */
#include "common/panes/effect/CPKFXEffectBodyPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/effect/CPKFXEffectEditPane.h"
#include "common/panes/effect/CPKFXEffectSelectPane.h"
#include "common/panes/effect/CPKFXTunerPane.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
// Rows 0 to 2 belong to the bypass buttons, row 3 to modelUpButton and row 4 to modelDownButton.
constexpr CPKFXRackPane::FocusRow focusTable[5] = { { 1, false }, { 0, false }, { 0, false }, { 0, true }, { 0, true } };
} // namespace

CPKFXEffectBodyPane::CPKFXEffectBodyPane() : CPKFXRackPane ("PKFXEffectBodyPane")
{
    editPane = std::make_unique<CPKFXEffectEditPane>();
    addAndMakeVisible (*editPane);
    selectPane = std::make_unique<CPKFXEffectSelectPane>();
    addAndMakeVisible (*selectPane);
    tunerPane = std::make_unique<CPKFXTunerPane>();
    addAndMakeVisible (*tunerPane);
    createButtons (focusTable, 5);
    // Each module's pictures are one group, decoded whole on its first request: all at start-up.
    if (imageManager != nullptr)
    {
        static const std::pair<int, const char*> warm[] = { { 1, "PaneBack_Tnr_LED" },        { 2, "PaneBack_Pdl_Comp" },
                                                            { 5, "PaneBack_Nrd_PresenceNR" }, { 6, "PaneBack_Mod_ClassicChorus" },
                                                            { 7, "PaneBack_Dly_EchoPlus" },   { 8, "PaneBack_Rvb_Slap" } };
        // The returned picture is not kept; the request alone does the loading.
        for (const auto& [group, name] : warm)
            imageManager->getImage (group, name);
    }
    // Comes after the panes and buttons are made, because it runs resized, which uses them all.
    setSize (812, 98);
    if (engine != nullptr)
        engine->addListener (this);
}

CPKFXEffectBodyPane::~CPKFXEffectBodyPane()
{
    if (engine != nullptr)
        engine->removeListener (this);
    editPane.reset();
    selectPane.reset();
    tunerPane.reset();
}

void CPKFXEffectBodyPane::resized()
{
    // At width 812 the edit pane starts at x 64 and reaches the right edge, while the tuner pane
    // takes the whole rack.
    editPane->setBounds (getWidth() - 748, 0, 748, 96);
    selectPane->setBounds (72, 38, 136, 24);
    tunerPane->setBounds (getLocalBounds());
    updateButtons();
}

void CPKFXEffectBodyPane::updateButtons()
{
    if (engine == nullptr || buttons.size() != 5)
        return;
    const int s = engine->getSelectedModule();
    const int m = engine->getCurrentModel (s);
    // A module out of the chain is not heard, whatever its bypass flag says: its switch shows off.
    const bool bypassed = engine->isModuleBypassed (s) || ! engine->isModuleConnected (s);
    // Module 5 shows neither the model-name strip nor, further down, the two arrows.
    selectPane->setVisible (s != 5);
    if (s == 0)
    {
        tunerPane->setVisible (true);
        editPane->setVisible (false);
        // The tuner takes over the whole rack, so all five buttons are hidden, and the early
        // return keeps the code below from showing them again.
        for (auto& b : buttons)
            b->setVisible (false);
        return;
    }
    // Undoes the tuner branch, as the previous selection may have been the Tuner.
    tunerPane->setVisible (false);
    editPane->setVisible (true);
    int n = engine->getNumBypassControls (s, m);
    // The limit protects the arrows: with n = 4 the loop below would dress buttons[3], the up
    // arrow, as a bypass button. The excess is reported and n becomes 3.
    if (n > numBypassButtons)
    {
        CPKFXPaneSupport::reportRowsPastPool ("PKFXEffectBodyPane", n, numBypassButtons);
        n = numBypassButtons;
    }
    // Sets all three each time, so buttons left over from a model with more controls disappear.
    // With n = 1, button 0 shows and buttons 1 and 2 are hidden.
    for (int i = 0; i < numBypassButtons; ++i)
        buttons[(size_t) i]->setVisible (i < n);
    for (int i = 0; i < n; ++i)
    {
        CPKControlPoint at;
        juce::String key;
        engine->getBypassControlPosition (at, i, s, m);
        engine->getBypassControlImageKey (key, i, s, m);
        const bool hasState = engine->getBypassControlHasState (i, s, m);
        auto& button = *buttons[(size_t) i];
        CPKFXPaneSupport::dressRackButton (button, key, hasState ? 2 : 1, at);
        // A control without state has a single picture row and stays on row 0 even when the module
        // is bypassed. One with state shows row 1 when bypassed or out of the chain, and row 0
        // otherwise.
        button.pictureRow = hasState && bypassed ? 1 : 0;
        button.repaint();
    }
    CPKControlPoint at;
    juce::String key;
    auto& up = *buttons[modelUpButton];
    up.setVisible (s != 5);
    engine->getModelUpPosition (at, -1, -1);
    engine->getModelUpImageKey (key, -1, -1);
    CPKFXPaneSupport::dressRackButton (up, key, 1, at);
    auto& down = *buttons[modelDownButton];
    down.setVisible (s != 5);
    engine->getModelDownPosition (at, -1, -1);
    engine->getModelDownImageKey (key, -1, -1);
    CPKFXPaneSupport::dressRackButton (down, key, 1, at);
}

void CPKFXEffectBodyPane::refresh()
{
    backgroundStale = true;
    repaint();
    selectPane->repaint();
    editPane->repaint();
    updateButtons();
    selectPane->updateModelLabel();
    editPane->refreshControls();
}

juce::Image* CPKFXEffectBodyPane::lookUpBackground()
{
    juce::String key;
    engine->getModelPaneImageKey (key, -1, -1, false);
    // The image group follows the selected module, unlike the amp rack, which uses one fixed
    // group.
    return CPKFXPaneSupport::getImage (CPKImageManager::getPaneImageGroup (engine->getSelectedModule()), key);
}

void CPKFXEffectBodyPane::buttonClicked (juce::Button* button)
{
    if (engine == nullptr)
        return;
    const int s = engine->getSelectedModule();
    // Down asks for the next model in the catalog and up for the previous one; a negative answer
    // leaves the model as it is.
    if (button == buttons[modelDownButton].get() || button == buttons[modelUpButton].get())
    {
        const int current = engine->getCurrentModel (s);
        const int next = button == buttons[modelDownButton].get() ? engine->getNextModelInCatalog (s, current)
                                                                   : engine->getPreviousModelInCatalog (s, current);
        if (next >= 0)
            engine->selectModel (next, s, true, true, false, true, true);
        return;
    }
    // Whichever bypass button is pressed, the whole module is switched; the button's index makes
    // no difference.
    for (int i = 0; i < numBypassButtons; ++i)
        if (button == buttons[(size_t) i].get())
        {
            // Switching on a module that is out of the chain puts it back in: a lamp that lights
            // for a module nobody hears would say the opposite of what comes out.
            if (! engine->isModuleConnected (s))
            {
                // Both calls are needed, because updateButtons shows the switch as off if the
                // module is either out of the chain or bypassed. Connecting alone would leave it
                // off if the bypass flag was still set.
                engine->connectModule (s, false);
                engine->setModuleActive (s, false);
            }
            else if (engine->isModuleBypassed (s))
                engine->setModuleActive (s, false);
            else
                engine->setModuleBypassed (s, false);
            return;
        }
}

void CPKFXEffectBodyPane::selectedModuleChanged (CPKEffectManager*, int newModule, int)
{
    // Posted as a full refresh because another module brings its own background, controls and
    // buttons.
    if (engine != nullptr && engine->isModuleSelectable (newModule))
        messenger.post (CPKFXMessages::fullRefresh);
}

void CPKFXEffectBodyPane::modelChanged (CPKEffectManager*, int module, int)
{
    if (engine != nullptr && engine->isModuleSelectable (module))
        CPKFXPaneSupport::postUnlessCatalogShown (messenger, *this, CPKFXMessages::fullRefresh);
}

void CPKFXEffectBodyPane::bypassChanged (int module)
{
    // Modules 3 and 4 are left to the amp and cabinet rack. Connecting and disconnecting also
    // arrive here, since updateButtons counts an unconnected module as off.
    if (module != 3 && module != 4)
        messenger.post (CPKFXMessages::refresh);
}
