/*
 * Drives the knobs built on juce::Slider without putting them in a window: the tests call the
 * mouse, wheel and key handlers directly, with events made by mouseAt, and compare the knob's
 * value and the calls its listeners receive. Where a notification could also arrive late, the
 * counts are read before and after the message queue is run. The static mappings from value to
 * frame and from angle to sector need no GUI, while tests that build a knob use GuiFixture, which
 * sets JUCE up first. The sector numbers come back in the press and drag tests, where an angle
 * that no sector covers must still end on a position of the knob.
 */
#include "common/widgets/CPKEncoderKnob.h"
#include "common/widgets/CPKKnob.h"
#include "tests/support/PostedMessages.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// JUCE is initialised before the test body runs and shut down after it, so knobs that are locals
// of the body are gone before the shutdown.
struct GuiFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

// Builds an event as if c had received it: p and down are in c's own coordinates, and down is
// where the press began. A drag keeps the same down for its whole length, because the slider
// measures movement from there.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods, juce::Point<float> down, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, dragged);
}

// Has the same field names as SliderCounter, so that the shared template can count with either,
// although the two listener interfaces are unrelated types.
struct PanCounter : CPKSievePanKnobListener
{
    void sliderValueChanged (CPKSievePanKnob*) override { ++changes; }
    void sliderDragStarted (CPKSievePanKnob*) override { ++starts; }
    void sliderDragEnded (CPKSievePanKnob*) override { ++ends; }
    int changes = 0, starts = 0, ends = 0;
};

struct SliderCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    void sliderDragStarted (juce::Slider*) override { ++starts; }
    void sliderDragEnded (juce::Slider*) override { ++ends; }
    int changes = 0, starts = 0, ends = 0;
};

// However a knob's value is set, its listeners hear of a change once, before the set returns: the
// slider base's asynchronous notification too, whose queued message then tells nobody again.
template <typename Knob, typename Counter>
void knobTellsEveryChangeOnceBeforeItReturns()
{
    Knob knob ("k");
    knob.setRange (0.0, 10.0, 1.0);
    Counter counter;
    knob.addListener (&counter);
    struct Way
    {
        const char* name;
        std::function<void (Knob&, double)> set;
        int changes;
    };
    // The static_cast goes through the base type, so overloads of setValue in the knob class
    // cannot hide the one being called. In the knob's own three-argument form the first flag
    // decides whether listeners hear: true, false gives one change and false, true gives none.
    const Way ways[] = {
        { "the base's asynchronous notification", [] (Knob& k, double v) { k.setValue (v, juce::sendNotificationAsync); }, 1 },
        { "the base's default notification", [] (Knob& k, double v) { k.setValue (v); }, 1 },
        { "the base's own setValue, asynchronous",
          [] (Knob& k, double v) { static_cast<juce::Slider&> (k).setValue (v, juce::sendNotificationAsync); }, 1 },
        { "the base's synchronous notification", [] (Knob& k, double v) { k.setValue (v, juce::sendNotificationSync); }, 1 },
        { "the knob's own setValue", [] (Knob& k, double v) { k.setValue (v, true, false); }, 1 },
        { "no notification", [] (Knob& k, double v) { k.setValue (v, juce::dontSendNotification); }, 0 },
        { "the knob's own setValue without update", [] (Knob& k, double v) { k.setValue (v, false, true); }, 0 },
    };
    double value = 0.0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        counter.changes = 0;
        // The value grows by one each time, from 1 to 7, because setting the value a knob already
        // has is no change and would be counted as 0.
        way.set (knob, ++value);
        EXPECT_EQ (knob.getValue(), value);
        EXPECT_EQ (counter.changes, way.changes) << "heard before the set returned";
        // Runs what the set left in the queue. A second call to the listeners from there would
        // turn the expected 1 into 2, or the expected 0 into 1.
        EXPECT_TRUE (plektra::test::deliverPostedMessages());
        EXPECT_EQ (counter.changes, way.changes) << "heard again later";
    }
    // Two asynchronous sets in a row: each heard once, at once, and nothing afterwards.
    counter.changes = 0;
    // The loop left the knob at 7, so 1 and then 2 are both real changes. Notifications merged
    // into one queued message would give a count of 1 here instead of 2.
    knob.setValue (1.0, juce::sendNotificationAsync);
    knob.setValue (2.0, juce::sendNotificationAsync);
    EXPECT_EQ (counter.changes, 2);
    EXPECT_TRUE (plektra::test::deliverPostedMessages());
    EXPECT_EQ (counter.changes, 2);
    // A drag: its start, each step as it happens and its end, once each.
    counter.changes = 0;
    // With this style the value follows the vertical distance from the press, not the angle round
    // the centre, so the same drag serves both knob types.
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setSize (40, 200);
    const juce::Point<float> start (20.0f, 100.0f);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (mouseAt (knob, start, left, start, false));
    for (int step = 1; step <= 3; ++step)
    {
        // Each step goes 40 pixels further up, enough to cross at least one interval of 1. The
        // third ends at y = 100 - 120 = -20, above the knob, which does not matter because the
        // handler is called directly.
        knob.mouseDrag (mouseAt (knob, start.translated (0.0f, -40.0f * (float) step), left, start, true));
        EXPECT_EQ (counter.changes, step);
    }
    knob.mouseUp (mouseAt (knob, start.translated (0.0f, -120.0f), {}, start, true));
    EXPECT_TRUE (plektra::test::deliverPostedMessages());
    EXPECT_EQ (counter.starts, 1);
    EXPECT_EQ (counter.changes, 3);
    EXPECT_EQ (counter.ends, 1);
    // A listener that left hears nothing.
    counter.changes = 0;
    // The counter is declared after the knob and is therefore destroyed first; once removed, the
    // knob keeps no pointer to it.
    knob.removeListener (&counter);
    knob.setValue (5.0);
    EXPECT_TRUE (plektra::test::deliverPostedMessages());
    EXPECT_EQ (counter.changes, 0);
}
} // namespace

