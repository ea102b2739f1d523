#include "common/panes/player/CPKPitchKnob.h"
#include "common/panes/player/CPKTempoKnob.h"
#include "tests/support/PostedMessages.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace
{
struct Case
{
    double raw, expected;
};

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::Point<float> down, juce::ModifierKeys mods, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, dragged);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

// The two knobs as the transport pane sets them up, in the default knob mode (rotary, driven by
// vertical drags): ranges, intervals and drag distances.
struct TransportKnobs : ::testing::Test
{
    TransportKnobs()
    {
        for (CPKKnob* knob : { (CPKKnob*) &tempo, (CPKKnob*) &pitch })
        {
            knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 16);
            knob->setSize (33, 33);
            knob->addListener (&heard);
        }
        tempo.setRange (40.0, 160.0, 0.0);
        pitch.setRange (-770.0, 770.0, 1.0);
        pitch.setMouseDragSensitivity (1200);
    }
    ~TransportKnobs() override
    {
        tempo.removeListener (&heard);
        pitch.removeListener (&heard);
    }

    // A press at the knob's middle, moves `dy` pixels (up is negative) in whole-pixel steps, the
    // release: the value at each step, the last one the value after the release.
    std::vector<double> drag (CPKKnob& knob, int dy)
    {
        const juce::Point<float> start (16.0f, 16.0f);
        std::vector<double> seen;
        knob.mouseDown (mouseAt (knob, start, start, leftButton, false));
        seen.push_back (knob.getValue());
        for (int step = 1; step <= std::abs (dy); ++step)
        {
            knob.mouseDrag (mouseAt (knob, start.translated (0.0f, (float) (dy < 0 ? -step : step)), start, leftButton, true));
            seen.push_back (knob.getValue());
        }
        knob.mouseUp (mouseAt (knob, start.translated (0.0f, (float) dy), start, {}, dy != 0));
        seen.push_back (knob.getValue());
        return seen;
    }

    struct Heard : juce::Slider::Listener
    {
        int changes = 0;
        void sliderValueChanged (juce::Slider*) override { ++changes; }
    } heard;
    juce::ScopedJuceInitialiser_GUI gui;
    CPKTempoKnob tempo { "KnobTIme" };
    CPKPitchKnob pitch { "KnobPitch" };
};
} // namespace

// Both sides of every band edge of the pitch drag table, mirrored for negative drags.
TEST (CPKPitchKnob, DragSnapsAtEveryBandEdge)
{
    const Case cases[] = { { 0, 0 },       { 29.9, 0 },     { 30, 0 },       { 31, 1 },       { 129, 99 },     { 130, 100 },
                           { 189.9, 100 }, { 190, 100 },    { 191, 101 },    { 289, 199 },    { 290, 200 },    { 349.9, 200 },
                           { 350, 200 },   { 351, 201 },    { 449, 299 },    { 450, 300 },    { 509.9, 300 },  { 510, 300 },
                           { 511, 301 },   { 609, 399 },    { 610, 400 },    { 669.9, 400 },  { 670, 400 },    { 671, 401 },
                           { 770, 500 },   { 160, 100 },    { 80, 50 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_DOUBLE_EQ (CPKPitchKnob::snapDrag (c.raw), c.expected);
        EXPECT_DOUBLE_EQ (CPKPitchKnob::snapDrag (-c.raw), -c.expected);
    }
}

TEST (CPKTempoKnob, DragHoldsOneHundredFromNinetyToOneHundredTen)
{
    const Case cases[] = { { 40, 50 }, { 89.9, 99.9 }, { 90, 100 }, { 100, 100 }, { 110, 100 }, { 110.1, 100.1 }, { 160, 150 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_NEAR (CPKTempoKnob::snapDrag (c.raw), c.expected, 1e-9);
    }
}

TEST (CPKTransportKnob, SnapWithoutDragKeepsTheOwnLimits)
{
    CPKPitchKnob pitch;
    CPKTempoKnob tempo;
    EXPECT_EQ (pitch.snapValue (700.0, juce::Slider::notDragging), 500.0);
    EXPECT_EQ (pitch.snapValue (-700.0, juce::Slider::notDragging), -500.0);
    EXPECT_EQ (pitch.snapValue (123.0, juce::Slider::notDragging), 123.0);
    EXPECT_EQ (tempo.snapValue (30.0, juce::Slider::notDragging), 50.0);
    EXPECT_EQ (tempo.snapValue (160.0, juce::Slider::notDragging), 150.0);
    // Any drag mode snaps through the sticky zones.
    EXPECT_EQ (pitch.snapValue (160.0, juce::Slider::absoluteDrag), 100.0);
    EXPECT_EQ (tempo.snapValue (95.0, juce::Slider::velocityDrag), 100.0);
}

// Arrow keys step, land through the snap and reach the listener before the key returns, once: the
// knob tells its listeners itself and drops the slider's queued change message.
TEST (CPKTransportKnob, ArrowKeysStepAndStayWithinTheLimits)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CPKPitchKnob pitch;
    pitch.setRange (-770.0, 770.0, 1.0);
    CPKTempoKnob tempo;
    tempo.setRange (40.0, 160.0, 0.0);
    struct Row
    {
        CPKKnob* knob;
        double from;
        int key;
        double expected;
    };
    const Row rows[] = {
        { &pitch, 450, juce::KeyPress::upKey, 500 },     { &pitch, -450, juce::KeyPress::downKey, -500 },
        { &pitch, 0, juce::KeyPress::upKey, 100 },       { &pitch, 0, juce::KeyPress::rightKey, 1 },
        { &pitch, 0, juce::KeyPress::leftKey, -1 },      { &tempo, 149.95, juce::KeyPress::rightKey, 150 },
        { &tempo, 100, juce::KeyPress::upKey, 101 },     { &tempo, 100, juce::KeyPress::downKey, 99 },
        { &tempo, 100, juce::KeyPress::leftKey, 99.9 },  { &tempo, 50.05, juce::KeyPress::leftKey, 50 },
    };
    struct Heard : juce::Slider::Listener
    {
        int count = 0;
        void sliderValueChanged (juce::Slider*) override { ++count; }
    } heard;
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.from) + " key " + juce::String (r.key));
        r.knob->setValue (r.from, juce::dontSendNotification);
        r.knob->addListener (&heard);
        heard.count = 0;
        EXPECT_TRUE (r.knob->keyPressed (juce::KeyPress (r.key)));
        EXPECT_NEAR (r.knob->getValue(), r.expected, 1e-9);
        EXPECT_EQ (heard.count, 1);
        EXPECT_TRUE (plektra::test::deliverPostedMessages());
        EXPECT_EQ (heard.count, 1);
        r.knob->removeListener (&heard);
    }
    EXPECT_FALSE (pitch.keyPressed (juce::KeyPress ('a')));
    pitch.setEnabled (false);
    EXPECT_FALSE (pitch.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
}

