/*
 * Sends key presses straight to an open catalog pane and checks which model the engine holds
 * afterwards. The fixture puts a main window on the test's own display, and open shows a catalog
 * in it and asks for the focus. The tests then call keyPressed, pump the message loop and read the
 * engine. Where the pane gets no focus, a test skips instead of failing.
 */
#include "CatalogPaneFixture.h"

#include "common/panes/shell/CPKMainWindow.h"
#include "common/widgets/CPKTextButton.h"
#include "tests/common/gui/OwnXServer.h"

namespace
{
const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey), left (juce::KeyPress::leftKey),
    right (juce::KeyPress::rightKey);
} // namespace

// The keys act only while the catalog has the keyboard focus, which needs a window, on a display of
// its own: on the shared one other tests' windows take the focus in the middle of a key sequence.
struct CatalogKeys : CatalogPanes
{
    plektra::test::OwnXServer ownDisplay;
    std::unique_ptr<CPKMainWindow> window;

    void SetUp() override
    {
        // The display is up before the base SetUp starts the GUI, and the window comes last, over
        // the managers made there. TearDown runs the same steps backwards.
        ownDisplay.start();
        CatalogPanes::SetUp();
        mainWindowExists = true;
        window = std::make_unique<CPKMainWindow>();
        window->setVisible (true);
        pump (100);
    }
    void TearDown() override
    {
        window.reset();
        CatalogPanes::TearDown();
        ownDisplay.finish();
    }
    // The pane belongs to the window's main pane. The fixture's own main stays null here, so show
    // and catalog of the base fixture can't be used in its place.
    CPKCatalogBasePane& open (int kind)
    {
        auto* mainPane = window->getMainPane();
        mainPane->showCatalogPane (kind);
        pump();
        auto& pane = *dynamic_cast<CPKCatalogBasePane*> (mainPane->getCatalogPane (kind));
        pane.grabKeyboardFocus();
        return pane;
    }
};

TEST_F (CatalogKeys, ArrowsMoveWithinTheGridAndReturnOrSpaceKeepTheChoice)
{
    selectModel (7, engine->catalogToModelIndex (7, 0));
    auto& pane = open (6);
    if (! pane.hasKeyboardFocus (true))
        GTEST_SKIP() << "the display gives no keyboard focus";
    // From the top-left corner up and left change nothing; Escape is not the catalog's.
    EXPECT_TRUE (pane.keyPressed (up));
    EXPECT_TRUE (pane.keyPressed (left));
    EXPECT_EQ (currentPosition (7), 0);
    EXPECT_FALSE (pane.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (pane.keyPressed (juce::KeyPress ('a')));

    struct Step
    {
        juce::KeyPress key;
        int position; // the catalog position current afterwards
    };
    // The delay grid has four rows filled column by column, so a position is row + 4 * column:
    // down adds 1 and right adds 4, as in 2, 6, 10. From 10 neither right nor down finds a model;
    // left and down then give 6 and 7.
    const Step steps[] = {
        { down, 1 },  { juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), 2 },
        { right, 6 }, { right, 10 }, { right, 10 }, // the right edge
        { down, 10 }, // row 3, column 2 is the delay grid's empty position
        { left, 6 },  { down, 7 },   { down, 7 },   // the bottom edge
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (pane.keyPressed (step.key));
        pump();
        EXPECT_EQ (currentPosition (7), step.position) << step.key.getTextDescription();
    }
    EXPECT_TRUE (pane.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pump();
    EXPECT_FALSE (pane.isVisible());
    EXPECT_EQ (currentPosition (7), 7);

    auto& again = open (6);
    EXPECT_TRUE (again.keyPressed (up));
    EXPECT_TRUE (again.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    pump();
    EXPECT_FALSE (again.isVisible());
    EXPECT_EQ (currentPosition (7), 6);
}

TEST_F (CatalogKeys, TheFirstArrowOfACombinationCatalogWithoutSelectionTakesTheFirstCombination)
{
    int amp0 = -1, cab0 = -1;
    engine->getCombiModels (0, amp0, cab0);
    // Looks for a cabinet that forms no combination with amp0, starting behind cab0 and wrapping
    // at the last one. The loop ends only if there is such a cabinet.
    int cabinet = (cab0 + 1) % engine->getModelCount (4);
    while (engine->isCombination (amp0, cabinet))
        cabinet = (cabinet + 1) % engine->getModelCount (4);
    selectModel (3, amp0);
    selectModel (4, cabinet);
    auto& pane = open (4);
    if (! pane.hasKeyboardFocus (true))
        GTEST_SKIP() << "the display gives no keyboard focus";
    EXPECT_EQ (pane.getSelectedRow(), -1);
    EXPECT_TRUE (pane.keyPressed (right));
    pump();
    EXPECT_EQ (std::pair (pane.getSelectedRow(), pane.getSelectedColumn()), std::pair (0, 0));
    EXPECT_EQ (engine->getCurrentModel (3), amp0);
    EXPECT_EQ (engine->getCurrentModel (4), cab0);
    EXPECT_TRUE (pane.keyPressed (right));
    pump();
    // One column to the right in five rows is five combinations on: row 0, column 1 holds 0 + 1 *
    // 5.
    EXPECT_EQ (engine->findCombi (engine->getCurrentModel (3), engine->getCurrentModel (4)), 5);
    click (*pane.getButtonCancel());
    // Cancel goes back to the cabinet from before the opening, past both arrow steps.
    EXPECT_EQ (engine->getCurrentModel (4), cabinet);
}
