#include "common/panes/effect/CPKFXRoutingLayout.h"

#include <gtest/gtest.h>

namespace L = CPKFXRoutingLayout;

namespace
{
// Eight slotted modules (all but the Cabinet) with the given widths, in the given chain order.
L::SlotInput eightSlots (int width, std::array<int, 9> order = { 0, 1, 2, 3, 4, 5, 6, 7, 8 })
{
    L::SlotInput in;
    in.paneWidth = 812;
    in.paneHeight = 185;
    in.order = order;
    for (int m = 0; m < 9; ++m)
    {
        in.slotted[(size_t) m] = m != 4;
        in.buttonWidths[(size_t) m] = width;
    }
    return in;
}
} // namespace

TEST (RoutingLayout, SlotsFillTheRowInChainOrderAndTheCabinetHasNone)
{
    struct Case
    {
        std::array<int, 9> order;
        std::array<int, 9> expectedX; // by module; the Cabinet's is unused
    };
    const Case cases[] = {
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, { 0, 101, 202, 303, 0, 404, 505, 606, 707 } },
        // Noise reduction moved before the Amp, the Tuner last.
        { { 1, 2, 5, 3, 4, 6, 7, 8, 0 }, { 707, 0, 101, 303, 0, 202, 404, 505, 606 } },
        // The Cabinet anywhere in the order adds no width.
        { { 4, 0, 1, 2, 3, 5, 6, 7, 8 }, { 0, 101, 202, 303, 0, 404, 505, 606, 707 } },
    };
    for (const auto& c : cases)
    {
        std::array<juce::Rectangle<int>, 9> slots;
        ASSERT_TRUE (L::computeSlots (eightSlots (100, c.order), slots));
        for (int m = 0; m < 9; ++m)
        {
            SCOPED_TRACE (m);
            if (m == 4)
            {
                EXPECT_TRUE (slots[4].isEmpty());
                EXPECT_EQ (slots[4].getPosition(), juce::Point<int> (0, 0));
                continue;
            }
            EXPECT_EQ (slots[(size_t) m], juce::Rectangle<int> (c.expectedX[(size_t) m], 0, 101, 185));
        }
    }
}

TEST (RoutingLayout, CappedSlotsShareTheirExcessWithEverySlot)
{
    // Amp 400 and the others 50: scale 812 / 750; the Amp's 433 is cut to 180, the 253 pixels cut off
    // are shared out (31 each) to all eight, the Amp included.
    auto in = eightSlots (50);
    in.buttonWidths[3] = 400;
    std::array<juce::Rectangle<int>, 9> slots;
    ASSERT_TRUE (L::computeSlots (in, slots));
    EXPECT_EQ (slots[3].getWidth(), 180 + 31);
    EXPECT_EQ (slots[0].getWidth(), 54 + 31);
    EXPECT_EQ (slots[3].getX(), 3 * 85);

    // Another module is capped at 140.
    in = eightSlots (50);
    in.buttonWidths[6] = 400; // 433 -> 140, excess 293, share 36
    ASSERT_TRUE (L::computeSlots (in, slots));
    EXPECT_EQ (slots[6].getWidth(), 140 + 36);
    EXPECT_EQ (slots[7].getWidth(), 54 + 36);
}

TEST (RoutingLayout, MarginsBoundTheRow)
{
    auto in = eightSlots (100);
    in.leftMargin = 100;
    in.rightMargin = 50;
    std::array<juce::Rectangle<int>, 9> slots;
    ASSERT_TRUE (L::computeSlots (in, slots));
    EXPECT_EQ (slots[0].getX(), 100);
    EXPECT_EQ (slots[0].getWidth(), 82); // 662 / 800 of 100
    EXPECT_EQ (slots[8].getRight(), 100 + 8 * 82);
    EXPECT_LE (slots[8].getRight(), 762);
}

TEST (RoutingLayout, NoWidthYetKeepsTheSlotsAsTheyWere)
{
    std::array<juce::Rectangle<int>, 9> slots;
    slots.fill ({ 5, 0, 7, 185 });
    EXPECT_FALSE (L::computeSlots (eightSlots (0), slots));
    for (auto& s : slots)
        EXPECT_EQ (s, juce::Rectangle<int> (5, 0, 7, 185));

    // A wrong module number in the order is passed over.
    auto in = eightSlots (100, { 0, 1, 2, 3, 4, 5, 6, 7, 42 });
    EXPECT_TRUE (L::computeSlots (in, slots));
    EXPECT_EQ (slots[8].getX(), 0);
}

TEST (RoutingLayout, LiftBarLabelAnchorsAndFrame)
{
    EXPECT_EQ (L::barLine (185), 138);
    EXPECT_EQ (L::lift (185, false), 55);
    EXPECT_EQ (L::lift (185, true), 0);

    const juce::Rectangle<int> slot (101, 0, 101, 185);
    EXPECT_EQ (L::modelLabelPosition (slot, 61, 17, 0), juce::Point<float> (121.0f, 155.0f));
    EXPECT_EQ (L::modelLabelPosition (slot, 61, 17, 55), juce::Point<float> (121.0f, 100.0f));

    // Tallest button taller than half the slot: connected bottoms 13 above the slot's bottom.
    const auto t = L::buttonTarget (slot, 102, 98, 132, 0);
    EXPECT_EQ (t, juce::Point<float> (101.0f, 171.0f - 98.0f)); // (int) -0.5 is 0
    EXPECT_EQ (L::buttonTarget (slot, 102, 98, 132, 55).y, t.y - 55.0f);
    // Tallest button lower than half the slot: its centre at three quarters of the slot less 13.
    EXPECT_EQ (L::buttonTarget (slot, 60, 60, 60, 0), juce::Point<float> (121.0f, 60.0f - 60.0f + 92 + 10 + 16 - 23));

    EXPECT_EQ (L::selectionFrameBounds (slot, 1, 73, 61, 17, 98), juce::Rectangle<int> (101, 78, 101, 96));
    EXPECT_EQ (L::selectionFrameBounds (slot, 3, 73, 160, 17, 98), juce::Rectangle<int> (101, 78, 165, 96));
}

TEST (RoutingLayout, ArrowsSitOnTheBarAtTheSlotEdgeAndTheFirstLiesOutside)
{
    const int c = L::barLine (185);
    const auto first = L::connectorArrow ({ 0, 0, 101, 185 }, c).getBounds();
    EXPECT_LT (first.getRight(), 0.0f);
    const auto other = L::connectorArrow ({ 101, 0, 101, 185 }, c).getBounds();
    EXPECT_EQ (other, juce::Rectangle<float> (95.0f, (float) c - 15.0f, 20.0f, 17.0f));
    EXPECT_EQ (other.getRight(), 101.0f + 14.0f);
}
