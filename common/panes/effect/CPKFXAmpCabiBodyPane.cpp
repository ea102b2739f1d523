/*
 * Builds the amp and cabinet rack, keeps its buttons in step with the engine and turns presses
 * into engine calls. A press changes only the engine; the engine's notices then come back through
 * modelChanged and bypassChanged, which post messages instead of touching the widgets directly.
 * updateButtons reads bypass state, positions and pictures afresh from the engine, so the pane
 * keeps no copy of that state. The child panes and the buttons have to exist before the first
 * layout, because resized uses them.
 */
#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/effect/CPKFXAmpEditPane.h"
#include "common/panes/effect/CPKFXAmpSelectPane.h"
#include "common/panes/effect/CPKFXBodyPane.h"
#include "common/panes/effect/CPKFXCabiSelectPane.h"
#include "common/panes/effect/CPKFXEffectBodyPane.h"
#include "common/panes/effect/CPKFXEffectEditPane.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
// Engine module numbers. The amp's 3 has to agree with CPKFXAmpEditPane::ampModule and with the
// module number CPKFXBodyPane tests when it picks a rack.
constexpr int amp = 3, cabinet = 4;
// One row per button in the order of the header's enum, so a new button needs a row at the same
// index and a matching numButtons.
constexpr CPKFXRackPane::FocusRow focusTable[8] = { { 1, false }, { 0, false }, { 2, false }, { 0, false },
                                     { 0, true },  { 0, true },  { 0, true },  { 0, true } };
} // namespace

CPKFXAmpCabiBodyPane::CPKFXAmpCabiBodyPane() : CPKFXRackPane ("PKFXAmpCabiBodyPane")
{
    ampSelectPane = std::make_unique<CPKFXAmpSelectPane>();
    addAndMakeVisible (*ampSelectPane);
    cabiSelectPane = std::make_unique<CPKFXCabiSelectPane>();
    addAndMakeVisible (*cabiSelectPane);
    ampEditPane = std::make_unique<CPKFXAmpEditPane>();
    addAndMakeVisible (*ampEditPane);
    createButtons (focusTable, numButtons);
    // Setting the size runs resized, which dereferences the three panes and dresses the buttons,
    // so this has to follow their creation.
    setSize (812, 98);
    if (engine != nullptr)
        engine->addListener (this);
}

CPKFXAmpCabiBodyPane::~CPKFXAmpCabiBodyPane()
{
    // Unregistering comes first so that no engine notice arrives while the panes below are being
    // destroyed.
    if (engine != nullptr)
        engine->removeListener (this);
    ampSelectPane.reset();
    cabiSelectPane.reset();
    ampEditPane.reset();
}

juce::Component* CPKFXAmpCabiBodyPane::getFirstFocusControl() const
{
    return buttons.empty() ? nullptr : buttons[ampSwitch].get();
}

void CPKFXAmpCabiBodyPane::resized()
{
    // At the constructor's 812 by 98 the cabinet strip starts at y 98 - 41 = 57, and the knob pane
    // runs from x 812 - 577 = 235 to 799.
    ampSelectPane->setBounds (73, 19, 136, 24);
    cabiSelectPane->setBounds (73, getHeight() - 41, 136, 24);
    ampEditPane->setBounds (getWidth() - 577, 0, 564, 100);
    updateButtons();
}

void CPKFXAmpCabiBodyPane::updateButtons()
{
    // Without an engine, or before the full set of buttons exists, there is nothing to dress and
    // the indexes below would not be valid.
    if (engine == nullptr || buttons.size() != (size_t) numButtons)
        return;
    const bool ampBypassed = engine->isModuleBypassed (amp);
    const bool cabinetBypassed = engine->isModuleBypassed (cabinet);
    // Each module has two bypass controls, row 0 for the switch and row 1 for the lamp, and both
    // follow the same flag. With the amp active and the cabinet bypassed, buttons 0 and 1 get
    // picture row 0 and buttons 2 and 3 get picture row 1.
    const struct
    {
        int index, module, row;
        bool bypassed;
    } bypassRows[] = { { ampSwitch, amp, 0, ampBypassed },
                       { ampLamp, amp, 1, ampBypassed },
                       { cabinetSwitch, cabinet, 0, cabinetBypassed },
                       { cabinetLamp, cabinet, 1, cabinetBypassed } };
    for (const auto& r : bypassRows)
    {
        CPKControlPoint at;
        juce::String key;
        engine->getBypassControlPosition (at, r.row, r.module, -1);
        engine->getBypassControlImageKey (key, r.row, r.module, -1);
        auto& button = *buttons[(size_t) r.index];
        CPKFXPaneSupport::dressRackButton (button, key, 2, at);
        button.pictureRow = r.bypassed ? 1 : 0;
        // Assigning pictureRow is a plain field write, so the repaint has to be asked for
        // separately.
        button.repaint();
    }
    // The cabinet's arrows wear the amp's arrow pictures.
    juce::String upKey, downKey;
    engine->getModelUpImageKey (upKey, amp, -1);
    engine->getModelDownImageKey (downKey, amp, -1);
    const struct
    {
        int index, module;
        bool up;
    } arrows[] = { { ampUp, amp, true }, { cabinetUp, cabinet, true }, { ampDown, amp, false }, { cabinetDown, cabinet, false } };
    for (const auto& a : arrows)
    {
        CPKControlPoint at;
        if (a.up)
            engine->getModelUpPosition (at, a.module, -1);
        else
            engine->getModelDownPosition (at, a.module, -1);
        // Only the picture is shared; the position was fetched for the arrow's own module.
        CPKFXPaneSupport::dressRackButton (*buttons[(size_t) a.index], a.up ? upKey : downKey, 1, at);
    }
}

