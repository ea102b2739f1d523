/*
 * Exercises the small widgets without a real mouse or real time: sizes, texts and picture
 * positions are read back through getters, and whatever changes with time is moved by hand through
 * the shared CPKWidgetClock. The Widgets fixture starts JUCE, answers the clock's two questions
 * with yes and turns the clock in 20 ms steps, so blinking, scrolling and hint delays come out the
 * same on each run. Hovering is simulated by replacing a tooltip window's componentUnderMouse or
 * by calling the table's drag handlers directly. The last two tests need no clock and stand
 * outside the fixture.
 */
#include "common/widgets/CPKDragEditLabel.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKGroup.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTableListBox.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKTooltipWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct Widgets : ::testing::Test
{
    // Declared first, so JUCE is running before a test touches a component and is shut down after
    // the other members are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    CPKWidgetClock& clock = CPKWidgetClock::get();
    void SetUp() override
    {
        clock.mainWindowActive = [] { return true; };
        clock.hintsShown = [] { return true; };
    }
    void TearDown() override
    {
        // The fixture holds the clock only by reference, so lambdas assigned in SetUp or replaced
        // inside a test would stay in it after the test ends.
        clock.mainWindowActive = nullptr;
        clock.hintsShown = nullptr;
    }
    // Time passes only through here: n calls of 20 ms each, so ticks (25) is 500 ms. Single steps
    // matter, because several tests check the state one tick before and one tick after a change.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            clock.tick (20);
    }
};

// The count is a plain field so that a test can empty the table while it is in use; the table must
// then be told through updateContent.
struct Rows : juce::TableListBoxModel
{
    int rows = 50;
    int getNumRows() override { return rows; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
};
} // namespace

TEST_F (Widgets, LabelHintsAndTextsTurnMarkersIntoLineBreaks)
{
    CPKLabel label ("Caption", "x");
    label.setHintText ("one##two##three");
    // In a label's hint only the first marker becomes a line break, and one more break is added at
    // the end; setText below converts both markers.
    EXPECT_EQ (label.getTooltip(), "one\ntwo##three\n");
    label.setText ("one##two##three", false);
    EXPECT_EQ (label.getText(), "one\ntwo\nthree");
    CPKLabel plain ("Name");
    plain.setTooltip ("tip");
    // The label's name serves as the first line here, with the tooltip text under it.
    EXPECT_EQ (plain.getTooltip(), "Name\ntip");
}

TEST_F (Widgets, DragEditLabelConstrainsTypedAndSteppedValues)
{
    CPKDragEditLabel label ("level");
    label.setRange (0.0, 127.0, 1.0);
    struct Row
    {
        const char* typed;
        double expected;
    };
    for (auto r : { Row { "  12.6abc", 13.0 }, Row { "-5", 0.0 }, Row { "300", 127.0 }, Row { "", 0.0 } })
    {
        SCOPED_TRACE (r.typed);
        // Text goes through three steps: parse, constrain, set. "  12.6abc" parses to 12.6 despite
        // the spaces and letters, then the interval of 1 rounds it to 13; -5 and 300 are moved to
        // the nearer end of 0 to 127.
        label.setValue (label.constrain (CPKDragEditLabel::getValueFromText (r.typed)), false);
        EXPECT_DOUBLE_EQ (label.getValue(), r.expected);
    }
    // Decimal places by interval; an interval too small to show stops at 0 places instead of looping.
    struct Places
    {
        double interval;
        int places;
    };
    // Seven places is the most that is given: 1e-7 needs all of them, and an interval of 0 gets
    // them too.
    for (auto p : { Places { 1.0, 0 }, Places { 0.1, 1 }, Places { 0.25, 2 }, Places { 0.0, 7 }, Places { 1e-9, 0 }, Places { 1e-7, 7 } })
    {
        SCOPED_TRACE (p.interval);
        EXPECT_EQ (CPKDragEditLabel::decimalPlacesFor (p.interval), p.places);
    }
    label.setRange (0.0, 10.0, 0.25);
    label.setValue (2.5, false);
    // The interval decides the places, not the value: 0.25 needs two, so 2.5 is written with a
    // trailing zero.
    EXPECT_EQ (label.getText(), "2.50");
    // An empty range pins the value to the minimum.
    label.setRange (5.0, 5.0, 1.0);
    // No setValue is needed: setRange itself moves the 2.5 held from before to 5.0.
    EXPECT_DOUBLE_EQ (label.getValue(), 5.0);
}

