/*
 * Keeps a widget's tooltip offset, its enabled state and a count of forced showings, and composes
 * hint texts. showTooltipNow sets the count, enables the tooltip and hands the component to the
 * tooltip window if there is one.
 */
#include "common/widgets/CPKTooltipCustomizer.h"

#include "common/widgets/CPKTooltipWindow.h"

void CPKTooltipCustomizer::setTooltipOffset (int dx, int dy)
{
    tooltipOffsetX = dx;
    tooltipOffsetY = dy;
}

void CPKTooltipCustomizer::applyTooltipOffset (int& x, int& y)
{
    x += tooltipOffsetX;
    y += tooltipOffsetY;
}

bool CPKTooltipCustomizer::setTooltipEnabled (bool enabled)
{
    const bool previous = tooltipEnabled;
    if (enabled != tooltipEnabled)
    {
        tooltipEnabled = enabled;
        // Disabling also cancels any forced showings still owed.
        if (! enabled)
            pendingShowCount = -1;
    }
    return previous;
}

void CPKTooltipCustomizer::showTooltipNow (int ticks)
{
    pendingShowCount = ticks;
    setTooltipEnabled (true);
    if (auto* window = CPKTooltipWindow::getInstance())
        window->setForcedComponent (getTooltipComponent());
}

bool CPKTooltipCustomizer::takePendingShow()
{
    // Each call uses up one showing: a count of 2 returns true twice, then false.
    if (pendingShowCount > 0)
    {
        --pendingShowCount;
        return true;
    }
    return false;
}

void CPKTooltipCustomizer::refreshShownTooltip()
{
    if (auto* window = CPKTooltipWindow::getInstance())
        window->refreshShownTooltip();
}

namespace CPKHintText
{
// Only the first marker is replaced: "A##B##C" keeps its second "##".
juce::String withFirstLineBreak (const juce::String& text)
{
    const int at = text.indexOf ("##");
    return at < 0 ? text : text.substring (0, at) + "\n" + text.substring (at + 2);
}

juce::String compose (const juce::String& hint, const juce::String& fallback, const juce::String& text)
{
    return (hint.isNotEmpty() ? hint : fallback) + "\n" + text;
}
} // namespace CPKHintText
