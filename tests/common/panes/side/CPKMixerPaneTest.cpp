/*
 * Tests the mixer pane against the engine, the Sieve unit it can be interlocked with, and its own
 * rendered picture. Controls write to the engine directly, whereas Sieve notices and knob-mode
 * changes wait as pending requests for the next GUI tick. With the interlock on, that tick turns
 * the Sieve's direction and beam type into the guitar's pan through panForDirection. The meter
 * tests run the mixer unit on generated audio, and the last two tests look for captions and lamps
 * in the drawn pixels.
 */
#include "SidePaneFixture.h"

#include "common/panes/side/CPKMixerPane.h"
#include "common/panes/side/CPKPanKnob.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "platform/vst/AudioEffectX.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/support/TestSupport.h"

#include <sstream>
#include <vector>

namespace
{
// Unit numbers for value() and set(). In the mixer, channel c has its level at 4 * c, its on
// switch at 4 * c + 2 and its Rec switch at 4 * c + 3; the guitar's pan is parameter 1.
constexpr int mixerKind = 8, sieveKind = 4;

struct MixerPane : SidePaneFixture
{
    // Can be switched while a pane exists, because the pane goes by the preference in force when
    // it handles a Sieve change.
    void interlock (bool on) { CPKPreferences::instance()->setIntValue ("SieveHelper", "Settings", "InterlockDirectionAndPan", on ? 1 : 0); }

    // Runs the mixer unit on a block with the guitar input at a sine of the given peak, then
    // takes the lights at the next tick.
    void playGuitar (CPKMixerPane& pane, float peak)
    {
        auto* mixer = engine->getEffect (mixerKind, -1, -1);
        // A failed assertion leaves only this helper; the calling test goes on to its own checks.
        ASSERT_NE (mixer, nullptr);
        constexpr int frames = 512;
        mixer->setSampleRate (48000.0f);
        mixer->setBlockSize (frames);
        // Ten input and four output channels, all silent at first. Only inputs 0 and 1 then
        // receive the sine, so the other channels' lights must stay dark.
        std::vector<std::vector<float>> in (10, std::vector<float> (frames, 0.0f)), out (4, std::vector<float> (frames, 0.0f));
        // At 48000 Hz a 1000 Hz sine takes 48 samples, so a block of 512 holds more than ten
        // periods and sample 12 already reaches the full peak.
        for (int i = 0; i < frames; ++i)
            in[0][(size_t) i] = in[1][(size_t) i] = peak * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / 48000.0f);
        std::vector<float*> inputs, outputs;
        for (auto& c : in)
            inputs.push_back (c.data());
        for (auto& c : out)
            outputs.push_back (c.data());
        for (int block = 0; block < 40; ++block) // long enough for the level and pan smoothing
            mixer->processReplacing (inputs.data(), outputs.data(), frames);
        // This first tick throws away the maxima gathered while the level and pan were still
        // gliding. The second one then reports a single block at the settled level.
        pane.guiTick (guiManager); // the reading restarts the maxima
        mixer->processReplacing (inputs.data(), outputs.data(), frames);
        pane.guiTick (guiManager);
    }
};
} // namespace

TEST_F (MixerPane, InterlockMatchesTheShelfFormulasInSinglePrecision)
{
    // Worked points.
    const struct
    {
        double direction;
        int other, left, right;
    } rows[] = { { -2, 0, 0, 63 }, { -1, 31, 21, 73 }, { 0, 63, 39, 87 }, { 1, 95, 53, 105 }, { 2, 127, 63, 127 } };
    // Worked for direction 1: e = (1 + 2) / 4 = 0.75, and 128 * 0.75 less 1/256 is cut to 95. For
    // type 2, g = 0.25 gives 0.5 - 0.3125 / 4 = 0.421875, times 128 is 54, cut to 53. For type 3,
    // 0.5 + 1.3125 / 4 = 0.828125 gives 106, cut to 105. Taking off 1/256 puts an exact whole
    // number one step lower, which also keeps the top at 127.
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.direction);
        EXPECT_EQ (CPKMixerPane::panForDirection (row.direction, 0), row.other);
        EXPECT_EQ (CPKMixerPane::panForDirection (row.direction, 2), row.left);
        EXPECT_EQ (CPKMixerPane::panForDirection (row.direction, 3), row.right);
    }

    // Every sixty-fourth of the travel and every beam type, recomputed by numpy in float32.
    const char* script = R"(
