#include "common/panes/effect/CPKFXRoutingPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/panes/effect/CPKFXModelLabel.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/panes/effect/CPKFXPaneSupport.h"
#include "common/panes/effect/CPKFXProgramLevelPane.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKGroup.h"
#include "common/widgets/CPKImageManager.h"

#include <limits>
#include "common/widgets/CPKLabel.h"
#include "marlow_juce/common/CMBXResource.h"

// Pictures, texts, slots and moves of the routing view.

namespace
{
const char* const buttonHintKeys[CPKFXRoutingPane::numModules] = {
    "Hint_Routing_Module_Tuner",          "Hint_Routing_Module_PedalFx1",   "Hint_Routing_Module_PedalFx2",
    "Hint_Routing_Module_AmpCabinet",     "Hint_Routing_Module_AmpCabinet", "Hint_Routing_Module_NoiseReduction",
    "Hint_Routing_Module_Modulation",     "Hint_Routing_Module_Delay",      "Hint_Routing_Module_Reverb",
};
const char* const modelHintKeys[CPKFXRoutingPane::numModules] = {
    nullptr,
    "Hint_Routing_ModelName_PedalFx1",
    "Hint_Routing_ModelName_PedalFx2",
    "Hint_Routing_ModelName_AmpCabinet",
    "Hint_Routing_ModelName_AmpCabinet",
    nullptr,
    "Hint_Routing_ModelName_Modulation",
    "Hint_Routing_ModelName_Delay",
    "Hint_Routing_ModelName_Reverb",
};
constexpr int ampGroup = 11, cabinetGroup = 12, combiGroup = 17;
} // namespace

juce::Point<int> CPKFXRoutingPane::sizeOf (const CPKFXModule& b)
{
    if (b.getPictureCopy() == nullptr)
        return { b.getWidth(), b.getHeight() };
    return { b.getDrawnWidth() + 2 * CPKFXModule::border, b.getDrawnHeight() + 2 * CPKFXModule::border };
}

int CPKFXRoutingPane::maxButtonHeight() const
{
    int h = 0;
    for (auto& b : moduleButtons)
        h = juce::jmax (h, sizeOf (*b).y);
    return h;
}

int CPKFXRoutingPane::liftOf (int module, const ChainState& state) const
{
    if (module < 0 || module >= numModules)
        return 0;
    return CPKFXRoutingLayout::lift (slotBounds[(size_t) module].getHeight(), state.connected[(size_t) module]);
}

juce::Point<float> CPKFXRoutingPane::getModuleButtonTarget (int module) const
{
    const auto* b = getModuleButton (module);
    if (b == nullptr)
        return {};
    const auto size = sizeOf (*b);
    return CPKFXRoutingLayout::buttonTarget (slotBounds[(size_t) module], size.x, size.y, maxButtonHeight(),
                                             liftOf (module, chain));
}

juce::Point<float> CPKFXRoutingPane::getModelLabelPosition (int module) const
{
    const auto* l = getModelNameLabel (module);
    if (l == nullptr)
        return {};
    auto p = CPKFXRoutingLayout::modelLabelPosition (slotBounds[(size_t) module], l->getWidth(), l->getHeight(),
                                                     liftOf (module, chain));
    if (module == CPKFXRoutingLayout::ampModule && modelNameLabels.size() == (size_t) numModules && ! slotBounds[(size_t) module].isEmpty())
    {
        // Centred on its slot where the room allows, else moved into the room beside it.
        const auto room = ampLabelRoom();
        if (room.getLength() >= l->getWidth())
            p.x = (float) juce::jlimit (room.getStart(), room.getEnd() - l->getWidth(), (int) p.x);
    }
    return p;
}

juce::Rectangle<int> CPKFXRoutingPane::getSelectionFrameBounds (int module) const
{
    const auto* l = getModelNameLabel (module);
    const auto* b = getModuleButton (module);
    if (l == nullptr || b == nullptr)
        return {};
    return CPKFXRoutingLayout::selectionFrameBounds (slotBounds[(size_t) module], module, selectedModuleY, l->getWidth(),
                                                     l->getHeight(), sizeOf (*b).y);
}

// ---- pictures and texts ----------------------------------------------------------------------