TEST_F (Widgets, ButtonStripCellsRowsAndBlinking)
{
    // Three columns by two rows: 90 / 3 and 60 / 2 give the 30 by 30 cell that the button takes as
    // its size.
    juce::Image strip (juce::Image::ARGB, 90, 60, true);
    CPKTextButton button ("b");
    button.setButtonImage (&strip, 2);
    EXPECT_EQ (button.getWidth(), 30);
    EXPECT_EQ (button.getHeight(), 30);
    EXPECT_EQ (button.columnFor (true, true), 2);
    EXPECT_EQ (button.columnFor (true, false), 1);
    EXPECT_EQ (button.columnFor (false, false), 0);

    button.startBlinking (1, 500);
    EXPECT_EQ (button.rowShown(), 1); // shown at once
    std::vector<int> seen;
    // seen[i] is the row after (i + 1) * 20 ms. The half period of 250 ms falls between two ticks,
    // so the samples next to a change are left out: seen[11] is 240 ms, seen[13] is 280 ms, and
    // the second change is bracketed by seen[24] at 500 ms and seen[26] at 540 ms.
    for (int i = 0; i < 40; ++i)
    {
        clock.tick (20);
        seen.push_back (button.rowShown());
    }
    // 250 ms of the current row, then 250 ms of the blink row, in turn
    EXPECT_EQ (seen[0], 0);
    EXPECT_EQ (seen[11], 0);
    EXPECT_EQ (seen[13], 1);
    EXPECT_EQ (seen[24], 1);
    EXPECT_EQ (seen[26], 0);
    // Row -1 ends the blinking, and the button's own row 0 returns without waiting for a tick.
    button.startBlinking (-1, 500);
    EXPECT_EQ (button.rowShown(), 0);
    // Periods below 2 ms would divide by zero; they count as 2 ms.
    button.startBlinking (1, 1);
    // No row is compared here; the check is that the ticks return at all.
    ticks (3);
    SUCCEED();
    // A row past the strip shows the last row.
    button.startBlinking (-1, 500);
    button.setImageRow (7);
    EXPECT_EQ (button.rowShown(), 1);
}

TEST_F (Widgets, ButtonHintBecomesTheFirstLinesOfItsTooltip)
{
    CPKTextButton button ("b");
    button.setHintText ("a##b##c");
    // A button's hint converts both markers, unlike a label's. The closing line break is what lets
    // a later setTooltip text start on its own line.
    EXPECT_EQ (button.getTooltip(), "a\nb\nc\n");
    button.setTooltip ("x");
    EXPECT_EQ (button.getTooltip(), "a\nb\nc\nx");
}

TEST_F (Widgets, SliderPicturesArePlacedByTheValue)
{
    juce::Image back (juce::Image::ARGB, 100, 20, true), thumb (juce::Image::ARGB, 10, 20, true), extra (juce::Image::ARGB, 100, 20, true);
    CPKSlider slider ("s", &thumb, &back, nullptr);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getWidth(), 100);
    // The thumb travels 100 - 10 = 90 pixels, so half way is x 45.
    EXPECT_EQ (slider.layoutFor (0.5).thumb.getX(), 45);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    juce::Image tall (juce::Image::ARGB, 20, 100, true);
    slider.setSliderImages (&thumb, &tall, nullptr);
    slider.setImageOffset (0, 12);
    EXPECT_EQ (slider.layoutFor (1.0).thumb.getY(), 12);
    // Vertical sliders have their maximum at the top: travel is 100 - 20 = 80, and the offset of
    // 12 is added at both ends, giving 12 and 92.
    EXPECT_EQ (slider.layoutFor (0.0).thumb.getY(), 100 - 20 + 12);

    // The level bar: nothing at the minimum; w + shift wide wherever the picture is offset.
    slider.setSliderImages (&thumb, &back, &extra);
    slider.setImageOffset (-14, 12);
    slider.widenFillBelowHalf = true;
    // The minimum stays empty even with widenFillBelowHalf on; the extra 10 pixels appear at 0.3
    // (30 + 10) and are gone again at 0.7.
    EXPECT_TRUE (slider.layoutFor (0.0).extraSource.isEmpty());
    EXPECT_EQ (slider.layoutFor (0.3).extraDestination.getWidth(), 30 + 10);
    EXPECT_EQ (slider.layoutFor (0.7).extraDestination.getWidth(), 70);
    EXPECT_EQ (slider.layoutFor (0.7).extraDestination.getX(), -14);
}

TEST_F (Widgets, SliderWithoutAThumbStillDrawsItsTrack)
{
    juce::Image back (juce::Image::ARGB, 40, 10, false);
    // The image was created without clearing its memory, so its pixels are undefined until this
    // fill.
    back.clear (back.getBounds(), juce::Colours::red);
    CPKSlider slider ("s", nullptr, &back, nullptr);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    const auto shot = slider.createComponentSnapshot (slider.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (20, 5).getRed(), 255);
}