import numpy as np
f = np.float32
for k in range(0, 257):
    d = f(-2.0 + k / 64.0)
    e = f((np.float64(d) + 2.0) / 4.0)
    for t in range(6):
        if t == 2:
            g = f(f(1) - e); p = f(f(0.5) - f(f(g + f(g * g)) / f(4)))
        elif t == 3:
            p = f(f(0.5) + f(f(e + f(e * e)) / f(4)))
        else:
            p = e
        x = f(f(f(128) * p) - f(f(1) / f(256)))
        i = 0 if not (x >= 1) else (127 if x >= 128 else int(x))
        print(k, t, i)
)";
    std::string output;
    // A script that cannot run, for instance without numpy, fails the test instead of passing with
    // nothing compared.
    ASSERT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", "-c", script }, &output), 0) << "numpy is needed";
    std::istringstream lines (output);
    int k = 0, t = 0, pan = 0, count = 0;
    while (lines >> k >> t >> pan)
    {
        SCOPED_TRACE (juce::String (k) + "/" + juce::String (t));
        EXPECT_EQ (CPKMixerPane::panForDirection (-2.0 + k / 64.0, t), pan);
        ++count;
    }
    // The loop ends at the first line it cannot read, so the count shows that all 1542 cases were
    // compared.
    EXPECT_EQ (count, 257 * 6);
}

TEST_F (MixerPane, SieveNoticesMoveTheGuitarPanAtTheNextTickOnlyWhileTheInterlockIsOn)
{
    CPKMixerPane pane;
    interlock (true);
    // Starts beside the expected result: type 3 at direction -2 gives 63, so a pan left at 64
    // would show that the interlock did nothing.
    set (mixerKind, 1, 64);
    set (sieveKind, 2, 3); // "Right Shelf"
    set (sieveKind, 4, -2.0);
    // The request is only waiting at this point; the pan is written during the tick.
    EXPECT_NE (pane.pendingRequests(), 0);
    guiManager->tick();
    EXPECT_EQ (value (mixerKind, 1), 63.0f);
    EXPECT_EQ (pane.getPanKnob().getValue(), 63.0);
    EXPECT_EQ (pane.pendingRequests(), 0);

    // A new Sieve program and then a knob-mode change before one tick: both the interlock and the
    // read-back run.
    set (sieveKind, 2, 0);
    set (sieveKind, 4, 1.0);
    guiManager->tick();
    EXPECT_EQ (value (mixerKind, 1), 95.0f);
    // The interlock must replace the 10 by 95 again, and the level of 0.25 can reach its slider
    // only through the read-back. Together the two values show that neither request swallowed the
    // other.
    set (mixerKind, 1, 10); // changed elsewhere
    set (mixerKind, 0, 0.25);
    pane.sieveProgramChanged (engine);
    pane.knobModeChanged (guiManager);
    guiManager->tick();
    EXPECT_EQ (value (mixerKind, 1), 95.0f);
    EXPECT_EQ (pane.getPanKnob().getValue(), 95.0);
    EXPECT_NEAR (pane.getLevelSlider (0).getValue(), 0.25, 1e-6);

    // Off (or missing): the pan keeps its value; a knob-mode change still reads back.
    for (bool missing : { false, true })
    {
        // Removes the stored setting altogether, which has to count the same as switched off.
        if (missing)
            CPKPreferences::instance()->getSectionElement ("SieveHelper", true)->deleteAllChildElements();
        else
            interlock (false);
        set (mixerKind, 1, 10);
        set (sieveKind, 4, 2.0);
        // Called by hand so that the second pass, which sets a direction the Sieve already has,
        // brings a notice as well. An active interlock would move the pan from 10 to 127.
        pane.sieveProgramChanged (engine);
        guiManager->tick();
        EXPECT_EQ (value (mixerKind, 1), 10.0f);
    }
}