void CPKFXRoutingPane::updateCombiPicture (const ChainState& state)
{
    auto& b = *moduleButtons[(size_t) CPKFXRoutingLayout::ampModule];
    const int amp = state.models[(size_t) CPKFXRoutingLayout::ampModule];
    const int cab = state.models[(size_t) CPKFXRoutingLayout::cabinetModule];
    if (effectManager->isCombination (amp, cab))
    {
        const auto key = effectManager->getCombiModuleImageKey (effectManager->findCombi (amp, cab));
        if (imageManager != nullptr)
            b.setModuleImage (imageManager->getImage (combiGroup, key), key, true);
        return;
    }
    juce::String ampKey, cabKey;
    effectManager->getModelModuleImageKey (ampKey, CPKFXRoutingLayout::ampModule, amp, false);
    effectManager->getModelModuleImageKey (cabKey, CPKFXRoutingLayout::cabinetModule, cab, false);
    const auto joined = ampKey + cabKey;
    // The composed picture is only made when the button would take it.
    if (b.getModuleImageName() == joined || imageManager == nullptr)
        return;
    auto* ampImage = imageManager->getImage (ampGroup, ampKey);
    auto* cabImage = imageManager->getImage (cabinetGroup, cabKey);
    if (ampImage == nullptr || cabImage == nullptr)
        return;
    CPKCombiImageComponent combi (ampImage, cabImage);
    auto picture = combi.createComponentSnapshot (combi.getLocalBounds(), true);
    b.setModuleImage (&picture, joined, true);
}

void CPKFXRoutingPane::updateModuleButtons (bool applyBoundsNow)
{
    if (moduleButtons.size() != (size_t) numModules || effectManager == nullptr)
        return;
    chain = readChainState();
    for (int m = 0; m < numModules; ++m)
    {
        auto& b = *moduleButtons[(size_t) m];
        const bool connected = chain.connected[(size_t) m];
        // A new picture is taken at its own size; the disconnected look is made again from it.
        if (m == CPKFXRoutingLayout::ampModule)
        {
            b.showConnected();
            updateCombiPicture (chain);
        }
        else
        {
            juce::String key;
            effectManager->getModelModuleImageKey (key, m, chain.models[(size_t) m], false);
            if (key != b.getModuleImageName() && imageManager != nullptr)
                if (auto* picture = imageManager->getImage (CPKImageManager::getModuleImageGroup (m), key))
                {
                    b.showConnected();
                    b.setModuleImage (picture, key, true);
                }
        }
        if (connected)
            b.showConnected();
        else
            b.showDisconnected();
        b.setBypassed (chain.bypassed[(size_t) m]);

        const auto hint = resource != nullptr ? resource->getString (buttonHintKeys[m]) : juce::String();
        if (m != CPKFXRoutingLayout::ampModule)
        {
            b.setHintText (hint);
            juce::String moduleName, modelName;
            effectManager->getModuleName (moduleName, m);
            effectManager->getModelName (modelName, m, -1, false);
            b.setTooltip (moduleName + " : " + modelName.toUpperCase());
        }
        b.repaint();
    }

    computeModuleLayout();
    for (int m = 0; m < numModules; ++m)
    {
        auto& b = *moduleButtons[(size_t) m];
        juce::Point<float> target;
        if (effectManager->canOrderModule (m))
            target = getModuleButtonTarget (m);
        else
        {
            const auto p = effectManager->getModuleDefaultPosition (m);
            target = { p.first, p.second };
        }
        if (m == chain.selected)
            selectedModuleY = (int) target.y;
        if (applyBoundsNow)
        {
            animator.cancelAnimation (&b, false);
            const auto size = sizeOf (b);
            b.setBounds ((int) target.x, (int) target.y, size.x, size.y);
        }
    }
    buildConnectorArrows();
}

