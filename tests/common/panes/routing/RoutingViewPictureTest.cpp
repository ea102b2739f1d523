#include "tests/common/panes/routing/RoutingFixture.h"

#include "common/panes/effect/CPKFXPane.h"
#include "tests/support/TestSupport.h"

#include <chrono>

// The view as it is drawn, checked from the outside: a PNG of the routing area and the slot widths go
// to a script that finds the signal bar and the buttons' rims in the picture with PIL and works the
// slots out again from the widths.
TEST_F (RoutingPanes, TheDrawnViewShowsTheBarAndEachButtonCentredInItsSlot)
{
    auto& r = *routing;
    auto* fx = main->getFxPane();
    const auto area = fx->getLocalArea (&r, r.getLocalBounds());
    const auto picture = fx->createComponentSnapshot (fx->getLocalBounds(), true).getClippedImage (area);
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("routing_artefacts");
    dir.createDirectory();
    const auto png = dir.getChildFile ("routing_view.png");
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    const auto state = r.readChainState();
    juce::String facts;
    facts << "width " << r.getWidth() << "\nheight " << r.getHeight() << "\nselected " << state.selected << "\norder";
    for (int m : state.order)
        facts << " " << m;
    for (int m = 0; m < 9; ++m)
    {
        auto* b = r.getModuleButton (m);
        facts << "\nmodule " << m << " " << b->getWidth() << " " << (r.isSlotted (m) ? 1 : 0) << " "
              << (state.connected[(size_t) m] ? 1 : 0) << " " << b->getY() << " " << b->getDrawnWidth();
    }
    const auto factsFile = dir.getChildFile ("routing_view.txt");
    factsFile.replaceWithText (facts + "\n");

    std::string out;
    const int rc = plektra::test::runProgram ({ PLEKTRA_PYTHON, ROUTING_TEST_DIR "/routing_view.py", png.getFullPathName().toStdString(),
                                                factsFile.getFullPathName().toStdString() },
                                              &out);
    EXPECT_EQ (rc, 0) << out;
}

namespace
{
// How long the moving buttons take to stand at their targets, sampled on a running message loop.
int msUntilSettled (CPKFXRoutingPane& r, std::initializer_list<int> modules)
{
    std::vector<juce::Point<int>> targets;
    for (int m : modules)
        targets.push_back (r.getModuleButtonTarget (m).toInt());
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        bool there = true;
        size_t i = 0;
        for (int m : modules)
            there = there && r.getModuleButton (m)->getPosition() == targets[i++];
        const auto ms = (int) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
        if (there || ms > 3000)
            return ms;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
}
} // namespace

TEST_F (RoutingPanes, MovesTakeTheirTimeAndHalfOfItAfterASelection)
{
    auto& r = *routing;
    constexpr int tick = CPKGuiManager::tickPeriodMs;
    // Delay after Reverb: both buttons change places.
    ASSERT_TRUE (engine->moveModuleToPosition (7, 8, nullptr, nullptr, true, true));
    gui->tick();
    ASSERT_TRUE (r.getAnimator().isAnimating (r.getModuleButton (7)));
    const int full = msUntilSettled (r, { 7, 8 });
    EXPECT_GE (full, 450 - tick);
    EXPECT_LE (full, 450 + 2 * tick + 20) << "under a busy machine the timer may fire late";

    // The order back, then a selection notice before the tick: the same moves in half the time.
    ASSERT_TRUE (engine->moveModuleToPosition (7, 7, nullptr, nullptr, true, true));
    engine->setSelectedModule (6, false);
    gui->tick();
    const int half = msUntilSettled (r, { 7, 8 });
    EXPECT_GE (half, 225 - tick);
    EXPECT_LE (half, 225 + 2 * tick + 20);
    // The frame jumps at once.
    EXPECT_EQ (r.getSelectionFrame()->getBounds(), r.getSelectionFrameBounds (6));
}