// Frames follow the own limits; a value beyond them shows an end frame.
TEST (CPKTransportKnob, FramesFollowTheOwnLimits)
{
    juce::Image strip (juce::Image::ARGB, 36, 3333, true);
    CPKPitchKnob pitch ("KnobPitch", &strip, 101);
    CPKTempoKnob tempo ("KnobTIme", &strip, 101);
    EXPECT_EQ (pitch.getWidth(), 36);
    EXPECT_EQ (pitch.getHeight(), 33);
    const std::pair<double, int> pitchFrames[] = { { 0, 50 }, { -500, 0 }, { 500, 100 }, { -770, 0 }, { 770, 100 } };
    for (auto [value, frame] : pitchFrames)
        EXPECT_EQ (pitch.frameForValue (value), frame) << value;
    EXPECT_EQ (tempo.frameForValue (100.0), 50);
    EXPECT_EQ (tempo.frameForValue (50.0), 0);
    EXPECT_EQ (tempo.frameForValue (150.0), 100);
    EXPECT_EQ (tempo.frameForValue (40.0), 0);
}

// A drag from a value starts where the zones put it, so that nothing moves until the pointer does:
// the start of every band of both tables, and the middle of every zone that holds.
TEST (CPKTransportKnob, ADragStartsWhereTheZonesShowTheValue)
{
    const Case pitchStarts[] = { { 0, 0 },     { 1, 31 },    { 99, 129 },  { 100, 160 }, { 150, 240 }, { 200, 320 },
                                 { 250, 400 }, { 300, 480 }, { 399, 609 }, { 400, 640 }, { 450, 720 }, { 500, 770 } };
    for (const auto& c : pitchStarts)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_DOUBLE_EQ (CPKPitchKnob::dragStart (c.raw), c.expected);
        EXPECT_DOUBLE_EQ (CPKPitchKnob::dragStart (-c.raw), -c.expected);
        EXPECT_DOUBLE_EQ (CPKPitchKnob::snapDrag (CPKPitchKnob::dragStart (c.raw)), c.raw);
    }
    const Case tempoStarts[] = { { 50, 40 }, { 85, 75 }, { 99.9, 89.9 }, { 100, 100 }, { 100.1, 110.1 }, { 120, 130 }, { 150, 160 } };
    for (const auto& c : tempoStarts)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_NEAR (CPKTempoKnob::dragStart (c.raw), c.expected, 1e-9);
        EXPECT_NEAR (CPKTempoKnob::snapDrag (CPKTempoKnob::dragStart (c.raw)), c.raw, 1e-9);
    }
}

