/*
 * Checks the routing page in both of its situations: alone, with its controls disabled, and beside
 * a main window whose routing view it finds and tunes. The first test compares the children with a
 * table and changes a control that has nothing to act on. The second follows values in both
 * directions, from view to sliders at construction and from sliders to view on a change, and then
 * destroys the main window under the page.
 */
#include "tests/common/panes/debugtabs/DebugTabFixture.h"
#include "tests/common/panes/routing/RoutingFixture.h"

#include "common/debug/CPKDebugRoutingPane.h"

namespace
{
// The index is what identifies a child, because names repeat: rows 4 and 6 are both
// "SliderStartSpeed", and row 6 is the one under the "end speed" label.
const TabRow routingRows[] = {
    { "ComboBoxUIStyle", nullptr, 20, 110, 150, 20 },
    { "LabelStartSpeed", "start speed", 310, 265, 80, 14 },
    { "LabelEndSpeed", "end speed\n", 310, 340, 75, 14 },
    { "LabelMsToSpendMoving", "ms to spend moving", 160, 340, 128, 14 },
    { "SliderStartSpeed", nullptr, 310, 295, 115, 22 },
    { "ComboBoxUnitTest", nullptr, 20, 185, 150, 20 },
    { "SliderStartSpeed", nullptr, 310, 370, 115, 22 },
    { "SliderMsToSpendMoving", nullptr, 160, 370, 129, 22 },
    { "ComboBoxAlign", nullptr, 20, 295, 120, 20 },
    { "LabelMsToSpendMoving", "align module's Y", 15, 265, 123, 15 },
    { "LabelMsToSpendFadeOut", "ms to spend fade-out", 160, 265, 128, 15 },
    { "SliderMsToSpendFadeOut", nullptr, 160, 295, 129, 22 },
    { "LabelRoutingAreaWidth", "routing space width", 15, 340, 138, 15 },
    { "SliderRoutingPaneWidth", nullptr, 15, 370, 125, 22 },
    { "LabelPlaybaskBuffer", "RACK", 5, 75, 100, 25 },
    { "LabelPlaybaskBuffer", "TEST", 5, 145, 100, 25 },
    { "LabelPlaybaskBuffer", "ROUTING SETTINGS", 5, 220, 176, 25 },
    { "LabelPlaybaskBuffer", "POPUP MENU or CATALOG", 5, 5, 260, 25 },
    { "ComboBoxUIStyle", nullptr, 20, 40, 150, 20 },
};
} // namespace

TEST_F (DebugTabs, RoutingWithoutARoutingViewShowsItsControlsDisabledAndChangesNothing)
{
    CPKDebugRoutingPane page;
    EXPECT_EQ (page.getName(), "DebugRoutingPane");
    EXPECT_EQ (page.getRoutingPane(), nullptr);
    for (int i = 0; i < 19; ++i)
        expectRow (page.getChild (i), routingRows[i], i);
    expectDebugLabel (*dynamic_cast<juce::Label*> (page.getChild (1)), 14.0f, false);
    expectDebugLabel (*dynamic_cast<juce::Label*> (page.getChild (16)), 18.0f, true);
    auto* rack = dynamic_cast<juce::ComboBox*> (page.getChild (0));
    // Id 0 means nothing is selected, so the box shows its placeholder text, checked next.
    EXPECT_EQ (rack->getSelectedId(), 0);
    EXPECT_EQ (rack->getTextWhenNothingSelected(), "2 racks: lower/lower");
    EXPECT_FALSE (rack->isItemEnabled (1));
    EXPECT_TRUE (rack->isItemEnabled (2));
    auto* align = dynamic_cast<juce::ComboBox*> (page.getChild (8));
    EXPECT_FALSE (align->isItemEnabled (1) || align->isItemEnabled (2));
    // The slider has two thumbs: the lower one sets the left margin and the upper one the right
    // margin.
    EXPECT_EQ (page.getWidthSlider()->getSliderStyle(), juce::Slider::TwoValueHorizontal);
    EXPECT_EQ (page.getStartSpeedSlider()->getTooltip().substring (0, 30), "a value to indicate the relati");
    for (auto* s : { page.getStartSpeedSlider(), page.getEndSpeedSlider(), page.getMovingSlider(), page.getFadeOutSlider(), page.getWidthSlider() })
        EXPECT_FALSE (s->isEnabled());
    // A disabled slider still takes a value from code and notifies, so this runs the page's
    // handler while there is no view to write to.
    page.getStartSpeedSlider()->setValue (0.5, juce::sendNotificationSync);
    page.setSize (500, 450);
    // The heading grows with the page, 176 * 500 / 450 = 195.6, rounded to 196, while the small
    // label checked next keeps its bounds.
    EXPECT_EQ (page.getChild (16)->getWidth(), 196);
    EXPECT_EQ (page.getChild (1)->getBounds(), juce::Rectangle<int> (310, 265, 80, 14));
    EXPECT_GT (inkedPixels (shoot (page, "routing")), 300);
}

