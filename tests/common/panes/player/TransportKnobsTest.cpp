#include "common/panes/player/CPKPitchKnob.h"
#include "common/panes/player/CPKTempoKnob.h"
#include "tests/support/PostedMessages.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct Case
{
    double raw, expected;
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