// A press and release without a move leaves every value where it was, in a zone and between
// zones, and tells the listener nothing.
TEST_F (TransportKnobs, APlainClickChangesNothing)
{
    struct Row
    {
        CPKKnob* knob;
        double value;
    };
    const Row rows[] = { { &tempo, 85 },  { &tempo, 80 },   { &tempo, 110 }, { &tempo, 120 },  { &tempo, 100 },
                         { &tempo, 50 },  { &tempo, 150 },  { &tempo, 93.7 }, { &pitch, 150 }, { &pitch, 250 },
                         { &pitch, -150 }, { &pitch, 0 },   { &pitch, 100 }, { &pitch, -300 }, { &pitch, 500 },
                         { &pitch, -500 }, { &pitch, 437 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.knob->getName() + " at " + juce::String (r.value));
        r.knob->setValue (r.value, juce::dontSendNotification);
        heard.changes = 0;
        const auto seen = drag (*r.knob, 0);
        EXPECT_EQ (seen.front(), r.value) << "after the press";
        EXPECT_EQ (seen.back(), r.value) << "after the release";
        EXPECT_TRUE (plektra::test::deliverPostedMessages());
        EXPECT_EQ (r.knob->getValue(), r.value);
        EXPECT_EQ (heard.changes, 0);
    }
}

// A drag goes the pointer's way from the value shown, by the drag distance's share of the range
// (tempo 120 units over 250 pixels, pitch 1540 over 1200), through the zones as they lie ahead.
TEST_F (TransportKnobs, ADragMovesTheValueThePointersWayFromTheValueShown)
{
    struct Row
    {
        CPKKnob* knob;
        double from;
        int dy;
        double expected;
    };
    const Row rows[] = {
        { &tempo, 85, 5, 82.6 },    { &tempo, 120, -5, 122.4 }, { &tempo, 85, -5, 87.4 },   { &tempo, 120, 5, 117.6 },
        // 100 holds for 10 units either side of the zone's middle (21 pixels), then follows.
        { &tempo, 100, -20, 100 },  { &tempo, 100, -25, 102 },  { &tempo, 100, 25, 98 },    { &tempo, 95, -5, 97.4 },
        { &tempo, 95, -20, 100 },   { &tempo, 150, -5, 150 },   { &tempo, 50, 5, 50 },
        // 6.42 units for 5 pixels; the slider keeps whole cents. 100 holds for 30 units either side.
        { &pitch, 150, -5, 156 },   { &pitch, 150, 5, 144 },    { &pitch, -150, 5, -156 },  { &pitch, 250, -5, 256 },
        { &pitch, 100, -20, 100 },  { &pitch, 100, -40, 121 },  { &pitch, 0, 40, -21 },     { &pitch, 500, -5, 500 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.knob->getName() + " from " + juce::String (r.from) + " by " + juce::String (r.dy));
        r.knob->setValue (r.from, juce::dontSendNotification);
        heard.changes = 0;
        const auto seen = drag (*r.knob, r.dy);
        EXPECT_EQ (seen.front(), r.from) << "the press moved it";
        EXPECT_NEAR (seen.back(), r.expected, 1e-6);
        // Never against the pointer on the way.
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_TRUE (r.dy < 0 ? seen[i] >= seen[i - 1] : seen[i] <= seen[i - 1]) << "step " << i << ": " << seen[i - 1] << " to " << seen[i];
        EXPECT_EQ (heard.changes > 0, r.expected != r.from);
    }
}

// Shift pressed halfway through a drag goes on from where the drag had got to, ten times finer,
// without a jump.
TEST_F (TransportKnobs, AFineDragGoesOnFromTheValueReached)
{
    tempo.setValue (85.0, juce::dontSendNotification);
    const juce::Point<float> start (16.0f, 16.0f);
    const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    tempo.mouseDown (mouseAt (tempo, start, start, leftButton, false));
    tempo.mouseDrag (mouseAt (tempo, start.translated (0.0f, -10.0f), start, leftButton, true));
    EXPECT_NEAR (tempo.getValue(), 89.8, 1e-6);
    tempo.mouseDrag (mouseAt (tempo, start.translated (0.0f, -10.0f), start, shift, true));
    EXPECT_NEAR (tempo.getValue(), 89.8, 1e-6) << "the fine drag's start moved the knob";
    tempo.mouseDrag (mouseAt (tempo, start.translated (0.0f, -20.0f), start, shift, true));
    EXPECT_NEAR (tempo.getValue(), 90.28, 1e-6);
    tempo.mouseUp (mouseAt (tempo, start.translated (0.0f, -20.0f), start, shift, true));
    EXPECT_FALSE (tempo.isFineDragging());
}