TEST_F (MixerPane, ControlsWriteTheEngineAndReadItBack)
{
    CPKMixerPane pane;
    EXPECT_EQ (pane.getName(), "PKMixerPane");
    EXPECT_EQ (pane.getBounds(), juce::Rectangle<int> (0, 0, 144, 260));
    EXPECT_EQ (pane.getLevelSlider (1).getBounds(), juce::Rectangle<int> (61, 94, 27, 111));
    EXPECT_EQ (pane.getLoudnessKnob().getBounds(), juce::Rectangle<int> (96, 41, 33, 37));

    // Faders and knobs: kind, parameter.
    pane.getLevelSlider (2).setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value (mixerKind, 8), 0.5f);
    EXPECT_TRUE (pane.getLevelSlider (2).getTooltip().endsWith (valueText (mixerKind, 8)));
    pane.getPanKnob().setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (value (mixerKind, 1), 100.0f);
    pane.getEchoKnob().setValue (pane.getEchoKnob().getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (value (5, 0), (float) pane.getEchoKnob().getMaximum());

    // On/off switches toggle from the engine's value; lit means the channel sounds.
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE (c);
        set (mixerKind, 4 * c + 2, 1);
        // triggerClick() only posts the click to the message queue, so the loop has to run before
        // the result can be read.
        pane.getMuteButton (c).triggerClick();
        pump (10);
        EXPECT_EQ (value (mixerKind, 4 * c + 2), 0.0f);
        EXPECT_EQ (pane.getMuteButton (c).pictureRow, 0);
        EXPECT_TRUE (pane.getMuteButton (c).getTooltip().endsWith ("OFF"));
        pane.getMuteButton (c).triggerClick();
        pump (10);
        EXPECT_EQ (value (mixerKind, 4 * c + 2), 1.0f);
        EXPECT_TRUE (pane.getMuteButton (c).getTooltip().endsWith ("ON"));

        // The Rec switch's starting state is not set here, so the test expects the opposite of
        // whatever it finds.
        const float rec = value (mixerKind, 4 * c + 3);
        pane.getRecButton (c).triggerClick();
        pump (10);
        EXPECT_EQ (value (mixerKind, 4 * c + 3), rec != 0.0f ? 0.0f : 1.0f);
    }
    // The labels lie above the pane.
    for (auto* child : pane.getChildren())
        if (child->getName().startsWith ("Label"))
        {
            EXPECT_LT (child->getBottom(), 0) << child->getName();
        }
}

TEST_F (MixerPane, PeakLightsFollowTheGuitarSignal)
{
    CPKMixerPane pane;
    set (mixerKind, 1, 64);
    set (mixerKind, 2, 1);
    set (mixerKind, 0, 1.0);
    playGuitar (pane, 1.0f);
    EXPECT_EQ (pane.getPeakLight (0).getValue(), 10.0);
    // Frames count from 0, so the highest light value, 10, shows frame 9.
    EXPECT_EQ (pane.getPeakLight (0).currentFrame(), 9);
    EXPECT_EQ (pane.getPeakLight (1).getValue(), 0.0);

    set (mixerKind, 0, engine->getParameterDefault (mixerKind, 0, -1));
    // A level of -14 dB is a peak of about 0.2. Either of the two lowest light values is accepted,
    // and both must show frame 0.
    playGuitar (pane, std::pow (10.0f, -14.0f / 20.0f));
    const double light = pane.getPeakLight (0).getValue();
    EXPECT_TRUE (light == 1.0 || light == 2.0) << light;
    EXPECT_EQ (pane.getPeakLight (0).currentFrame(), 0);

    // Muted: nothing lights.
    set (mixerKind, 2, 0);
    // The same full-scale sine that lit everything above, so the dark light comes from the switch
    // alone.
    playGuitar (pane, 1.0f);
    EXPECT_EQ (pane.getPeakLight (0).getValue(), 0.0);
}