TEST_F (GuiFixture, KnobTellsEveryChangeOnceBeforeTheChangeReturns)
{
    knobTellsEveryChangeOnceBeforeItReturns<CPKKnob, SliderCounter>();
}

TEST_F (GuiFixture, EncoderKnobTellsEveryChangeOnceBeforeTheChangeReturns)
{
    // The encoder knob reports to CPKSievePanKnobListener, not to juce::Slider::Listener, hence
    // the other counter.
    knobTellsEveryChangeOnceBeforeItReturns<CPKEncoderKnob, PanCounter>();
}

TEST (CPKKnob, FrameBandsOfOneHundredOneAndTenFrames)
{
    struct Row
    {
        double value;
        int frames, expected;
    };
    // The range is cut into equal bands, one for each frame, and a value on a border belongs to
    // the lower band. With 10 frames 0.1 is still frame 0 and 0.12 is frame 1; with 101 frames 0.5
    // falls at 50.5 bands, which is frame 50. The maximum gets the last frame, not one past it.
    for (auto r : { Row { 0.0, 101, 0 }, Row { 0.5, 101, 50 }, Row { 1.0, 101, 100 }, Row { 1.0 / 101.0, 101, 0 },
                    Row { 1.02 / 101.0, 101, 1 }, Row { 99.5 / 101.0, 101, 99 }, Row { 0.1, 10, 0 }, Row { 0.12, 10, 1 },
                    Row { 1.0, 10, 9 }, Row { 0.0, 10, 0 } })
    {
        SCOPED_TRACE (juce::String (r.value) + " of " + juce::String (r.frames));
        EXPECT_EQ (CPKKnob::frameFor (r.value, 0.0, 1.0, r.frames), r.expected);
    }
    // An empty range and a value past the range stay inside the strip.
    EXPECT_EQ (CPKKnob::frameFor (3.0, 2.0, 2.0, 101), 0);
    EXPECT_EQ (CPKKnob::frameFor (5.0, 0.0, 1.0, 101), 100);
    EXPECT_EQ (CPKKnob::frameFor (-5.0, 0.0, 1.0, 10), 0);
}

TEST_F (GuiFixture, KnobSizesItselfToOneFrame)
{
    // 101 square frames stacked in one column: the knob's height is 4848 / 101 = 48. The strip is
    // declared before the knob, which is handed a pointer to it, and so outlives it.
    juce::Image strip (juce::Image::ARGB, 48, 48 * 101, true);
    CPKKnob knob ("k", &strip, 101);
    EXPECT_EQ (knob.getWidth(), 48);
    EXPECT_EQ (knob.getHeight(), 48);
    // Without an image and with zero frames there is no frame height to work out, and the knob
    // keeps the height it had.
    knob.setKnobImage (nullptr, 0);
    EXPECT_EQ (knob.getHeight(), 48);
}

