// The side column's small components: the CPU meter, the pan knob and the fade-in overlay.
#include "SidePaneFixture.h"

#include "common/panes/side/CPKCpuMeterComponent.h"
#include "common/panes/side/CPKFadeInComponent.h"
#include "common/panes/side/CPKPanKnob.h"

#include <limits>

using SideWidgets = SidePaneFixture;

TEST_F (SideWidgets, CpuMeterLightsWholeStepsOfThreePixelsInsideItsPicture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        // The rows fit twenty steps of 3 pixels, lit to one past the whole twentieths of the load:
        // 0.5 gives 10 + 1 steps, 33 pixels. Loads outside 0 to 1 are held at the ends, so idle
        // still lights 3 pixels, while NaN lights none.
        double load;
        int width;
    } rows[] = { { 0.0, 3 }, { 0.02, 3 }, { 0.05, 6 }, { 0.1, 9 }, { 0.5, 33 }, { 0.99, 60 }, { 1.0, 60 },
                 { 7.5, 60 }, { -3.0, 3 }, { nan, 0 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.load);
        EXPECT_EQ (CPKCpuMeterComponent::litWidth (row.load, 60), row.width);
    }

    CPKCpuMeterComponent meter;
    EXPECT_EQ (meter.getName(), "PKCpuMeterComponent");
    EXPECT_EQ (meter.getBounds(), juce::Rectangle<int> (0, 0, 62, 8));
    // The lit columns are those that differ from the bar drawn with nothing lit.
    auto render = [&meter] (double load) {
        meter.setValue (load);
        return meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
    };
    // NaN serves as the baseline because a load of 0 would already light the first step.
    const auto unlit = render (nan);
    for (double load : { 0.05, 0.5, 1.0, 4.0 })
    {
        SCOPED_TRACE (load);
        const auto shot = render (load);
        // Starting at 1 makes the width 0 if no column differs. A load of 0.05 ends at column 7
        // and gives 6; a full load ends at 61, the picture's last column, and gives 60.
        int last = 1;
        for (int x = 0; x < 62; ++x)
            if (shot.getPixelAt (x, 3) != unlit.getPixelAt (x, 3))
                last = x;
        EXPECT_EQ (last - 1, CPKCpuMeterComponent::litWidth (load, 60));
    }
}

TEST_F (SideWidgets, PanKnobHoldsTheCentreWhileDraggedAndStaysInRangeOtherwise)
{
    CPKPanKnob knob ("KnobGuitarPan");
    const struct
    {
        // A drag runs on a longer scale, -20 to 147, which leaves room for a hold at the centre:
        // 44 to 84 all give 64, lower positions gain 20 and higher ones lose 20, so 100 gives 80.
        // Outside a drag the value is only kept within 0 to 127, and 63.5 stays as it is.
        double attempted;
        bool dragging;
        double expected;
    } rows[] = { { -20, true, 0 },  { 0, true, 20 },   { 44, true, 64 },  { 44.5, true, 64 }, { 64, true, 64 },
                 { 84, true, 64 },  { 100, true, 80 }, { 147, true, 127 }, { -5, false, 0 },  { 64, false, 64 },
                 { 128, false, 127 }, { 63.5, false, 63.5 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.attempted);
        EXPECT_EQ (knob.snapValue (row.attempted, row.dragging ? juce::Slider::absoluteDrag : juce::Slider::notDragging),
                   row.expected);
    }
    // Frames from the fixed 0..127 scale; a strip of one frame (or none) only has frame 0.
    const struct
    {
        // The frame is the value's share of 127 times the last frame index: 64 of 101 frames gives
        // 50.4, so frame 50. Values off the scale take the first or last frame.
        double value;
        int frames, frame;
    } frames[] = { { 0, 101, 0 }, { 64, 101, 50 }, { 127, 101, 100 }, { 200, 101, 100 }, { -10, 101, 0 },
                   { 127, 2, 1 }, { 0, 2, 0 },     { 127, 1, 0 },     { 64, 0, 0 } };
    for (auto& row : frames)
    {
        SCOPED_TRACE (juce::String (row.value) + " of " + juce::String (row.frames));
        EXPECT_EQ (CPKPanKnob::panFrame (row.value, row.frames), row.frame);
    }

    // Arrow keys go through the snap as not dragging: never below 0.
    knob.setRange (-20.0, 147.0, 1.0);
    knob.setValue (0.0, juce::dontSendNotification);
    knob.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (knob.getValue(), 0.0);
    knob.setValue (127.0, juce::dontSendNotification);
    knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (knob.getValue(), 127.0);

    // Painting with a one-frame strip or none at all draws without fault.
    juce::Image one (juce::Image::ARGB, 33, 37, true);
    // The null strip comes last, so the knob is not left set to the local image, which is
    // destroyed before it.
    for (juce::Image* strip : { &one, (juce::Image*) nullptr })
    {
        knob.setKnobImage (strip, strip != nullptr ? 1 : 0);
        knob.setSize (33, 37);
        (void) knob.createComponentSnapshot (knob.getLocalBounds());
    }
}

