#include "tests/common/panes/routing/RoutingFixture.h"

// The drag steps on the real engine, driven by the pane positions a mouse would give.
struct RoutingDrag : RoutingPanes
{
    // Low in the pane: the module stays in the chain.
    int low() const { return routing->getHeight() - 20; }
    void moveOver (juce::Component* source, int module, int dx = 0)
    {
        routing->dragMove (source, slotCentre (module).withY (low()).translated (dx, 0));
    }
};

TEST_F (RoutingDrag, LeftOverTheAmpLandsBeforeItRightLandsAfterTheCabinet)
{
    auto& r = *routing;
    ASSERT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    auto* nr = r.getModuleButton (5);
    r.dragEnter (nr, slotCentre (5).withY (low()));
    EXPECT_EQ (r.getHighlightSlot(), 5);
    EXPECT_FALSE (r.isDragLifted());
    // Over its own slot first, then leftwards over the Amp.
    moveOver (nr, 5);
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ (r.getLastReorderFrom(), -1);
    moveOver (nr, 3);
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 5, 3, 4, 6, 7, 8 }));
    EXPECT_EQ (r.getLastReorderFrom(), 5);
    EXPECT_EQ (r.getLastReorderTo(), 3);
    r.dropped (nr, slotCentre (3).withY (low()));
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 5, 3, 4, 6, 7, 8 }));
    settle();

    // Pedal 2 dragged rightwards over the Amp lands after the Cabinet.
    auto* pedal = r.getModuleButton (2);
    r.dragEnter (pedal, slotCentre (2).withY (low()));
    moveOver (pedal, 2, -5);
    moveOver (pedal, 2);
    moveOver (pedal, 3);
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 5, 3, 4, 2, 6, 7, 8 }));
    r.dropped (pedal, slotCentre (3).withY (low()));
    EXPECT_EQ (r.getLastReorderFrom(), -1);
}

TEST_F (RoutingDrag, TheDisplacedSlotDoesNotSwapBackUntilTheDirectionTurns)
{
    auto& r = *routing;
    auto* delay = r.getModuleButton (7);
    r.dragEnter (delay, slotCentre (7).withY (low()));
    moveOver (delay, 7, -10);
    moveOver (delay, 8, -10); // rightwards over Reverb: Delay goes after it
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 3, 4, 5, 6, 8, 7 }));
    // Before the relayout Reverb's old slot still lies under the pointer; going on rightwards over it
    // keeps the order.
    moveOver (delay, 8, -5);
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 3, 4, 5, 6, 8, 7 }));
    // Turning back leftwards over it swaps them.
    moveOver (delay, 8, -15);
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    // Over its own slot the memory clears and nothing moves.
    settle();
    moveOver (delay, 7);
    EXPECT_EQ (r.getLastReorderFrom(), -1);
    EXPECT_EQ (r.getLastReorderTo(), -1);
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    r.dragExit (delay);
}

TEST_F (RoutingDrag, UpperHalfTakesTheModuleOutLowerHalfPutsItBack)
{
    auto& r = *routing;
    auto* nr = r.getModuleButton (5);
    ASSERT_TRUE (connected (5));
    r.dragEnter (nr, slotCentre (5).withY (10));
    EXPECT_TRUE (r.isDragLifted());
    r.dragMove (nr, slotCentre (5).withY (10));
    EXPECT_FALSE (connected (5));
    EXPECT_TRUE (r.isDragLifted());
    r.dragMove (nr, slotCentre (5).withY (r.getHeight() / 2 + 1));
    EXPECT_TRUE (connected (5));
    EXPECT_FALSE (r.isDragLifted());
    r.dragMove (nr, slotCentre (5).withY (10));
    r.dropped (nr, slotCentre (5).withY (10));
    EXPECT_FALSE (connected (5));
    settle();
    EXPECT_EQ (r.getModelNameLabel (5)->getY(), 185 - 17 - 13 - 55);
}

