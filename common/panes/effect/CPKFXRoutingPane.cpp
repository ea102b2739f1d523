/*
 * Builds the routing view's children and turns engine notices and mouse input into layout
 * requests, selections and catalog openings. The buttons and both label rows are vectors indexed
 * by module number, so a component found in one of them yields the module it stands for. Notices
 * can come from another thread: there they only set atomic flags and request a deferred update,
 * while widgets are touched on the message thread. Clicks go the other way, to the engine's
 * selected module or to the main pane's catalog. Chain data is copied out under the engine lock by
 * readChainState().
 */
#include "common/panes/effect/CPKFXRoutingPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/library/CPKFXData.h"
#include "common/panes/effect/CPKFXModelLabel.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/panes/effect/CPKFXPaneSupport.h"
#include "common/panes/effect/CPKFXProgramLevelPane.h"
#include "common/panes/effect/CPKFXTunerModule.h"
#include "common/widgets/CPKGroup.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLabel.h"
#include "marlow_juce/common/CMBXResource.h"

// Construction, teardown, the engine's notices and the clicks. The layout is in
// CPKFXRoutingPaneLayout.cpp, dragging in CPKFXRoutingPaneDrag.cpp.

namespace
{
constexpr juce::uint32 labelGrey = 0xFFBFBFBF;
constexpr int cursorGroup = 37;
} // namespace