TEST_F (GuiFixture, ArrowKeysStepWithAndWithoutWrapAround)
{
    CPKKnob knob ("k");
    knob.setRange (0.0, 10.0, 1.0);
    struct Row
    {
        bool wrap;
        double start;
        int key;
        double expected;
    };
    // Left and right move by one interval, while up goes straight to the maximum (5 to 10). With
    // wrap-around a key that would pass an end continues at the other one, so right at 10 gives 0,
    // but right at 9 still stops at 10 first.
    for (auto r : { Row { false, 5, juce::KeyPress::rightKey, 6 }, Row { false, 5, juce::KeyPress::leftKey, 4 },
                    Row { false, 5, juce::KeyPress::upKey, 10 }, Row { false, 1, juce::KeyPress::downKey, 0 },
                    Row { false, 10, juce::KeyPress::rightKey, 10 }, Row { true, 10, juce::KeyPress::upKey, 0 },
                    Row { true, 9, juce::KeyPress::rightKey, 10 }, Row { true, 0, juce::KeyPress::leftKey, 10 },
                    Row { true, 0, juce::KeyPress::downKey, 10 }, Row { true, 10, juce::KeyPress::rightKey, 0 } })
    {
        SCOPED_TRACE (juce::String (r.start) + " key " + juce::String (r.key) + (r.wrap ? " wrap" : ""));
        knob.setWrapAround (r.wrap);
        knob.setValue (r.start, juce::dontSendNotification);
        // The key counts as used even when the value cannot move, as with right at 10 without
        // wrap-around.
        EXPECT_TRUE (knob.keyPressed (juce::KeyPress (r.key)));
        EXPECT_DOUBLE_EQ (knob.getValue(), r.expected);
    }
    // False leaves the key to the knob's parents. A disabled knob gives up its arrow keys in the
    // same way.
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress ('a')));
    knob.setEnabled (false);
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FALSE (knob.isTooltipEnabled());
}

TEST_F (GuiFixture, ShiftDragsTenTimesFinerAndOnlyOperableKnobsFollowTheMouse)
{
    // Returns how far a drag of that many pixels upwards moves the value. It starts from 50 each
    // time, so that neither end of the range can cut the movement short.
    auto dragBy = [] (CPKKnob& knob, bool shift, float pixels) {
        knob.setValue (50.0, juce::dontSendNotification);
        const juce::Point<float> start (20.0f, 100.0f);
        const juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                            | (shift ? juce::ModifierKeys::shiftModifier : 0));
        // Shift is not held at the press and arrives with the first drag event, so the switch to
        // fine dragging happens in the middle of the gesture.
        knob.mouseDown (mouseAt (knob, start, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), start, false));
        // the first drag event switches to the fine drag; the second moves
        knob.mouseDrag (mouseAt (knob, start, mods, start, true));
        knob.mouseDrag (mouseAt (knob, start.translated (0.0f, -pixels), mods, start, true));
        // Read before the release, so the result is the effect of the drag events alone.
        const double moved = knob.getValue() - 50.0;
        knob.mouseUp (mouseAt (knob, start.translated (0.0f, -pixels), mods, start, true));
        return moved;
    };
    CPKKnob knob ("k");
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // An interval of 0 makes the value continuous; a coarse interval could round the fine movement
    // away.
    knob.setRange (0.0, 100.0, 0.0);
    knob.setSize (40, 200);
    // 100 pixels cover the whole range of 100, so one pixel is one unit: 20 pixels move 20, and a
    // tenth of that, 2, with shift.
    knob.setMouseDragSensitivity (100);
    const double coarse = dragBy (knob, false, 20.0f);
    const double fine = dragBy (knob, true, 20.0f);
    EXPECT_NEAR (coarse, 20.0, 0.5);
    EXPECT_NEAR (fine, 2.0, 0.2);
    // The fine mode must end with the release, or the next drag without shift would start out
    // fine.
    EXPECT_FALSE (knob.isFineDragging());

    // Setting the value from code still works on such a knob: dragBy puts it at 50, and the mouse
    // then leaves it there.
    knob.operable = false;
    EXPECT_DOUBLE_EQ (dragBy (knob, false, 20.0f), 0.0);
}