TEST_F (RoutingDrag, EnterHidesTheModuleExitShowsItAgainAndStrangersChangeNothing)
{
    auto& r = *routing;
    auto* mod = r.getModuleButton (6);
    r.dragEnter (mod, slotCentre (6).withY (low()));
    EXPECT_FALSE (mod->isVisible());
    EXPECT_FALSE (r.getModelNameLabel (6)->isVisible());
    EXPECT_FALSE (r.getSelectionFrame()->isVisible());
    EXPECT_FALSE (mod->isTooltipEnabled());
    r.dragExit (mod);
    EXPECT_TRUE (mod->isVisible());
    EXPECT_TRUE (r.getModelNameLabel (6)->isVisible());
    EXPECT_TRUE (r.getSelectionFrame()->isVisible());
    EXPECT_TRUE (mod->isTooltipEnabled());
    EXPECT_EQ (r.getHighlightFade(), 1);
    EXPECT_TRUE (r.deferredUpdateRequested.load());

    juce::Label stranger;
    r.getAnimator().cancelAllAnimations (true);
    r.dragEnter (&stranger, { 400, 150 });
    r.dragMove (&stranger, slotCentre (1).withY (10));
    EXPECT_EQ (order(), (std::array<int, 9> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_TRUE (connected (1));
    r.dropped (&stranger, { 400, 150 });
    EXPECT_EQ (r.getLastReorderFrom(), -1);
}

TEST_F (RoutingDrag, DropPutsTheButtonAtTheDropPointAndMovesItToItsSlot)
{
    auto& r = *routing;
    auto* nr = r.getModuleButton (5);
    r.dragEnter (nr, slotCentre (5).withY (low()));
    r.dropped (nr, { 300, 120 });
    // The move starts where the drag image was let go, towards the slot's place.
    const auto grab = nr->getDragStartPoint();
    EXPECT_EQ (nr->getPosition(), juce::Point<int> ((int) (300.0f - grab.x), (int) (120.0f - grab.y)));
    EXPECT_TRUE (nr->isVisible());
    EXPECT_TRUE (r.getAnimator().isAnimating (nr));
    EXPECT_EQ (r.getAnimator().getComponentDestination (nr).getPosition(), r.getModuleButtonTarget (5).toInt());
    r.getAnimator().cancelAllAnimations (true);
    EXPECT_EQ (nr->getPosition(), r.getModuleButtonTarget (5).toInt());
}

TEST_F (RoutingDrag, HighlightFadesInAndOutInFourteenTicks)
{
    auto& r = *routing;
    auto* nr = r.getModuleButton (5);
    r.dragEnter (nr, slotCentre (5).withY (low()));
    EXPECT_EQ (r.getHighlightAlpha(), 0.0f);
    int ticks = 0;
    while (r.isHighlightFading() && ticks < 100)
    {
        r.guiTick (gui);
        ++ticks;
    }
    EXPECT_EQ (ticks, 14);
    EXPECT_EQ (r.getHighlightAlpha(), 0.13f);
    r.dragExit (nr);
    ticks = 0;
    while (r.isHighlightFading() && ticks < 100)
    {
        r.guiTick (gui);
        ++ticks;
    }
    EXPECT_EQ (ticks, 14);
    EXPECT_EQ (r.getHighlightSlot(), -1);

    // A second drag before the fade-out ends starts again from 0 on its own slot.
    r.dragEnter (nr, slotCentre (5).withY (low()));
    r.dragExit (nr);
    r.guiTick (gui);
    r.dragEnter (r.getModuleButton (7), slotCentre (7).withY (low()));
    EXPECT_EQ (r.getHighlightSlot(), 7);
    EXPECT_EQ (r.getHighlightAlpha(), 0.0f);
    EXPECT_EQ (r.getHighlightFade(), 0);
    r.dragExit (r.getModuleButton (7));
}