TEST_F (Widgets, ComplexSliderReadsBalancePercentAndFrequency)
{
    CPKComplexSlider slider ("c");
    slider.setRange (-1.0, 1.0, 0.01);
    slider.fixedTextMode = true;
    struct Row
    {
        int kind;
        const char* typed;
        double expected;
    };
    // Kind 0 reads a side letter and hundredths, L50 being -0.5, and a letter alone means fully to
    // that side. Kind 3 turns 538.33 into 100 with or without the unit, although the range ends at
    // 1: reading text does not clamp. An unknown kind gives 0.
    for (auto r : { Row { 0, "L50", -0.5 }, Row { 0, "R25", 0.25 }, Row { 0, "C", 0.0 }, Row { 0, "L", -1.0 }, Row { 0, "R", 1.0 },
                    Row { 1, "50%", 0.5 }, Row { 3, "538.33Hz", 100.0 }, Row { 3, "538.33", 100.0 }, Row { 9, "5", 0.0 } })
    {
        SCOPED_TRACE (r.typed);
        slider.valueTextKind = r.kind;
        EXPECT_NEAR (slider.getValueFromText (r.typed), r.expected, 1e-3);
    }
}

TEST_F (Widgets, TableScrollsAfterHalfASecondAndNotWithoutRows)
{
    Rows model;
    CPKTableListBox table ("t", &model);
    table.setSize (200, 300);
    table.setRowHeight (20);
    table.updateContent();
    // 50 rows of 20 pixels are far taller than the table, and starting at the bottom leaves room
    // to scroll up.
    table.setVerticalPosition (1.0);
    juce::StringArray files { "/tmp/a.wav" };
    table.fileDragEnter (files, 10, 30);
    EXPECT_TRUE (table.isDragHovering());
    table.fileDragMove (files, 10, table.getHeaderHeight() + 2);
    // The step is a fraction of the whole list, one row of 50, and negative because the pointer is
    // just under the header.
    EXPECT_DOUBLE_EQ (table.getScrollStep(), -1.0 / 50.0);
    const double before = table.getVerticalPosition();
    ticks (25); // 500 ms of delay
    EXPECT_DOUBLE_EQ (table.getVerticalPosition(), before);
    ticks (2);
    EXPECT_LT (table.getVerticalPosition(), before);
    table.fileDragMove (files, 10, 150);
    EXPECT_DOUBLE_EQ (table.getScrollStep(), 0.0);
    table.fileDragExit (files);
    EXPECT_FALSE (table.isDragHovering());

    // One row's share of an empty list would be a division by zero, so the step has to stay 0
    // here.
    model.rows = 0;
    table.updateContent();
    table.fileDragEnter (files, 10, 30);
    table.fileDragMove (files, 10, table.getHeaderHeight() + 2);
    EXPECT_DOUBLE_EQ (table.getScrollStep(), 0.0);
    table.fileDragExit (files);
}

TEST_F (Widgets, HintShowsAfterTheDelayOrAtOnceWhileOperated)
{
    // The window as a child of a pane here: tests keep off the desktop's window manager.
    juce::Component pane;
    pane.setSize (400, 300);
    CPKTooltipWindow window (&pane);
    CPKTextButton button ("b");
    pane.addAndMakeVisible (button);
    button.setSize (30, 20);
    button.setHintText ("Plays the song.");
    juce::Component* under = &button;
    // Captured by reference, so assigning to under moves the simulated mouse.
    window.componentUnderMouse = [&] { return under; };
    ticks (1); // arms the delay
    // After the arming tick the delay is 60 ticks, 1200 ms: still hidden at the 59th, shown at the
    // 60th.
    ticks (59);
    EXPECT_FALSE (window.isVisible());
    ticks (1);
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getShownText(), button.getTooltip());

    under = nullptr;
    ticks (1);
    EXPECT_FALSE (window.isVisible());

    // Immediate (a knob being dragged): at the next tick; hiding clears the flag.
    under = &button;
    button.setTooltipImmediate (true);
    ticks (1);
    EXPECT_TRUE (window.isVisible());
    under = nullptr;
    ticks (1);
    EXPECT_FALSE (button.isTooltipImmediate());

    // Forced for 100 ticks while the mouse is elsewhere.
    button.showTooltipNow (100);
    ticks (1);
    EXPECT_TRUE (window.isVisible());
    // The tick that showed the hint counts as the first of the 100, so it is still up after 99
    // more and goes with the next.
    ticks (99);
    EXPECT_TRUE (window.isVisible());
    ticks (1);
    EXPECT_FALSE (window.isVisible());

    // Hints switched off hide at the next tick.
    button.showTooltipNow (100);
    ticks (1);
    // Most of the forced ticks are still left at this point; the switch overrides them.
    clock.hintsShown = [] { return false; };
    ticks (1);
    EXPECT_FALSE (window.isVisible());
}

