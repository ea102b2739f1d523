#include "common/panes/effect/CPKFXRoutingPane.h"
#include "common/widgets/CPKFade.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/effect/CPKFXModelLabel.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/widgets/CPKGroup.h"

// Reordering by drag and drop: sideways over another slot moves the module there at once, the
// upper half of the pane takes it out of the chain, the lower half puts it back. The engine queues
// every change for the audio thread; the drop only settles the button into its slot.

void CPKFXRoutingPane::itemDragEnter (const SourceDetails& d) { dragEnter (d.sourceComponent.get(), d.localPosition); }
void CPKFXRoutingPane::itemDragMove (const SourceDetails& d) { dragMove (d.sourceComponent.get(), d.localPosition); }
void CPKFXRoutingPane::itemDragExit (const SourceDetails& d) { dragExit (d.sourceComponent.get()); }
void CPKFXRoutingPane::itemDropped (const SourceDetails& d) { dropped (d.sourceComponent.get(), d.localPosition); }

void CPKFXRoutingPane::dragEnter (juce::Component* source, juce::Point<int> at)
{
    const int k = moduleOfButton (source);
    if (k < 0)
        return;
    auto& button = *moduleButtons[(size_t) k];
    button.setTooltipEnabled (false);
    highlightFade = 0;
    highlightAlpha = 0.0f;
    highlightSlot = k;
    highlightFading = true;
    dragLifted = (float) getHeight() * 0.5f > (float) at.y;
    CPKFade::fadeOut (*selectionFrame, msToSpendFadeOut, animator);
    CPKFade::fadeOut (button, msToSpendFadeOut, animator);
    CPKFade::fadeOut (*modelNameLabels[(size_t) k], msToSpendFadeOut, animator);
}

void CPKFXRoutingPane::dragMove (juce::Component* source, juce::Point<int> at)
{
    const int k = moduleOfButton (source);
    if (k < 0 || ! isMovable (k) || effectManager == nullptr)
        return;
    const float x = (float) at.x, y = (float) at.y;
    bool overAnySlot = false;
    for (int j = 0; j < numModules; ++j)
    {
        if (! isMovable (j))
            continue;
        overAnySlot = true;
        const auto& s = slotBounds[(size_t) j];
        if (! ((float) s.getX() < x && x < (float) s.getRight()))
            continue;

        const int direction = (int) lastDragPoint.x <= at.x ? 2 : 1;
        dragDirection = direction;
        const int from = effectManager->getModuleOrderPosition (k);
        int to = effectManager->getModuleOrderPosition (j);
        // A module missing from the order has no place to move from or to.
        if (from < 0 || to < 0)
            break;
        // Moving left over the Amp lands before it; the Cabinet's position after it is right of both.
        if (direction == 1 && chain.order[(size_t) to] == CPKFXRoutingLayout::ampModule)
            ++to;
        if (to == from)
            lastReorderFrom = lastReorderTo = -1;
        if (direction == lastReorderDirection && from == lastReorderTo && to == lastReorderFrom)
        {
            // The displaced module's slot now lies under the pointer: going on the same way must not
            // swap the two back.
            lastReorderDirection = direction;
            lastDragPoint = { x, y };
            return;
        }
        lastDragPoint = { x, y };
        lastReorderDirection = direction;
        int oldPosition = -1, newPosition = -1;
        if (effectManager->moveModuleToPosition (k, to, &oldPosition, &newPosition, true, true))
        {
            lastReorderFrom = oldPosition;
            lastReorderTo = newPosition;
            // The next move compares with the order this one made, before the relayout reads it.
            chain = readChainState();
        }
        break;
    }

    if (overAnySlot && effectManager->canDisconnectModule (k))
    {
        // Every slot spans the pane from its top, so the height alone decides.
        const auto& s = slotBounds[(size_t) k];
        if ((float) s.getY() <= y && y <= (float) (s.getHeight() / 2))
        {
            effectManager->disconnectModule (k, false);
            dragLifted = true;
        }
        else
        {
            effectManager->connectModule (k, false);
            dragLifted = false;
        }
        repaintRequested = true;
    }
}

void CPKFXRoutingPane::startHighlightFadeOut()
{
    highlightFade = 1;
    highlightFading = true;
    highlightAlpha = highlightMaxAlpha;
}

void CPKFXRoutingPane::showDraggedModule (int k)
{
    auto& button = *moduleButtons[(size_t) k];
    button.setTooltipEnabled (true);
    if (! button.isVisible())
        CPKFade::showAgain (button, animator);
    CPKFade::showAgain (*selectionFrame, animator);
    CPKFade::showAgain (*modelNameLabels[(size_t) k], animator);
}

void CPKFXRoutingPane::dragExit (juce::Component* source)
{
    startHighlightFadeOut();
    const int k = moduleOfButton (source);
    if (k >= 0)
    {
        CPKFade::showAgain (*moduleButtons[(size_t) k], animator);
        showDraggedModule (k);
    }
    requestDeferredUpdate (0);
}

void CPKFXRoutingPane::dropped (juce::Component* source, juce::Point<int> at)
{
    lastReorderFrom = lastReorderTo = -1;
    startHighlightFadeOut();
    const int k = moduleOfButton (source);
    if (k < 0)
    {
        requestDeferredUpdate (0);
        return;
    }
    auto& button = *moduleButtons[(size_t) k];
    button.setTooltipEnabled (true);
    CPKFade::showAgain (button, animator);
    const auto grab = button.getDragStartPoint();
    const auto size = sizeOf (button);
    button.setBounds ((int) ((float) at.x - grab.x), (int) ((float) at.y - grab.y), size.x, size.y);
    const int ms = moveDuration (false);
    for (int m = 0; m < numModules; ++m)
        if (isMovable (m))
        {
            auto& b = *moduleButtons[(size_t) m];
            const auto t = getModuleButtonTarget (m);
            const auto bs = sizeOf (b);
            animateTo (b, { (int) t.x, (int) t.y, bs.x, bs.y }, ms);
        }
    showDraggedModule (k);
    requestDeferredUpdate (0);
}

void CPKFXRoutingPane::guiTick (CPKGuiManager*)
{
    if (! highlightFading)
        return;
    if (highlightFade == 0)
    {
        const float a = highlightAlpha + highlightStep;
        if (a > highlightMaxAlpha)
        {
            highlightAlpha = highlightMaxAlpha;
            highlightFading = false;
        }
        else
            highlightAlpha = a;
    }
    else if (highlightFade == 1)
    {
        const float a = highlightAlpha - highlightStep;
        if (a < 0.0f)
        {
            highlightSlot = -1;
            highlightAlpha = 0.0f;
            highlightFading = false;
        }
        else
            highlightAlpha = a;
    }
    else
        return;
    repaintRequested = true;
}
