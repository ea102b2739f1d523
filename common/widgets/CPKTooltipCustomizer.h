#pragma once

#include "common/app/CPKTextHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

// How one widget's hint behaves in the program's hint window: where it sits (offset from the
// widget's bottom-right corner), whether it waits for the delay, follows the widget, may show at
// all, or shows for a number of ticks without the mouse (after a keyboard step). A component that
// does not carry this never shows a hint.
class CPKTooltipCustomizer
{
public:
    virtual ~CPKTooltipCustomizer() = default;

    virtual void setTooltipOffset (int dx, int dy);
    virtual void applyTooltipOffset (int& x, int& y);
    // Returns the previous value; switching off cancels a pending forced show.
    virtual bool setTooltipEnabled (bool enabled);
    virtual bool isTooltipEnabled() { return tooltipEnabled; }
    // Shows this widget's hint for `ticks` GUI ticks even without the mouse over it.
    virtual void showTooltipNow (int ticks);
    virtual void setTooltipImmediate (bool immediate) { tooltipImmediate = immediate; }
    virtual bool isTooltipImmediate() { return tooltipImmediate; }
    // Counts a forced show down; true while it lasts.
    virtual bool takePendingShow();
    virtual juce::Component* getTooltipComponent() = 0;

    // Re-reads the hint under the mouse when one is shown (its text changed).
    void refreshShownTooltip();

    int tooltipOffsetX = 0, tooltipOffsetY = 0;
    int pendingShowCount = -1;
    bool tooltipEnabled = true;
    bool tooltipDelayed = true;
    bool tooltipFollows = false;
    bool tooltipImmediate = false;
};

// The hint-text helpers shared by the widgets: "##" marks a line break in the localised texts.
namespace CPKHintText
{
// Only the first "##" becomes a line feed (labels keep later markers as typed).
juce::String withFirstLineBreak (const juce::String& text);
// The tooltip string: hint (or `fallback` when the hint is empty), a line feed, then the text.
juce::String compose (const juce::String& hint, const juce::String& fallback, const juce::String& text);
} // namespace CPKHintText