TEST_F (GuiFixture, TrailingCharactersAreDroppedFromTheValueText)
{
    CPKKnob knob ("k");
    // With an interval of 1 the text has no decimals, so 42 with its suffix reads "42 BPM", six
    // characters. Dropping four leaves "42", and dropping six leaves an empty string.
    knob.setRange (0.0, 100.0, 1.0);
    knob.setTextValueSuffix (" BPM");
    knob.trailingCharsToDrop = 4;
    EXPECT_EQ (knob.getTextFromValue (42.0), "42");
    knob.trailingCharsToDrop = 6;
    EXPECT_EQ (knob.getTextFromValue (42.0), "");
}

// Both sides measure the angle from straight up, growing clockwise, which is why x comes first in
// atan2 and y is negated. An angle in none of the table's ranges gives -1, and the two sides must
// agree on those points too.
TEST (CPKSievePanKnob, SectorsAgreeWithPythonsAtan2OverAGrid)
{
    // The oracle applies the sector table to Python's math.atan2 for every point of a 41 x 41 grid
    // around the centre of a 41 x 41 knob; C++ gets the same pointer positions.
    const char* script = R"PY(
import math
def sector(a):
    t = [(-0.18, 0.18, 4, False, True), (0.18, 0.56, 5, False, True), (0.56, 0.9, 6, False, False),
         (0.9, 1.4, 7, False, False), (1.4, 2.07, 8, False, False), (2.07, 3.14, 9, False, False),
         (-0.56, -0.18, 3, False, True), (-0.9, -0.56, 2, False, True), (-1.4, -0.9, 1, False, True),
         (-2.07, -1.4, 0, False, True), (-3.14, -2.07, 11, False, False)]
    for lo, hi, v, _, closed in t:
        if a > lo and (a <= hi if closed else a < hi):
            return v
    return -1
for y in range(41):
    print(" ".join(str(sector(math.atan2(x - 20, -(y - 20)))) for x in range(41)))
)PY";
    std::string out;
    // An assertion, not an expectation: without the interpreter's output there is nothing to
    // compare.
    ASSERT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", "-c", script }, &out), 0);
    juce::StringArray rows;
    rows.addLines (juce::String (out).trim());
    ASSERT_EQ (rows.size(), 41);
    int compared = 0;
    for (int y = 0; y < 41; ++y)
    {
        juce::StringArray cells;
        cells.addTokens (rows[y], " ", "");
        ASSERT_EQ (cells.size(), 41);
        // The minus is applied to the integer before the cast, so the centre point gives atan2
        // (0.0, 0.0) = 0, which is sector 4. Negating a double zero would give -0.0, and atan2
        // would then return pi, for which there is no sector.
        for (int x = 0; x < 41; ++x, ++compared)
            EXPECT_EQ (CPKSievePanKnob::sectorValueForAngle (std::atan2 ((double) (x - 20), (double) -(y - 20))), cells[x].getIntValue())
                << "at " << x << "," << y;
    }
    EXPECT_EQ (compared, 41 * 41);
}

TEST (CPKSievePanKnob, BordersOfTheSectors)
{
    // Up to 0.56 a border belongs to the range that ends there: 0.18 is still 4, and -0.18 is
    // still 3.
    EXPECT_EQ (CPKSievePanKnob::sectorValueForAngle (0.18), 4);
    EXPECT_EQ (CPKSievePanKnob::sectorValueForAngle (-0.18), 3);
    EXPECT_EQ (CPKSievePanKnob::sectorValueForAngle (0.56), 5);
    EXPECT_EQ (CPKSievePanKnob::sectorValueForAngle (-0.56), 2);
    // The ranges on both sides of 0.9 leave it out, so exactly this angle has no sector.
    EXPECT_EQ (CPKSievePanKnob::sectorValueForAngle (0.9), -1);
    // The last range stops at 3.14, just short of pi. A pointer straight below the centre has the
    // angle pi and so gets no sector from this table; the press and drag tests expect the knob to
    // end at 9 there.
    EXPECT_EQ (CPKSievePanKnob::sectorValueForAngle (3.14159), -1);
}