TEST_F (SideWidgets, PanKnobAsksForTheImmediateTooltipFromTheSecondDragOn)
{
    juce::Component parent;
    parent.setSize (100, 100);
    CPKPanKnob knob ("KnobGuitarPan");
    parent.addAndMakeVisible (knob);
    knob.setRange (-20.0, 147.0, 1.0);
    knob.setBounds (10, 10, 33, 37);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Builds a left-button event at height y; the press position stays at (16, 18), as in one
    // continuous gesture.
    auto event = [&] (float y) {
        return juce::MouseEvent (source, { 16.0f, y }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0,
                                 0, 0, &knob, &knob, juce::Time::getCurrentTime(), { 16.0f, 18.0f },
                                 juce::Time::getCurrentTime(), 1, false);
    };
    knob.mouseDown (event (18.0f));
    EXPECT_TRUE (knob.isJustPressed());
    // Cleared by hand, so that a flag set by the press cannot pass for the work of a drag.
    knob.setTooltipImmediate (false);
    knob.mouseDrag (event (17.0f));
    // The first drag only uses up the just-pressed mark; the second finds it gone and asks for the
    // immediate tooltip.
    EXPECT_FALSE (knob.isJustPressed());
    EXPECT_FALSE (knob.isTooltipImmediate());
    knob.mouseDrag (event (16.0f));
    EXPECT_TRUE (knob.isTooltipImmediate());

    // The mark is already false after the drags, so it stays false only if a knob that is not
    // operable ignores the press.
    knob.operable = false;
    knob.mouseDown (event (18.0f));
    EXPECT_FALSE (knob.isJustPressed());
}

