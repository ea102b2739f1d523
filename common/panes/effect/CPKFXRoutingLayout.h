#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The arithmetic of the routing view, apart from any component: slots side by side in chain order,
// where a module button, its model name and the selection frame go in a slot, and the arrow on the
// signal bar. Truncations and single-precision steps are those the view's pictures were laid out with.
namespace CPKFXRoutingLayout
{
constexpr int numModules = 9;
constexpr int ampModule = 3;
constexpr int cabinetModule = 4;
constexpr int ampCap = 180;
constexpr int moduleCap = 140;

struct SlotInput
{
    int paneWidth = 0, paneHeight = 0;
    int leftMargin = 0, rightMargin = 0;
    std::array<int, numModules> buttonWidths {};
    std::array<bool, numModules> slotted {};
    std::array<int, numModules> order {}; // module numbers by chain position
};

// The nine slots, by module number; an unslotted module's slot is empty. False, and `slots` left
// as it was, when the slotted buttons have no width yet: there is nothing to share the row by.
bool computeSlots (const SlotInput& in, std::array<juce::Rectangle<int>, numModules>& slots);

// The signal bar's line: k + k / 2 with k = H / 2.
inline int barLine (int paneHeight) noexcept
{
    const int k = (int) ((float) paneHeight * 0.5f);
    return k + (int) ((float) k * 0.5f);
}
// How far a module taken out of the chain sits above its place.
inline int lift (int slotHeight, bool connected) noexcept { return connected ? 0 : slotHeight / 3 - 6; }

// The top-left corner of a button in its slot; maxHeight is the tallest module button's height.
juce::Point<float> buttonTarget (const juce::Rectangle<int>& slot, int buttonWidth, int buttonHeight, int maxHeight,
                                 int liftBy) noexcept;
// The top-left corner of a model name of that size under its button.
juce::Point<float> modelLabelPosition (const juce::Rectangle<int>& slot, int labelWidth, int labelHeight,
                                       int liftBy) noexcept;
// The frame around the selected module.
juce::Rectangle<int> selectionFrameBounds (const juce::Rectangle<int>& slot, int module, int selectedY, int labelWidth,
                                           int labelHeight, int buttonHeight) noexcept;
// The arrow at a slot's left edge on the bar at line c; a slot at the pane's left edge gets it
// outside the pane.
juce::Path connectorArrow (const juce::Rectangle<int>& slot, int c);
} // namespace CPKFXRoutingLayout