TEST_F (GuiFixture, APressSetsTheValueOfTheSectorUnderThePointer)
{
    CPKSievePanKnob knob ("pan");
    knob.setSliderStyle (juce::Slider::Rotary);
    knob.setRange (0.0, 9.0, 1.0);
    knob.setSize (41, 41);
    PanCounter counter;
    knob.addListener (&counter);
    // The point (6, 38) shows a sector beyond the range: from the centre (20, 20) its angle is
    // atan2 (-14, -18), about -2.48, which the table gives as 11, and the knob with its maximum of
    // 9 ends at 9.
    struct Row
    {
        float x, y;
        double expected;
    };
    // above, right, left, lower left, straight below (between the two lower sectors: their bottom position)
    for (auto r : { Row { 20, 2, 4 }, Row { 38, 20, 8 }, Row { 2, 20, 0 }, Row { 6, 38, 9 }, Row { 20, 39, 9 } })
    {
        SCOPED_TRACE (juce::String (r.x) + "," + juce::String (r.y));
        const juce::Point<float> p (r.x, r.y);
        knob.mouseDown (mouseAt (knob, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), p, false));
        knob.mouseUp (mouseAt (knob, p, {}, p, false));
        EXPECT_DOUBLE_EQ (knob.getValue(), r.expected);
    }
    EXPECT_EQ (counter.starts, 5);
    EXPECT_EQ (counter.ends, 5);
    // A press on the position already set sends only drag start and end.
    const int changes = counter.changes;
    const juce::Point<float> right (38.0f, 20.0f);
    // 8 is the value that a press at (38, 20) gives, as in the second row above, so this press has
    // nothing to change.
    knob.setValue (8.0, juce::dontSendNotification);
    knob.mouseDown (mouseAt (knob, right, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), right, false));
    knob.mouseUp (mouseAt (knob, right, {}, right, false));
    EXPECT_EQ (counter.changes, changes);
    // Within 5 pixels of the centre the value stays.
    const juce::Point<float> centre (22.0f, 21.0f);
    // (22, 21) is about two pixels from the middle of the 41 x 41 knob, where a tiny movement
    // would swing the angle widely.
    knob.mouseDown (mouseAt (knob, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), centre, false));
    EXPECT_DOUBLE_EQ (knob.getValue(), 8.0);
    knob.removeListener (&counter);
}

// A wheel step is one gesture: drag start and drag end once each, with the knob's own hooks before
// its listeners, also at the ends where the step moves nothing.
TEST_F (GuiFixture, AWheelStepSendsDragStartAndEndOnceEvenAtTheEnds)
{
    // startedDragging and stoppedDragging are virtual hooks of juce::Slider, called separately
    // from the listeners, so they get counts of their own beside those of PanCounter.
    struct HookedKnob : CPKSievePanKnob
    {
        void startedDragging() override { ++starts; }
        void stoppedDragging() override { ++ends; }
        int starts = 0, ends = 0;
    } knob;
    knob.setSliderStyle (juce::Slider::Rotary);
    knob.setRange (0.0, 9.0, 1.0);
    knob.setSize (41, 41);
    PanCounter counter;
    knob.addListener (&counter);
    struct Row
    {
        double from;
        float deltaY;
        double expected;
        int changes;
    };
    // A small step still moves one position; up at 9 and down at 0 move nothing.
    const Row rows[] = { { 4, 0.1f, 5, 1 }, { 4, -0.1f, 3, 1 }, { 9, 0.5f, 9, 0 }, { 0, -0.5f, 0, 0 }, { 8, 1.0f, 9, 1 } };
    int step = 0;
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.from) + " by " + juce::String (r.deltaY));
        knob.setValue (r.from, juce::dontSendNotification);
        knob.starts = knob.ends = counter.starts = counter.ends = counter.changes = 0;
        const auto at = juce::Point<float> (20.0f, 20.0f);
        auto e = mouseAt (knob, at, {}, at, false).withNewPosition (at);
        // Each step its own event time: one event that comes twice moves once.
        const juce::MouseEvent stepEvent (e.source, at, {}, e.pressure, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob,
                                          juce::Time (1000000 + 10 * ++step), at, e.mouseDownTime, 1, false);
        juce::MouseWheelDetails wheel { 0.0f, r.deltaY, false, false, false };
        knob.mouseWheelMove (stepEvent, wheel);
        // The very same event again, with the same time. If it were taken as a new step, 4 would
        // go to 6 instead of 5, and the start and end counts would be 2.
        knob.mouseWheelMove (stepEvent, wheel);
        EXPECT_DOUBLE_EQ (knob.getValue(), r.expected);
        EXPECT_EQ (counter.changes, r.changes);
        EXPECT_EQ (knob.starts, 1);
        EXPECT_EQ (knob.ends, 1);
        EXPECT_EQ (counter.starts, 1);
        EXPECT_EQ (counter.ends, 1);
    }
    // A press and release call the knob's hooks once as well.
    knob.starts = knob.ends = 0;
    const juce::Point<float> right (38.0f, 20.0f);
    knob.mouseDown (mouseAt (knob, right, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), right, false));
    knob.mouseUp (mouseAt (knob, right, {}, right, false));
    EXPECT_EQ (knob.starts, 1);
    EXPECT_EQ (knob.ends, 1);
    // With the wheel switched off the step moves nothing and says nothing.
    knob.setScrollWheelEnabled (false);
    // 4 has room above it, so a wheel step of 0.5 that was wrongly obeyed would show in the value.
    knob.setValue (4.0, juce::dontSendNotification);
    knob.starts = counter.starts = 0;
    const auto at = juce::Point<float> (20.0f, 20.0f);
    knob.mouseWheelMove (mouseAt (knob, at, {}, at, false), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });
    EXPECT_DOUBLE_EQ (knob.getValue(), 4.0);
    EXPECT_EQ (knob.starts + counter.starts, 0);
    knob.removeListener (&counter);
}