TEST_F (SideWidgets, FadeInRevealsItsTargetAndDeletesItself)
{
    juce::Component parent, sibling;
    parent.setSize (300, 200);
    parent.addAndMakeVisible (sibling);
    sibling.setBounds (0, 0, 300, 200);
    juce::Component target;
    parent.addChildComponent (target);
    target.setBounds (100, 50, 80, 40);
    // Puts the sibling above the target, so the overlay has to bring both itself and the target
    // forward.
    sibling.toFront (false);

    // Start scale 0.5, displaced by (20, -10): the first tick measures no time and only places
    // the half-size picture about the displaced centre.
    juce::Component::SafePointer<CPKFadeInComponent> fade (new CPKFadeInComponent (&target, 100, 20, -10, 0.5f));
    ASSERT_NE (fade.getComponent(), nullptr);
    EXPECT_EQ (fade->getParentComponent(), &parent);
    EXPECT_EQ (parent.getIndexOfChildComponent (fade.getComponent()), parent.getNumChildComponents() - 1);
    EXPECT_EQ (parent.getIndexOfChildComponent (&target), parent.getNumChildComponents() - 2);
    // With no timer running, the test passes the clock readings to advance() itself and the timing
    // is exact.
    EXPECT_FALSE (fade->isTimerRunning());
    EXPECT_TRUE (fade->advance (1000));
    // The target's centre is (140, 70), displaced to (160, 60). Half of 80 by 40 is 40 by 20,
    // which puts the corner at (140, 50).
    EXPECT_EQ (fade->getBounds(), juce::Rectangle<int> (160 - 20, 60 - 10, 40, 20));
    // The clock started at 1000, so 50 of 100 ms have passed: progress 0.5, and a scale of 0.5 +
    // 0.5 * 0.5 = 0.75.
    EXPECT_TRUE (fade->advance (1050));
    EXPECT_NEAR (fade->getProgress(), 0.5f, 1e-6f);
    EXPECT_NEAR (fade->getScale(), 0.75f, 1e-6f);
    // False means that the overlay has finished and is gone, so it must not be used after this
    // call.
    EXPECT_FALSE (fade->advance (1100));
    EXPECT_EQ (fade.getComponent(), nullptr);
    EXPECT_TRUE (target.isVisible());
    EXPECT_EQ (parent.getIndexOfChildComponent (&target), parent.getNumChildComponents() - 1);

    // No offset and no scaling: the overlay stays over the target and only fades in.
    target.setVisible (false);
    fade = new CPKFadeInComponent (&target, 40, 0, 0, 1.0f);
    // The first tick, at 1, starts the clock and the one at 41 completes the 40 ms. The limit of
    // 200 only keeps a fade that never ends from looping forever.
    for (juce::uint32 t = 1; fade != nullptr && t < 200; t += 10)
    {
        EXPECT_EQ (fade->getBounds(), target.getBounds());
        fade->advance (t);
    }
    EXPECT_EQ (fade.getComponent(), nullptr);
    EXPECT_TRUE (target.isVisible());

    // Under 1 ms counts as 1 ms; a target without a parent is revealed at the first tick.
    target.setVisible (false);
    fade = new CPKFadeInComponent (&target, 0, 0, 0, 1.0f);
    // This tick starts the clock; the next, 1 ms later, already completes the fade.
    fade->advance (5);
    EXPECT_FALSE (fade->advance (6));
    juce::Component orphan;
    orphan.setSize (10, 10);
    orphan.setVisible (false);
    fade = new CPKFadeInComponent (&orphan, 100, 5, 5, 0.5f);
    EXPECT_FALSE (fade->advance (1));
    EXPECT_TRUE (orphan.isVisible());
}

// A press without a move leaves the pan where it was, in the centre's hold and beside it; a drag
// goes the pointer's way from there (167 units over the default 250 pixels, whole steps).
TEST_F (SideWidgets, PanKnobMovesOnlyWithThePointerFromTheValueShown)
{
    CPKPanKnob knob ("KnobGuitarPan");
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRange (-20.0, 147.0, 1.0);
    knob.setSize (33, 37);
    const juce::Point<float> start (16.0f, 18.0f);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Makes an event dy pixels below the press point. The button is left out for the release, and
    // the event counts as dragged once dy is not 0.
    auto event = [&] (float dy, bool button) {
        return juce::MouseEvent (source, start.translated (0.0f, dy),
                                 button ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(), 1.0f, 0,
                                 0, 0, 0, &knob, &knob, juce::Time::getCurrentTime(), start, juce::Time::getCurrentTime(), 1, dy != 0.0f);
    };
    const struct
    {
        // One pixel is worth 167 / 250 = 0.668 units on the long drag scale. The value 30 sits at
        // 10 there; 5 pixels down gives 6.66, rounded to 7, which shows as 27. From 64, 5 pixels
        // up stays inside the hold, while 40 pixels reach 90.7, rounded to 91, which shows as 71.
        double from;
        int dy;
        double expected;
    } rows[] = { { 30, 0, 30 }, { 64, 0, 64 },  { 100, 0, 100 }, { 0, 0, 0 },     { 127, 0, 127 },
                 { 30, 5, 27 }, { 30, -5, 33 }, { 100, -5, 103 }, { 64, -5, 64 }, { 64, -40, 71 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.from) + " by " + juce::String (row.dy));
        knob.setValue (row.from, juce::dontSendNotification);
        knob.mouseDown (event (0.0f, true));
        EXPECT_EQ (knob.getValue(), row.from) << "the press moved it";
        // Moves one pixel at a time, as a pointer would, so rounding in each step must not build
        // up. With dy 0 there is no drag at all.
        for (int step = 1; step <= std::abs (row.dy); ++step)
            knob.mouseDrag (event ((float) (row.dy < 0 ? -step : step), true));
        // The release must leave the value alone as well, since the final check comes after it.
        knob.mouseUp (event ((float) row.dy, false));
        EXPECT_EQ (knob.getValue(), row.expected);
    }
}