// CPKFXBodyPane also calls this after a program change. The knob pane has no guitarProgramChanged
// handler of its own, so the updateKnobs call here is what brings its knobs up to date then.
void CPKFXAmpCabiBodyPane::refresh()
{
    backgroundStale = true;
    repaint();
    ampSelectPane->repaint();
    cabiSelectPane->repaint();
    ampEditPane->repaint();
    updateButtons();
    ampSelectPane->updateModelLabel();
    cabiSelectPane->updateModelLabel();
    ampEditPane->updateKnobs();
}

// The picture is looked up for the amp module only; the cabinet has no part in choosing it.
juce::Image* CPKFXAmpCabiBodyPane::lookUpBackground()
{
    juce::String key;
    engine->getModelPaneImageKey (key, amp, -1, false);
    return CPKFXPaneSupport::getImage (3, key);
}

void CPKFXAmpCabiBodyPane::buttonClicked (juce::Button* button)
{
    if (engine == nullptr)
        return;
    // The two lamps are left out of this list, so clicking one changes nothing.
    for (int index : { (int) ampSwitch, (int) cabinetSwitch, (int) ampUp, (int) ampDown, (int) cabinetUp, (int) cabinetDown })
    {
        if (button != buttons[(size_t) index].get())
            continue;
        const int module = (index == ampSwitch || index == ampUp || index == ampDown) ? amp : cabinet;
        if (index == ampSwitch || index == cabinetSwitch)
        {
            // The toggle starts from the engine's flag, not from the picture shown. The button is
            // not redrawn here; that follows from the engine's notice through bypassChanged.
            if (engine->isModuleBypassed (module))
                engine->setModuleActive (module, false);
            else
                engine->setModuleBypassed (module, false);
            return;
        }
        const int current = engine->getCurrentModel (module);
        const bool up = index == ampUp || index == cabinetUp;
        // Up asks for the previous model in the catalog and down for the next. A negative answer
        // means there is none to step to, and the current model stays.
        const int next = up ? engine->getPreviousModelInCatalog (module, current) : engine->getNextModelInCatalog (module, current);
        if (next >= 0)
            engine->selectModel (next, module, true, true, false, true, true);
        return;
    }
}

void CPKFXAmpCabiBodyPane::modelChanged (CPKEffectManager*, int module, int)
{
    // Background and knobs are both looked up for the amp module, so a change of any other model
    // asks for no full refresh here.
    if (module == amp)
        CPKFXPaneSupport::postUnlessCatalogShown (messenger, *this, CPKFXMessages::fullRefresh);
}

void CPKFXAmpCabiBodyPane::bypassChanged (int module)
{
    // Posts the lighter refresh, since a bypass change leaves the model and its background alone.
    // CPKFXEffectBodyPane::bypassChanged ignores exactly these two modules.
    if (module == amp || module == cabinet)
        messenger.post (CPKFXMessages::refresh);
}

// Redirects a backward Tab move that leaves this rack to the rightmost control of the effect rack.
// It does nothing while the focus is still on this pane or one of its children.
void CPKFXAmpCabiBodyPane::focusOfChildComponentChanged (FocusChangeType cause)
{
    if (cause != focusChangedByTabKey || hasKeyboardFocus (true))
        return;
    auto* window = CPKMainWindow::getCurrent();
    // Only a backward move that began at the Amp switch, the rack's first focus stop, is
    // redirected. Without the origin test, backward moves starting elsewhere would be pulled to
    // the effect rack too.
    if (window == nullptr || ! window->wasFocusMovedBackwards() || window->getFocusMoveOrigin() != buttons[ampSwitch].get())
        return;
    auto* body = dynamic_cast<CPKFXBodyPane*> (getParentComponent());
    if (body == nullptr || body->getEffectBodyPane() == nullptr)
        return;
    if (auto* target = body->getEffectBodyPane()->getEditPane()->getRightmostControl())
        target->grabKeyboardFocus();
}