CPKFXRoutingPane::CPKFXRoutingPane()
    : juce::Component ("PKFXRoutingPane"),
      resource (CMBXResource::instance()),
      guiManager (CPKGuiManager::instance()),
      effectManager (CPKEffectManager::instance()),
      imageManager (CPKImageManager::instance())
{
    // Must exist before createChildren(), which ends by bringing it to the front.
    programLevelPane = std::make_unique<CPKFXProgramLevelPane>();
    addAndMakeVisible (*programLevelPane);
    createChildren();
    setSize (812, 180);
    // Registered last, when the children that the notice handlers look up are in place.
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

CPKFXRoutingPane::~CPKFXRoutingPane()
{
    // Teardown runs in reverse: the notices are cut off first, then the animations, and only then
    // do the components they refer to go.
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    // False leaves the components where they are instead of jumping them to their final positions.
    animator.cancelAllAnimations (false);
    deleteChildren();
    programLevelPane.reset();
}

void CPKFXRoutingPane::dressLabel (CPKLabel& l, int module, float fontHeight, juce::Colour colour)
{
    addAndMakeVisible (l);
    l.setFont (CPKFXPaneSupport::arialFont (fontHeight, true));
    l.setJustificationType (juce::Justification::centred);
    if (effectManager != nullptr)
    {
        // A starting place only, with the engine's coordinates truncated to whole pixels. Without
        // an engine the label stays at the top left.
        const auto p = effectManager->getModuleDefaultPosition (module);
        l.setTopLeftPosition ((int) p.first, (int) p.second);
    }
    l.setEditable (false, false, false);
    l.setColour (juce::Label::textColourId, colour);
    l.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    l.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    l.setWantsKeyboardFocus (false);
    l.setMouseClickGrabsKeyboardFocus (false);
}

void CPKFXRoutingPane::createChildren()
{
    setOpaque (false);
    juce::Image* dragAvailable = imageManager != nullptr ? imageManager->getImage (cursorGroup, "MouseCursor_DragAvailable") : nullptr;
    juce::Image* dragging = imageManager != nullptr ? imageManager->getImage (cursorGroup, "MouseCursor_Dragging") : nullptr;

    selectionFrame = std::make_unique<CPKGroup> ("SelectedModule", juce::String());
    addAndMakeVisible (*selectionFrame);
    selectionFrame->setTextLabelPosition (juce::Justification::centred);
    selectionFrame->setColour (juce::GroupComponent::outlineColourId, juce::Colour (0xAFBFBFBFu));
    selectionFrame->setColour (juce::GroupComponent::textColourId, juce::Colour (labelGrey));
    selectionFrame->setWantsKeyboardFocus (false);
    selectionFrame->setMouseClickGrabsKeyboardFocus (false);

    // Each row is filled only when empty, so a repeated call adds no second set and index m keeps
    // meaning module m.
    if (moduleButtons.empty())
        for (int m = 0; m < numModules; ++m)
        {
            std::unique_ptr<CPKFXModule> b;
            // Module 0 is the tuner and has its own button class; the others share one.
            if (m == 0)
                b = std::make_unique<CPKFXTunerModule> (true);
            else
                b = std::make_unique<CPKFXModule> (true);
            addAndMakeVisible (*b);
            b->setTopLeftPosition (0, 0);
            // A module that hasDependenceModule() reports gets a button too, though hidden, so
            // that the vector has no gaps and its index stays the module number.
            b->setVisible (effectManager == nullptr || ! effectManager->hasDependenceModule (m));
            // The amp can't be dragged whatever canOrderModule() says, and so gets no drag cursors
            // either.
            if (m == CPKFXRoutingLayout::ampModule)
                b->setDraggable (false);
            else
            {
                b->setDraggable (effectManager != nullptr && effectManager->canOrderModule (m));
                b->setDragCursorImage (0, dragAvailable);
                b->setDragCursorImage (1, dragging);
                if (dragAvailable != nullptr)
                    b->setMouseCursor (juce::MouseCursor (*dragAvailable, 0, 0));
            }
            b->addListener (this);
            // Besides the click notice, the pane hears the button's raw mouse events, which
            // mouseDoubleClick() needs. False leaves out events from components nested inside the
            // button.
            b->addMouseListener (this, false);
            moduleButtons.push_back (std::move (b));
        }

    if (moduleNameLabels.empty())
        for (int m = 0; m < numModules; ++m)
        {
            auto l = std::make_unique<CPKLabel> ("LableModule", "Nothing...");
            dressLabel (*l, m, 17.0f, juce::Colour (labelGrey));
            l->setVisible (false);
            moduleNameLabels.push_back (std::move (l));
        }

    if (modelNameLabels.empty())
        for (int m = 0; m < numModules; ++m)
        {
            auto l = std::make_unique<CPKFXModelLabel> ("LabelModel", "Nothing...");
            dressLabel (*l, m, 13.0f, juce::Colours::white);
            l->addMouseListener (this, false);
            // Modules 0 and 5 have no catalog in openCatalogFor(), so their names show neither
            // hover highlight nor menu arrow.
            if (m != 0 && m != 5)
            {
                l->setHoverHighlight (true, juce::Colours::white);
                // The cabinet has no catalog there either; its name label starts hidden.
                if (m == CPKFXRoutingLayout::cabinetModule)
                    l->setVisible (false);
                l->setShowsMenuArrow (true);
            }
            else
                l->setShowsMenuArrow (false);
            modelNameLabels.push_back (std::move (l));
        }

    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // It was added first and would otherwise lie beneath every button and label added since. False
    // keeps it from taking the keyboard focus.
    programLevelPane->toFront (false);
}

void CPKFXRoutingPane::deleteChildren()
{
    while (! modelNameLabels.empty())
        modelNameLabels.pop_back();
    while (! moduleNameLabels.empty())
        moduleNameLabels.pop_back();
    while (! moduleButtons.empty())
        moduleButtons.pop_back();
    selectionFrame.reset();
}

CPKFXModule* CPKFXRoutingPane::getModuleButton (int module) const
{
    // Null for a number out of range and also while the row is empty, so callers must check the
    // result.
    return module >= 0 && module < (int) moduleButtons.size() ? moduleButtons[(size_t) module].get() : nullptr;
}

CPKFXModelLabel* CPKFXRoutingPane::getModelNameLabel (int module) const
{
    return module >= 0 && module < (int) modelNameLabels.size() ? modelNameLabels[(size_t) module].get() : nullptr;
}

CPKLabel* CPKFXRoutingPane::getModuleNameLabel (int module) const
{
    return module >= 0 && module < (int) moduleNameLabels.size() ? moduleNameLabels[(size_t) module].get() : nullptr;
}

int CPKFXRoutingPane::moduleOfButton (const juce::Component* c) const
{
    // The pointers are compared as juce::Component, the type in which mouse events and button
    // callbacks can both be expressed. A null argument matches nothing and gives -1.
    for (int m = 0; m < (int) moduleButtons.size(); ++m)
        if (c != nullptr && static_cast<const juce::Component*> (moduleButtons[(size_t) m].get()) == c)
            return m;
    return -1;
}

int CPKFXRoutingPane::moduleOfModelLabel (const juce::Component* c) const
{
    for (int m = 0; m < (int) modelNameLabels.size(); ++m)
        if (c != nullptr && static_cast<const juce::Component*> (modelNameLabels[(size_t) m].get()) == c)
            return m;
    return -1;
}

bool CPKFXRoutingPane::isSlotted (int module) const
{
    // Without an engine no module has a slot.
    if (module < 0 || module >= numModules || effectManager == nullptr)
        return false;
    return effectManager->canOrderModule (module) && ! effectManager->hasDependenceModule (module);
}

CPKFXRoutingPane::ChainState CPKFXRoutingPane::readChainState() const
{
    ChainState s;
    // Defaults for a missing engine or program: modules in numeric order, no model (-1), all
    // connected. A caller tells them from real data by `valid`, which is set only once a program
    // has been found.
    for (int i = 0; i < numModules; ++i)
    {
        s.order[(size_t) i] = i;
        s.models[(size_t) i] = -1;
        s.connected[(size_t) i] = true;
    }
    if (effectManager == nullptr)
        return s;
    // One look under the engine lock: an apply on another thread replaces the program under it.
    CMBXScopedLock guard (effectManager->getEngineLock());
    // The program pointer may be used only while the guard lives. Everything needed is therefore
    // copied into `s`, and the caller can work on the result without the lock.
    const auto* program = effectManager->getCurrentGuitarProgram();
    if (program == nullptr)
        return s;
    const auto& state = program->currentState;
    s.valid = true;
    s.selected = state.selectedModule;
    for (int i = 0; i < numModules; ++i)
    {
        const auto& rec = state.modules[(size_t) i];
        // Here i is a chain position and the value a module number; in the lines below i is the
        // module number itself.
        s.order[(size_t) i] = state.order[(size_t) i];
        s.models[(size_t) i] = rec.model;
        s.connected[(size_t) i] = rec.isConnected;
        s.bypassed[(size_t) i] = rec.isBypassed;
    }
    return s;
}

// ---- notices ---------------------------------------------------------------------------------

void CPKFXRoutingPane::requestRelayout (bool instantly)
{
    // The flag before the request: the tick that sees the request sees the flag.
    moveInstantly.store (instantly, std::memory_order_release);
    requestDeferredUpdate (0);
}

void CPKFXRoutingPane::modelChanged (CPKEffectManager*, int, int)
{
    // Finding the main pane means walking the component tree, which is allowed on the message
    // thread only. There the check is made at once, and a shown catalog pane drops the update; on
    // another thread a flag leaves the check to the deferred update.
    if (CPKFXPaneSupport::onMessageThread())
    {
        auto* main = CPKFXPaneSupport::findMainPane (*this);
        if (main != nullptr && main->isCatalogPaneShown())
            return;
    }
    else
        modelUpdateNeedsCatalogCheck.store (true, std::memory_order_release);
    // Both flags are stored before the request, so an update that sees the request sees them too.
    moveInstantly.store (false, std::memory_order_release);
    requestDeferredUpdate (1);
}

void CPKFXRoutingPane::moduleStateNotice (int module, int lookChange)
{
    // Checked before anything is requested: a notice with a bad module number changes no button
    // and causes no relayout.
    if (module < 0 || module >= numModules)
        return;
    // On another thread the button is left alone and just the relayout is requested.
    if (CPKFXPaneSupport::onMessageThread())
        if (auto* b = getModuleButton (module))
            switch (lookChange)
            {
                // The codes come from the four notice methods below: 0 connected, 1 disconnected,
                // 2 activated, 3 bypassed. Connection and bypass are separate looks, so one notice
                // leaves the other as it was.
                case 0: b->showConnected(); break;
                case 1: b->showDisconnected(); break;
                case 2: b->setBypassed (false); break;
                default: b->setBypassed (true); break;
            }
    requestRelayout (false);
}

void CPKFXRoutingPane::moduleConnected (CPKEffectManager*, int module) { moduleStateNotice (module, 0); }
void CPKFXRoutingPane::moduleDisconnected (CPKEffectManager*, int module) { moduleStateNotice (module, 1); }
void CPKFXRoutingPane::moduleActivated (CPKEffectManager*, int module) { moduleStateNotice (module, 2); }
void CPKFXRoutingPane::moduleBypassed (CPKEffectManager*, int module) { moduleStateNotice (module, 3); }

void CPKFXRoutingPane::ampEditPanelShownChanged (CPKGuiManager*)
{
    // Nothing happens when the panel stops being always shown; the selection is not moved back.
    if (guiManager == nullptr || effectManager == nullptr || ! guiManager->isAlwaysAmpEditPanelShown())
        return;
    const int selected = effectManager->getSelectedModule();
    // While the amp edit panel is always shown, the selection may not rest on the amp or cabinet,
    // so it moves to module 1. Any other selection is kept.
    if (selected == CPKFXRoutingLayout::ampModule || selected == CPKFXRoutingLayout::cabinetModule)
        effectManager->setSelectedModule (1, true);
}

// ---- clicks ----------------------------------------------------------------------------------

void CPKFXRoutingPane::buttonClicked (juce::Button* button)
{
    // A button that is not in the module row gives -1 and is ignored.
    const int m = moduleOfButton (button);
    if (m >= 0 && effectManager != nullptr && effectManager->isModuleSelectable (m))
        effectManager->setSelectedModule (m, true);
}

void CPKFXRoutingPane::openCatalogFor (int module)
{
    // Module -> catalog, and whether the module is selected first; the Amp opens the combinations.
    int catalog = -1;
    // The amp is the one module whose catalog opens without changing the selection.
    bool select = true;
    switch (module)
    {
        case 3: catalog = 4; select = false; break;
        case 1: catalog = 0; break;
        case 2: catalog = 1; break;
        case 6: catalog = 5; break;
        case 7: catalog = 6; break;
        case 8: catalog = 7; break;
        // Modules 0, 4 and 5 end here, before the selection is touched, so a click on one of them
        // has no effect through this method.
        default: return;
    }
    // Selected before the catalog is shown, so the engine already points at the module when the
    // pane opens.
    if (select && effectManager != nullptr)
        effectManager->setSelectedModule (module, true);
    if (auto* main = CPKFXPaneSupport::findMainPane (*this))
        main->showCatalogPane (catalog);
}

void CPKFXRoutingPane::mouseDown (const juce::MouseEvent& e)
{
    // The pane listens to its labels and buttons as well as itself, so originalComponent tells
    // where the press began. Only model names count here; a press on a button gives -1 and is left
    // to buttonClicked().
    const int m = moduleOfModelLabel (e.originalComponent);
    if (m >= 0)
        openCatalogFor (m);
}

void CPKFXRoutingPane::mouseDoubleClick (const juce::MouseEvent& e)
{
    int m = moduleOfModelLabel (e.originalComponent);
    // Buttons count here too: one click on a module selects it if it is selectable, and a double
    // click opens its catalog. Module 2, for example, is selected and catalog 1 shown.
    if (m < 0)
        m = moduleOfButton (e.originalComponent);
    if (m >= 0)
        openCatalogFor (m);
}