void CPKFXRoutingPane::updateModelNameLabels (bool reposition)
{
    if (modelNameLabels.size() != (size_t) numModules || effectManager == nullptr)
        return;
    for (int m = 0; m < numModules; ++m)
    {
        auto& l = *modelNameLabels[(size_t) m];
        const auto font = l.getFont();
        const int model = chain.models[(size_t) m];
        juce::String text;
        effectManager->getModelShortName (text, m, model, false);
        text = text.toUpperCase();
        int width = font.getStringWidth (text);
        const int height = (int) font.getHeight();
        int pad = (m == 0 || m == 5) ? 10 : 30;
        if (m == CPKFXRoutingLayout::cabinetModule)
            l.setVisible (false);
        juce::String cabinetName, cabinetModule;
        if (m == CPKFXRoutingLayout::ampModule)
        {
            effectManager->getModelName (cabinetName, CPKFXRoutingLayout::cabinetModule,
                                         chain.models[(size_t) CPKFXRoutingLayout::cabinetModule], false);
            cabinetName = cabinetName.toUpperCase();
            const auto tail = " / " + cabinetName;
            text += tail;
            width += font.getStringWidth (tail);
            pad += 5;
        }
        l.setText (text, true);
        // The Amp's two names together are wider than its slot; they are shown whole all the same.
        l.setSize (width + pad, height + 4);

        if (modelHintKeys[m] == nullptr)
            l.setTooltipEnabled (false);
        else
            l.setHintText (resource != nullptr ? resource->getString (modelHintKeys[m]) : juce::String());

        juce::String moduleName, modelName;
        effectManager->getModuleName (moduleName, m);
        effectManager->getModelName (modelName, m, -1, false);
        auto tip = moduleName + " : " + modelName.toUpperCase();
        if (m == CPKFXRoutingLayout::ampModule)
        {
            effectManager->getModuleName (cabinetModule, CPKFXRoutingLayout::cabinetModule);
            juce::String cabinetModel;
            effectManager->getModelName (cabinetModel, CPKFXRoutingLayout::cabinetModule, -1, false);
            tip << "\n" << cabinetModule << " : " << cabinetModel.toUpperCase();
        }
        l.setTooltip (tip);

        if (reposition)
        {
            const auto p = getModelLabelPosition (m);
            animator.cancelAnimation (&l, false);
            l.setBounds ((int) p.x, (int) p.y, l.getWidth(), l.getHeight());
        }
    }
    fitAmpLabelBetweenNeighbours (reposition);
}

juce::Range<int> CPKFXRoutingPane::ampLabelRoom() const
{
    // The columns left free on the Amp label's row by the names beside it (2 pixels kept clear);
    // names lifted to another row leave the row free.
    const auto& amp = *modelNameLabels[(size_t) CPKFXRoutingLayout::ampModule];
    const auto ampSlot = slotBounds[(size_t) CPKFXRoutingLayout::ampModule];
    const int centre = ampSlot.getCentreX();
    const int top = (int) CPKFXRoutingLayout::modelLabelPosition (ampSlot, amp.getWidth(), amp.getHeight(),
                                                                  liftOf (CPKFXRoutingLayout::ampModule, chain)).y;
    const juce::Range<int> rows (top, top + amp.getHeight());
    int lo = std::numeric_limits<int>::min() / 2, hi = std::numeric_limits<int>::max() / 2;
    for (int k = 0; k < numModules; ++k)
    {
        const auto& l = *modelNameLabels[(size_t) k];
        const auto slot = slotBounds[(size_t) k];
        if (k == CPKFXRoutingLayout::ampModule || ! l.isVisible() || slot.isEmpty())
            continue;
        const auto p = CPKFXRoutingLayout::modelLabelPosition (slot, l.getWidth(), l.getHeight(), liftOf (k, chain));
        if (! rows.intersects ({ (int) p.y, (int) p.y + l.getHeight() }))
            continue;
        if (slot.getCentreX() > centre)
            hi = juce::jmin (hi, (int) p.x - 2);
        else
            lo = juce::jmax (lo, (int) p.x + l.getWidth() + 2);
    }
    return { lo, juce::jmax (lo, hi) };
}

void CPKFXRoutingPane::fitAmpLabelBetweenNeighbours (bool reposition)
{
    // The Amp's label is its text's width and 35 pixels more. Its two names are often wider than its
    // slot: where the names beside it leave less room, it moves off its slot's centre into the room
    // they leave and gives up padding first, so that both names stay whole; only a room narrower
    // than the text squeezes it.
    auto& amp = *modelNameLabels[(size_t) CPKFXRoutingLayout::ampModule];
    if (slotBounds[(size_t) CPKFXRoutingLayout::ampModule].isEmpty())
        return;
    const int width = juce::jmax (0, juce::jmin (amp.getWidth(), ampLabelRoom().getLength()));
    if (width != amp.getWidth())
        amp.setSize (width, amp.getHeight());
    if (reposition)
    {
        const auto p = getModelLabelPosition (CPKFXRoutingLayout::ampModule);
        animator.cancelAnimation (&amp, false);
        amp.setBounds ((int) p.x, (int) p.y, amp.getWidth(), amp.getHeight());
    }
}