// The Rec and channel captions read on their buttons, off (white) and on (red, blue), in the three
// mouse states the strips hold (the pane shows the normal one).
TEST_F (MixerPane, TheButtonCaptionsReadInEveryState)
{
    CPKMixerPane pane;
    pane.setSize (146, 260);
    for (int on = 0; on < 2; ++on)
    {
        for (int c = 0; c < 3; ++c)
        {
            set (mixerKind, 4 * c + 2, on);
            set (mixerKind, 4 * c + 3, on);
        }
        // Brings the values just set onto the buttons directly, without a notice or a tick.
        pane.updateFromEngine();
        const auto with = drawntext::render (pane);
        drawntext::saveArtefact (with, "panes/side", juce::String ("mixer_buttons_") + (on ? "on" : "off") + ".png");
        for (int c = 0; c < 3; ++c)
            for (auto* b : { &pane.getRecButton (c), &pane.getMuteButton (c) })
            {
                SCOPED_TRACE (b->getButtonText() + (on ? " on" : " off"));
                const auto colour = juce::Colour (b == &pane.getRecButton (c) ? (on ? 0xFFFF0000u : 0xFFFFFFFFu)
                                                                             : (on ? 0xFF00A0FFu : 0xFFFFFFFFu));
                // An almost fully transparent colour makes the caption vanish and leaves the bare
                // button. Drawing it again in magenta shows which pixels belong to the letters,
                // and the real colour is then judged against the ground under them.
                b->setTextColour (0x01000000u); // 0 means the button's default colour
                const auto without = drawntext::render (pane);
                b->setTextColour (0xFFFF00FFu);
                const auto probe = drawntext::render (pane);
                b->setTextColour (colour.getARGB());
                const auto r = drawntext::read (probe, without, b->getBounds(), colour);
                // A caption with hardly any pixels would have nothing to judge, so a minimum
                // amount of ink is required before the worst value counts.
                EXPECT_GT (r.inked, 15);
                EXPECT_GE (r.worst, 4.5);
            }
    }
}

// The knobs carry no words of their own: the pane's background prints each one's caption over it.
// The peak lights of a silent channel are a row of unlit lamps, not an empty box.
TEST_F (MixerPane, KnobsAreCaptionedAndSilentPeakLightsShowTheirLamps)
{
    CPKMixerPane pane;
    pane.setSize (146, 260);
    const auto image = drawntext::render (pane);
    drawntext::saveArtefact (image, "panes/side", "mixer_captions.png");
    for (auto* knob : { static_cast<juce::Component*> (&pane.getPanKnob()), static_cast<juce::Component*> (&pane.getEchoKnob()),
                        static_cast<juce::Component*> (&pane.getLoudnessKnob()) })
    {
        SCOPED_TRACE (knob->getName());
        // A strip 13 pixels high that ends one pixel above the knob: for a knob at y = 41 it
        // covers rows 27 to 39, so the knob's own drawing is not counted as a caption.
        const auto above = knob->getBounds().withY (knob->getY() - 14).withHeight (13);
        EXPECT_GT (drawntext::warmInk (image, above), 12) << "no caption over the knob";
    }
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE (c);
        const auto& light = pane.getPeakLight (c);
        ASSERT_EQ (light.getValue(), 0.0);
        // Trims the edges, so that a border is not mistaken for lamps.
        const auto inside = light.getBounds().reduced (2, 3);
        // The top left pixel inside stands for the empty ground. In an empty box every pixel would
        // match it and no column would count.
        const auto ground = image.getPixelAt (inside.getX(), inside.getY());
        int lampColumns = 0;
        for (int x = inside.getX(); x < inside.getRight(); ++x)
        {
            bool lamp = false;
            for (int y = inside.getY(); y < inside.getBottom(); ++y)
                lamp = lamp || drawntext::differs (image.getPixelAt (x, y), ground, 30);
            // A column counts once, however many of its pixels stand out from the ground.
            lampColumns += lamp ? 1 : 0;
        }
        EXPECT_GE (lampColumns, 8) << "the meter of a silent channel shows no lamps";
    }
}
