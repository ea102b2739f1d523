// The list-item deletion question on a display of its own, answered with a real click and real keys
// (xdotool): a click on its check box gives the box the focus, and Return must still answer.
#include "common/panes/shell/CPKAlertPanes.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/gui/ScreenInput.h"
#include "tests/support/IgnoreXErrors.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace plektra::test;

struct Answer
{
    int result = -1;
};

// The pane shown as its showModal shows it, run modally on this test's own turns of the loop.
struct OnScreenQuestion : ::testing::Test
{
    OwnXServer display;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<CPKListItemDeletionAlertPane> pane;
    std::shared_ptr<Answer> answer = std::make_shared<Answer>();

    void SetUp() override
    {
        display.start();
        ASSERT_TRUE (hasProgram ("xdotool")) << "scripts/deps.sh installs xdotool";
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ignoreXErrorsAsTheProgramDoes();
        pane = std::make_unique<CPKListItemDeletionAlertPane>();
        pane->addToDesktop (0);
        pane->centreWithSize (pane->getWidth(), pane->getHeight());
        pane->setVisible (true);
        pane->enterModalState (true, juce::ModalCallbackFunction::create ([a = answer] (int r) { a->result = r; }));
        pane->remove.grabKeyboardFocus();
        ASSERT_TRUE (settleUntil ([this] { return pane->remove.hasKeyboardFocus (false); }, 10));
        settle (300);
    }
    void TearDown() override
    {
        pane.reset();
        gui.reset();
        display.finish();
    }
    void clickBox()
    {
        pointerTo (pane->dontAsk.getScreenBounds().getCentre());
        pressButton (1);
        ASSERT_TRUE (settleUntil ([this] { return pane->dontAsk.getToggleState(); }, 10)) << "the click did not tick the box";
    }
};
} // namespace

// Return answers 1 (remove) once the box was clicked, and the box stays ticked for the caller; the
// same without a click.
TEST_F (OnScreenQuestion, ReturnRemovesAfterTheBoxWasClicked)
{
    clickBox();
    ASSERT_TRUE (pressKey (*pane, "Return")) << "the question's window never had the focus";
    ASSERT_TRUE (settleUntil ([this] { return answer->result >= 0; }, 10)) << "Return left the question open";
    EXPECT_EQ (answer->result, 1);
    EXPECT_TRUE (pane->dontAsk.getToggleState());
}

TEST_F (OnScreenQuestion, ReturnRemovesWithoutAClick)
{
    ASSERT_TRUE (pressKey (*pane, "Return")) << "the question's window never had the focus";
    ASSERT_TRUE (settleUntil ([this] { return answer->result >= 0; }, 10));
    EXPECT_EQ (answer->result, 1);
    EXPECT_FALSE (pane->dontAsk.getToggleState());
}

// Escape cancels, with the box as it was left.
TEST_F (OnScreenQuestion, EscapeCancelsAfterTheBoxWasClicked)
{
    clickBox();
    ASSERT_TRUE (pressKey (*pane, "Escape")) << "the question's window never had the focus";
    ASSERT_TRUE (settleUntil ([this] { return answer->result >= 0; }, 10)) << "Escape left the question open";
    EXPECT_EQ (answer->result, 0);
    EXPECT_TRUE (pane->dontAsk.getToggleState());
}