TEST_F (GuiFixture, EncoderKnobPaintsTheFrameOfItsSector)
{
    juce::Image strip (juce::Image::ARGB, 10, 100, true);
    // Frame k is filled with red k * 20, so the red of a single painted pixel tells which frame
    // was drawn.
    for (int k = 0; k < 10; ++k)
        juce::Graphics (strip).fillAll (juce::Colours::transparentBlack),
            strip.clear ({ 0, k * 10, 10, 10 }, juce::Colour ((juce::uint8) (k * 20), 0, 0, (juce::uint8) 255));
    CPKEncoderKnob knob ("enc", &strip, 10);
    knob.setSliderStyle (juce::Slider::Rotary);
    knob.setRange (0.0, 9.0, 1.0);
    knob.setValue (9.0, juce::dontSendNotification);
    EXPECT_EQ (knob.currentFrame(), 9);
    const auto shot = knob.createComponentSnapshot (knob.getLocalBounds());
    // The knob has taken the size of one 10 x 10 frame, so (5, 5) lies in its middle; frame 9 has
    // red 9 * 20 = 180.
    EXPECT_EQ (shot.getPixelAt (5, 5).getRed(), 180);
}

// A drag that leaves the centre straight down (the pointer's x never leaves the centre's) lies
// between the two lower sectors, "Left & Right" on either side: it lands there from every
// position, as a press there does. Straight up stays "Center". Both the bare knob and the encoder
// knob on it, at the easy pane's size.
TEST_F (GuiFixture, ADragFromTheCentreStraightDownLandsOnTheBottomPosition)
{
    CPKSievePanKnob bare ("pan");
    CPKEncoderKnob encoder ("enc");
    // The cast gives both list entries the same pointer type, without which the loop could not
    // deduce the list's type.
    for (CPKSievePanKnob* knob : { &bare, (CPKSievePanKnob*) &encoder })
    {
        knob->setSliderStyle (juce::Slider::Rotary);
        knob->setRange (0.0, 9.0, 1.0);
        knob->setSize (133, 130);
        // Half of 133 x 130 in whole pixels. Moving just y from here keeps the pointer exactly on
        // the vertical line, where the angle is 0 above the centre and pi below it.
        const juce::Point<float> centre (66.0f, 65.0f);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        for (int dy : { 1, -1 })
            for (int from = 0; from <= 9; ++from)
            {
                SCOPED_TRACE (knob->getName() + " from " + juce::String (from) + (dy > 0 ? " down" : " up"));
                knob->setValue (from, juce::dontSendNotification);
                knob->mouseDown (mouseAt (*knob, centre, left, centre, false));
                EXPECT_DOUBLE_EQ (knob->getValue(), from) << "the press at the centre moved it";
                // The drag moves one pixel at a time, so it passes through the area close to the
                // centre before it gets clear of it, as a real pointer would.
                for (int step = 1; step <= 40; ++step)
                    knob->mouseDrag (mouseAt (*knob, centre.translated (0.0f, (float) (dy * step)), left, centre, true));
                knob->mouseUp (mouseAt (*knob, centre.translated (0.0f, (float) (dy * 40)), {}, centre, true));
                // Each of the ten starting values must give the same result, so the end position
                // depends on where the pointer is and not on where the knob stood.
                EXPECT_DOUBLE_EQ (knob->getValue(), dy > 0 ? 9.0 : 4.0);
            }
    }
}