void CPKFXRoutingPane::updateModuleNameLabels (bool reposition)
{
    if (moduleNameLabels.size() != (size_t) numModules || effectManager == nullptr)
        return;
    for (int m = 0; m < numModules; ++m)
    {
        if (effectManager->hasDependenceModule (m))
            continue;
        auto& l = *moduleNameLabels[(size_t) m];
        const auto font = l.getFont();
        juce::String text;
        effectManager->getModuleName (text, m);
        text += "\n";
        int width = font.getStringWidth (text);
        const int height = (int) font.getHeight();
        if (m == CPKFXRoutingLayout::ampModule)
        {
            juce::String cab;
            effectManager->getModuleName (cab, CPKFXRoutingLayout::cabinetModule);
            cab = cab.toUpperCase();
            width += font.getStringWidth (cab);
            text += " / " + cab;
        }
        l.setText (text, true);
        l.setSize (width + 20, height + 4);
        if (reposition)
        {
            const auto p = getModelLabelPosition (m);
            l.setBounds ((int) p.x - 40, (int) p.y - 100, l.getWidth(), l.getHeight());
        }
    }
}

// ---- slots and moves -------------------------------------------------------------------------

void CPKFXRoutingPane::computeModuleLayout()
{
    CPKFXRoutingLayout::SlotInput in;
    in.paneWidth = getWidth();
    in.paneHeight = getHeight();
    in.leftMargin = routingLeftMargin;
    in.rightMargin = routingRightMargin;
    in.order = chain.order;
    for (int m = 0; m < numModules; ++m)
    {
        in.slotted[(size_t) m] = isSlotted (m);
        if (auto* b = getModuleButton (m))
            in.buttonWidths[(size_t) m] = sizeOf (*b).x;
    }
    CPKFXRoutingLayout::computeSlots (in, slotBounds);
}

int CPKFXRoutingPane::moveDuration (bool immediately) const
{
    if (immediately)
        return 0;
    return moveInstantly.load (std::memory_order_acquire) ? msToSpendMoving / 2 : msToSpendMoving;
}

void CPKFXRoutingPane::animateTo (juce::Component& c, juce::Rectangle<int> to, int durationMs)
{
    if (durationMs <= 0)
    {
        animator.cancelAnimation (&c, false);
        c.setBounds (to);
        return;
    }
    // The animator shows what it moves; hidden labels stay hidden.
    const bool wasVisible = c.isVisible();
    animator.animateComponent (&c, to, 1.0f, durationMs, false, (double) startSpeed, (double) endSpeed);
    c.setVisible (wasVisible);
}

void CPKFXRoutingPane::placeModuleButtons (bool immediately)
{
    const int ms = moveDuration (immediately);
    for (int m = 0; m < numModules; ++m)
        if (isSlotted (m))
            if (auto* b = getModuleButton (m))
            {
                const auto t = getModuleButtonTarget (m);
                const auto size = sizeOf (*b);
                animateTo (*b, { (int) t.x, (int) t.y, size.x, size.y }, ms);
            }
}

void CPKFXRoutingPane::placeModuleNameLabels (bool immediately)
{
    const int ms = moveDuration (immediately);
    for (int m = 0; m < numModules; ++m)
        if (auto* l = getModuleNameLabel (m))
        {
            const auto p = getModelLabelPosition (m);
            const juce::Rectangle<int> to ((int) p.x, (int) p.y, l->getWidth(), l->getHeight());
            animateTo (*l, to, isSlotted (m) ? ms : 0);
        }
}

void CPKFXRoutingPane::placeModelNameLabels (bool immediately)
{
    const int ms = moveDuration (immediately);
    for (int m = 0; m < numModules; ++m)
        if (auto* l = getModelNameLabel (m))
        {
            const auto p = getModelLabelPosition (m);
            animateTo (*l, { (int) p.x, (int) p.y, l->getWidth(), l->getHeight() }, ms);
        }
}