namespace
{
// Builds on the fixture that has a main window and adds a copy of the nine slot rectangles, so
// that layouts can be compared before and after a change.
struct RoutingTab : RoutingPanes
{
    std::array<juce::Rectangle<int>, 9> slots() const { return routing->getSlotBounds(); }
};
} // namespace

TEST_F (RoutingTab, TheTabFindsTheMainWindowsRoutingViewAndTunesIt)
{
    CPKDebugRoutingPane page;
    ASSERT_EQ (page.getRoutingPane(), routing);
    // The controls show the routing view's values, and showing them wrote nothing back.
    EXPECT_DOUBLE_EQ (page.getFadeOutSlider()->getValue(), 300.0);
    EXPECT_DOUBLE_EQ (page.getMovingSlider()->getValue(), 450.0);
    // A tolerance is needed because the view holds these speeds as floats, and 0.2f widened to
    // double is not exactly 0.2.
    EXPECT_NEAR (page.getStartSpeedSlider()->getValue(), 0.2, 1e-6);
    EXPECT_NEAR (page.getEndSpeedSlider()->getValue(), 0.8, 1e-6);
    EXPECT_DOUBLE_EQ (page.getWidthSlider()->getMaxValue(), 816.0);
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (page.getChild (0))->getSelectedId(), 2);
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (page.getChild (5))->getSelectedId(), 1);
    // Zero margins show that filling the width slider did not send its range back to the view as a
    // change.
    EXPECT_EQ (routing->routingLeftMargin, 0);
    EXPECT_EQ (routing->routingRightMargin, 0);

    const auto before = slots();
    page.getStartSpeedSlider()->setValue (0.35, juce::sendNotificationSync);
    page.getEndSpeedSlider()->setValue (0.6, juce::sendNotificationSync);
    page.getMovingSlider()->setValue (600, juce::sendNotificationSync);
    page.getFadeOutSlider()->setValue (123, juce::sendNotificationSync);
    // The exact comparison holds because the slider's double is narrowed to the same float as the
    // literal.
    EXPECT_EQ (routing->startSpeed, 0.35f);
    EXPECT_EQ (routing->endSpeed, 0.6f);
    EXPECT_EQ (routing->msToSpendMoving, 600);
    EXPECT_EQ (routing->msToSpendFadeOut, 123);
    EXPECT_EQ (slots(), before) << "timing values move nothing";

    // Margins 40 and 116: the modules are laid out anew inside them.
    page.getWidthSlider()->setMinAndMaxValues (40, 700, juce::sendNotificationSync);
    EXPECT_EQ (routing->routingLeftMargin, 40);
    // The right margin is counted from the slider's maximum: 816 - 700 = 116.
    EXPECT_EQ (routing->routingRightMargin, 116);
    // Both start at the far extreme so that the first slot replaces them. Empty rectangles are
    // skipped, since one lying at 0 would pull left down to 0.
    int left = std::numeric_limits<int>::max(), right = 0;
    for (auto& s : slots())
        if (! s.isEmpty())
        {
            left = std::min (left, s.getX());
            right = std::max (right, s.getRight());
        }
    // The leftmost module must sit exactly on the margin; on the right, modules need only stay
    // within theirs.
    EXPECT_EQ (left, 40);
    EXPECT_LE (right, routing->getWidth() - 116);
    EXPECT_NE (slots(), before);

    // The routing view may go first: the tab then changes only itself.
    main.reset();
    // The page must have let go of the view by itself. The two calls after this would otherwise
    // reach a destroyed object.
    EXPECT_EQ (page.getRoutingPane(), nullptr);
    page.getWidthSlider()->setMinAndMaxValues (10, 800, juce::sendNotificationSync);
    page.refreshFromRoutingPane();
}