// The library's own widgets carry no customizer: their tooltips show only inside an area marked
// for them, after the same delay, drawn at the widget's bottom-right corner.
TEST_F (Widgets, PlainWidgetsShowTheirTooltipsOnlyInAMarkedArea)
{
    juce::Component pane;
    pane.setSize (400, 300);
    CPKTooltipWindow window (&pane);
    juce::Component marked, unmarked;
    pane.addAndMakeVisible (marked);
    pane.addAndMakeVisible (unmarked);
    marked.setBounds (0, 0, 200, 150);
    unmarked.setBounds (200, 0, 200, 150);
    CPKTooltipWindow::showPlainTooltipsIn (marked);
    juce::HyperlinkButton inside ("JUCE API", juce::URL ("https://docs.juce.com/master/index.html"));
    juce::HyperlinkButton outside ("JUCE FORUM", juce::URL ("https://forum.juce.com/"));
    marked.addAndMakeVisible (inside);
    unmarked.addAndMakeVisible (outside);
    inside.setBounds (30, 40, 50, 18);
    outside.setBounds (30, 40, 50, 18);
    // The mark is set on the parent, before the button was added to it, and still covers the
    // button.
    EXPECT_TRUE (CPKTooltipWindow::showsPlainTooltips (inside));
    EXPECT_FALSE (CPKTooltipWindow::showsPlainTooltips (outside));

    juce::Component* under = &outside;
    window.componentUnderMouse = [&] { return under; };
    ticks (200);
    EXPECT_FALSE (window.isVisible()) << "a plain widget outside the marked area showed its tooltip";

    under = &inside;
    // One arming tick and 59 of the delay; the 61st tick shows the hint.
    ticks (60);
    EXPECT_FALSE (window.isVisible()) << "shown before the delay";
    ticks (1);
    ASSERT_TRUE (window.isVisible());
    EXPECT_EQ (window.getShownText(), "https://docs.juce.com/master/index.html");
    // The button's right edge is 30 + 50 and its bottom 40 + 18; the marked area starts at the
    // pane's origin, so nothing is added.
    EXPECT_EQ (window.getPosition(), juce::Point<int> (80, 58));
    const auto drawn = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    // A box with only a fill and a border has very few colours, while smoothed letter edges add
    // many, so counting colours reveals whether text was drawn.
    std::set<juce::uint32> colours;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            colours.insert (drawn.getPixelAt (x, y).getARGB());
    EXPECT_GT (window.getWidth(), 100) << "the box does not hold the address";
    EXPECT_GT (colours.size(), 3u) << "the hint box is drawn without its text";

    under = &outside;
    ticks (1);
    EXPECT_FALSE (window.isVisible());
    clock.hintsShown = [] { return false; };
    under = &inside;
    ticks (200);
    EXPECT_FALSE (window.isVisible()) << "hints switched off still show plain tooltips";
}

TEST (CPKLookAndFeel, ThreeSliceSizeRowsByHeight)
{
    // Both sides of each limit: size 1 covers heights 22 to 31, size 2 starts at 32.
    for (auto [h, size] : { std::pair { 21, 0 }, std::pair { 22, 1 }, std::pair { 31, 1 }, std::pair { 32, 2 } })
    {
        SCOPED_TRACE (h);
        EXPECT_EQ (CPKLookAndFeel::sliceSizeForHeight (h), size);
    }
    EXPECT_EQ (CPKLookAndFeel::faceStateFor (false, true), 0);
}

TEST (CPKGeneralImageComponent, SizesAndTransforms)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CPKGeneralImageComponent empty;
    EXPECT_EQ (empty.getWidth(), 1);
    juce::Image amp (juce::Image::ARGB, 100, 40, true), cab (juce::Image::ARGB, 120, 60, true);
    CPKCombiImageComponent combi (&amp, &cab);
    // The pictures are stacked: the wider one gives the width, 40 + 60 the height. The narrower
    // amp is centred at (120 - 100) / 2 = 10 and the cabinet starts below it at y 40.
    EXPECT_EQ (combi.getWidth(), 120);
    EXPECT_EQ (combi.getHeight(), 100);
    EXPECT_EQ (combi.getAmpPosition().x, 10);
    EXPECT_EQ (combi.getCabinetPosition().y, 40);
    CPKCombiImageComponent half (&amp, nullptr);
    // With one picture missing the component falls back to the width of an empty one.
    EXPECT_EQ (half.getWidth(), 1);
}