void CPKFXRoutingPane::animateSelectionFrame (bool immediately)
{
    const int selected = chain.selected;
    if (selectionFrame == nullptr || selected < 0 || selected >= numModules)
        return;
    const int ms = immediately || moveInstantly.load (std::memory_order_acquire) ? 0 : msToSpendMoving;
    animateTo (*selectionFrame, getSelectionFrameBounds (selected), ms);
}

void CPKFXRoutingPane::placeSelectionFrame (bool apply)
{
    const int selected = chain.selected;
    if (! apply || selectionFrame == nullptr || selected < 0 || selected >= numModules || effectManager == nullptr
        || ! effectManager->isModuleSelectable (selected))
        return;
    animator.cancelAnimation (selectionFrame.get(), false);
    selectionFrame->setBounds (getSelectionFrameBounds (selected));
}

void CPKFXRoutingPane::buildConnectorArrows()
{
    const int c = CPKFXRoutingLayout::barLine (getHeight());
    for (int m = 0; m < numModules; ++m)
        connectorArrows[(size_t) m] = CPKFXRoutingLayout::connectorArrow (slotBounds[(size_t) m], c);
}

void CPKFXRoutingPane::relayout()
{
    repaint();
    updateModuleButtons (false);
    updateModuleNameLabels (false);
    updateModelNameLabels (false);
    computeModuleLayout();
    fitAmpLabelBetweenNeighbours (false);
    placeModuleButtons (false);
    placeModuleNameLabels (false);
    placeModelNameLabels (false);
    animateSelectionFrame (false);
    buildConnectorArrows();
}

void CPKFXRoutingPane::deferredUpdate (int value)
{
    if (value == 0)
    {
        relayout();
        return;
    }
    if (value != 1)
        return;
    if (modelUpdateNeedsCatalogCheck.exchange (false, std::memory_order_acq_rel))
    {
        // The model notice came from another thread: the catalog question is asked now.
        auto* main = CPKFXPaneSupport::findMainPane (*this);
        if (main != nullptr && main->isCatalogPaneShown())
            return;
    }
    repaint();
    updateModuleButtons (false);
    updateModuleNameLabels (true);
    updateModelNameLabels (false);
    placeModuleButtons (false);
    placeModelNameLabels (false);
    animateSelectionFrame (false);
    buildConnectorArrows();
}

void CPKFXRoutingPane::resized()
{
    if (programLevelPane != nullptr)
        programLevelPane->setBounds (700, 3, 99, 21);
    updateModuleButtons (true);
    updateModuleNameLabels (true);
    updateModelNameLabels (true);
    const int selected = chain.selected;
    if (selectionFrame != nullptr && effectManager != nullptr && selected >= 0 && selected < numModules
        && effectManager->isModuleSelectable (selected))
    {
        animator.cancelAnimation (selectionFrame.get(), false);
        selectionFrame->setBounds (getSelectionFrameBounds (selected));
    }
}

void CPKFXRoutingPane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (highlightSlot >= 0 && highlightSlot < numModules)
    {
        const auto s = slotBounds[(size_t) highlightSlot].toFloat();
        g.setColour (juce::Colours::white.withAlpha (highlightAlpha));
        if (dragLifted)
            g.fillRoundedRectangle (s.getX(), s.getY(), s.getWidth(), s.getHeight() * 0.5f, 3.0f);
        else
            g.fillRoundedRectangle (s.getX(), s.getY() + s.getHeight() * 0.5f, s.getWidth(),
                                    (float) h - s.getHeight() * 0.5f, 3.0f);
    }

    const float c = (float) CPKFXRoutingLayout::barLine (h);
    const juce::PathStrokeType outline (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (juce::Colours::black);
    g.fillRect (juce::Rectangle<float> (1.0f, c - 9.0f, (float) w - 2.0f, 5.0f));
    juce::Path bar;
    bar.startNewSubPath (1.0f, c - 9.0f);
    bar.lineTo ((float) w - 1.0f, c - 9.0f);
    bar.lineTo ((float) w - 1.0f, c - 4.0f);
    bar.lineTo (1.0f, c - 4.0f);
    bar.closeSubPath();
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.strokePath (bar, outline);

    const juce::PathStrokeType arrowStroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (auto& arrow : connectorArrows)
    {
        g.setColour (juce::Colours::black);
        g.fillPath (arrow);
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.strokePath (arrow, arrowStroke);
    }
}
