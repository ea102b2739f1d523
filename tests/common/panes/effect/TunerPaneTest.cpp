/*
 * Tests the tuner's two displays, the small module button and the full pane, and the way from
 * audio to what they show. Most tests set the pitch state of the fixture's tuner by hand, ask the
 * display to update and then look at which pictures are visible, where and how opaque. One test
 * instead feeds sine waves through the engine's stages, polls the tuner and expects the matching
 * meter group and letter. Others type and click to check that the controls and the engine's
 * parameters agree, or measure the drawn captions and arrows.
 */
#include "EffectPaneFixture.h"

#include "common/panes/effect/CPKFXEffectBodyPane.h"
#include "common/panes/effect/CPKFXTunerModule.h"
#include "common/panes/effect/CPKFXTunerPane.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "platform/vst/AudioEffectX.h"
#include "tests/support/TestSupport.h"
#include "tests/common/widgets/DrawnTextContrast.h"

#include <cmath>
#include <set>

namespace
{
// What the meter shows of group g: hidden, or visible at an opacity.
float groupLevel (const CPKFXTunerPane& pane, int g)
{
    // A group is three consecutive pictures starting at 3 * g, so group 10 is pictures 30, 31 and
    // 32. The first stands for the group, and the other two must agree with it.
    const auto* led = pane.getPicture (3 * g);
    for (int k = 1; k < 3; ++k)
    {
        const auto* mark = pane.getPicture (3 * g + k);
        EXPECT_EQ (mark->isVisible(), led->isVisible()) << "group " << g;
        // The opacity of a hidden picture does not matter, so it is compared only while the group
        // is visible.
        if (led->isVisible())
        {
            EXPECT_EQ (mark->getOpacity(), led->getOpacity()) << "group " << g;
        }
    }
    return led->isVisible() ? led->getOpacity() : 0.0f;
}

// How many pixels of `parent` change when its child `part` is there: what the part draws.
int pixelsDrawnBy (juce::Component& parent, juce::Component& part)
{
    const auto with = parent.createComponentSnapshot (parent.getLocalBounds());
    part.setVisible (false);
    const auto without = parent.createComponentSnapshot (parent.getLocalBounds());
    // The part is left visible whatever it was before, so this suits parts that are already shown.
    part.setVisible (true);
    // Clipped to the parent, because a part may reach over the edge and the snapshots hold no
    // pixels there.
    const auto area = part.getBounds().getIntersection (parent.getLocalBounds());
    int drawn = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            drawn += with.getPixelAt (x, y) != without.getPixelAt (x, y);
    return drawn;
}

// The frequency `cents` away from A 440, worked out by the oracle.
double frequencyFromPython (double cents)
{
    std::string out;
    // The exponent counts octaves of 1200 cents: 25 cents give 440 * 2 ^ (25 / 1200), about 446.40
    // Hz, and -40 cents about 429.95 Hz. repr prints enough digits to read the same double back.
    const auto code = "print(repr(440.0 * 2 ** (" + std::to_string (cents) + " / 1200.0)))";
    EXPECT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", "-c", code }, &out), 0);
    return std::stod (out);
}
} // namespace

TEST_F (EffectPanes, TunerButtonLightsItsPartsByTheTable)
{
    CPKFXTunerModule button (true);
    // Large enough for every part of the display (the routing view sizes it by its picture).
    button.setSize (120, 100);
    struct Case
    {
        float cents;
        std::set<int> lit;
    };
    tuner->hasPitch = true;
    // The values sit close to the table's limits. At -46 parts 0 and 11 are lit but at -45.5 only
    // 11 is; at -6 parts 4 and 11 are lit but at -5 only 4 is; -3.5 falls in a gap and lights
    // none.
    for (const auto& c : { Case { -46.0f, { 0, 11 } }, Case { -45.5f, { 11 } }, Case { 3.0f, { 5 } }, Case { -3.5f, {} },
                           Case { -6.0f, { 4, 11 } }, Case { -5.0f, { 4 } }, Case { -20.0f, { 3, 11 } }, Case { 50.0f, { 10, 12 } } })
    {
        SCOPED_TRACE (c.cents);
        tuner->cents = c.cents;
        button.updateDisplay();
        // Unlit parts are checked as well, so one left over from the case before is caught.
        for (int i = 0; i <= 12; ++i)
        {
            EXPECT_EQ (button.getDisplayPart (i)->isVisible(), c.lit.count (i) == 1) << "part " << i;
            if (c.lit.count (i) == 1)
            {
                // Position is compared with the module's own table, so moving an entry there needs
                // no change here.
                ASSERT_EQ (button.getDisplayPart (i)->getPosition(),
                           juce::Point<int> (CPKFXTunerModule::displayTable[i].x, CPKFXTunerModule::displayTable[i].y));
                // Visibility alone would not notice a part with an empty picture or one outside
                // the button. The helper leaves the part visible, as it found it here.
                EXPECT_GT (pixelsDrawnBy (button, *button.getDisplayPart (i)), 0) << "part " << i << " is lit but draws nothing";
            }
        }
    }
    // Losing the signal hides every deviation part and the sharp sign at once.
    tuner->hasPitch = false;
    // The tuner is a plain state to the button: a lost pitch shows after this call, although the
    // cents of the last case are still set.
    button.updateDisplay();
    for (int i = 0; i <= 13; ++i)
        EXPECT_FALSE (button.getDisplayPart (i)->isVisible()) << i;
    // Bypassed: no power lamp, no logo, half opacity.
    EXPECT_TRUE (button.getDisplayPart (14)->isVisible());
    // Takes effect at once, with no updateDisplay in between.
    button.setBypassed (true);
    EXPECT_FALSE (button.getDisplayPart (14)->isVisible());
    EXPECT_FALSE (button.getDisplayPart (15)->isVisible());
    EXPECT_TRUE (button.isBypassed());
    button.setBypassed (false);
    EXPECT_TRUE (button.getDisplayPart (15)->isVisible());
}

TEST_F (EffectPanes, NoteLettersAndSharpSigns)
{
    struct Case
    {
        int note, row;
        bool sharp;
    };
    // A sharp shares the row of the natural below it: note 9 is row 5 without a sign and note 10
    // is row 5 with one. Values outside 0 to 11, here -1 and 12, fall back to row 0 without a
    // sign.
    for (const auto& c : { Case { 0, 0, false }, Case { 1, 0, true }, Case { 4, 2, false }, Case { 6, 3, true }, Case { 9, 5, false },
                           Case { 10, 5, true }, Case { 11, 6, false }, Case { -1, 0, false }, Case { 12, 0, false } })
    {
        EXPECT_EQ (CPKFXTunerModule::letterRowOf (c.note), c.row) << c.note;
        EXPECT_EQ (isSharpNote (c.note), c.sharp) << c.note;
    }
}

TEST_F (EffectPanes, TunerMeterLightsGroupsByTheirBands)
{
    CPKFXTunerPane pane;
    struct Case
    {
        float cents;
        std::set<int> full, half;
    };
    // Between two bands neighbours share the light. At -17.5 group 5 is full and groups 4 and 6
    // are half lit, while at -43.55 groups 0 and 1 are both full. Near the centre, 0.0 lights
    // group 10 fully, and -3.3 and 3.2 half.
    for (const auto& c : { Case { -50.0f, { 0 }, {} }, Case { -44.0f, { 0 }, { 1 } }, Case { -43.55f, { 0, 1 }, {} },
                           Case { 0.0f, { 10 }, {} }, Case { -3.3f, {}, { 10 } }, Case { 3.2f, {}, { 10 } },
                           Case { 6.55f, {}, { 11, 12 } }, Case { -17.5f, { 5 }, { 4, 6 } } })
    {
        SCOPED_TRACE (c.cents);
        tuner->cents = c.cents;
        pane.updateMeter();
        for (int g = 0; g < CPKFXTunerPane::numGroups; ++g)
        {
            // A group named in neither set must be at 0, so each case also proves that the groups
            // of the previous one went out.
            const float expected = c.full.count (g) ? 1.0f : (c.half.count (g) ? 0.5f : 0.0f);
            EXPECT_EQ (groupLevel (pane, g), expected) << "group " << g;
        }
        // The cover must neither move nor fade with the meter, whatever the deviation.
        EXPECT_EQ (pane.getPicture (CPKFXTunerPane::coverIndex)->getPosition(), juce::Point<int> (201, 36));
        EXPECT_EQ (pane.getPicture (CPKFXTunerPane::coverIndex)->getOpacity(), 1.0f);
    }
    EXPECT_EQ (pane.getPicture (30)->getPosition(), juce::Point<int> (460, 39)); // the centre LED
}

TEST_F (EffectPanes, TunerCalibrationMuteAndBypassGoThroughTheEngine)
{
    CPKFXTunerPane pane;
    // The limits are the engine's own, so the steps below do not depend on a fixed range.
    const double low = engine->getParameterMin (0, 0, 0, -1), high = engine->getParameterMax (0, 0, 0, -1);
    auto& label = pane.getCalibrationLabel();
    // Goes through the label's real editor, as a user would. Passing false to hideEditor keeps the
    // typed text instead of discarding it, and that is what sends it on to the engine.
    auto typeIn = [&] (const juce::String& text) {
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
    };

    // A value beyond the range is clamped to its end, not refused: high + 100 gives high, and low
    // - 100 further down gives low.
    typeIn (juce::String (high + 100.0));
    EXPECT_DOUBLE_EQ (engine->getParameterValue (0, 0, 0), high);
    EXPECT_TRUE (label.getText().startsWith (juce::String ((int) high))) << label.getText();
    // Already at the top, so another step up must change nothing.
    click (pane.getCalibUpButton());
    EXPECT_DOUBLE_EQ (engine->getParameterValue (0, 0, 0), high);
    click (pane.getCalibDownButton());
    EXPECT_LT (engine->getParameterValue (0, 0, 0), high);
    typeIn (juce::String (low - 100.0));
    EXPECT_DOUBLE_EQ (engine->getParameterValue (0, 0, 0), low);
    // Text that holds no number changes nothing and shows the engine's value again.
    typeIn (juce::String (high));
    // Remembered as the label's own wording of the value, which the rejected text must bring back
    // exactly.
    const auto shown = label.getText();
    typeIn ("abc");
    EXPECT_DOUBLE_EQ (engine->getParameterValue (0, 0, 0), high);
    EXPECT_EQ (label.getText(), shown);

    // Mute toggles parameter 1 and shows row 1 while it is on.
    const int muteBefore = (int) engine->getParameterValue (0, 1, 0);
    click (pane.getMuteButton());
    // 1 - muteBefore is the other state for either start, so the test does not rely on mute being
    // off at first.
    EXPECT_EQ ((int) engine->getParameterValue (0, 1, 0), 1 - muteBefore);
    EXPECT_EQ (pane.getMuteButton().pictureRow, 1 - muteBefore);
    click (pane.getMuteButton());
    EXPECT_EQ ((int) engine->getParameterValue (0, 1, 0), muteBefore);

    // Bypass: the engine changes at once, the button from the next GUI tick.
    if (engine->isModuleBypassed (0))
        engine->setModuleActive (0, false);
    // The button takes its row from the engine on a tick, so one is needed before the starting row
    // can be trusted.
    gui->tick();
    ASSERT_EQ (pane.getBypassButton().pictureRow, 0);
    click (pane.getBypassButton());
    EXPECT_TRUE (engine->isModuleBypassed (0));
    gui->tick();
    EXPECT_EQ (pane.getBypassButton().pictureRow, 1);
    EXPECT_TRUE (pane.getBypassButton().getTooltip().endsWith ("ON"));
    click (pane.getBypassButton());
    EXPECT_EQ (pane.getBypassButton().pictureRow, 1); // shown from the next tick
    gui->tick();
    EXPECT_FALSE (engine->isModuleBypassed (0));
    EXPECT_EQ (pane.getBypassButton().pictureRow, 0);
}

TEST_F (EffectPanes, SinesThroughTheTunerStageLightTheMeterAndTheLetterA)
{
    // The main pane is built and module 0 selected first, so that the chain run below is the one
    // with the tuner in it.
    buildMainPane();
    select (0);
    auto& pane = *body().getEffectBodyPane()->getTunerPane();
    ASSERT_TRUE (pane.isVisible());
    if (engine->isModuleBypassed (0))
        engine->setModuleActive (0, false);
    constexpr double rate = 44100.0;
    constexpr int frames = 256;
    // Rate and block size are set before the effects resume, and the blocks below use the same two
    // values.
    engine->setSampleRateAllEffects (rate);
    engine->setBlockSizeAllEffects (frames);
    engine->resumeAllEffects();
    tuner->smoothNeedle = false;
    struct Case
    {
        double cents;
        int fullGroup;
    };
    for (const auto& c : { Case { -40.0, 1 }, Case { 0.0, 10 }, Case { 25.0, 16 } })
    {
        SCOPED_TRACE (c.cents);
        const double f = frequencyFromPython (c.cents);
        // New, zero-filled buffers for each case. Nothing writes to in2, so that input of the main
        // chain stays silent.
        std::vector<float> in (frames), out (frames), in2 (frames), out2 (frames), out3 (frames), out4 (frames);
        // Declared outside the block loop so that the sine runs on from block to block. Starting
        // again at 0 would put a jump into the wave every 256 samples.
        double phase = 0.0;
        // The cast applies to the product, and the division is then a whole-number one: 66150 /
        // 256 gives 258 blocks, just under one and a half seconds.
        for (int block = 0; block < (int) (rate * 1.5) / frames; ++block)
        {
            for (auto& s : in)
            {
                s = (float) (0.5 * std::sin (phase));
                phase += 2.0 * juce::MathConstants<double>::pi * f / rate;
            }
            float* ins[] = { in.data() };
            float* outs[] = { out.data() };
            engine->processStage (1, ins, outs, frames);
            // The chain change that puts the tuner in is taken over at the end of the main chain.
            float* chainIns[] = { out.data(), out.data(), in2.data() };
            float* chainOuts[] = { out2.data(), out3.data(), out4.data() };
            engine->processStage (0, chainIns, chainOuts, frames);
        }
        tuner->poll();
        tuner->poll();
        // Each deviation is within 50 cents of A, so the note stays 9 and only the cents change.
        EXPECT_EQ (tuner->getNote(), 9);
        EXPECT_TRUE (tuner->hasPitch);
        EXPECT_NEAR (tuner->cents, (float) c.cents, 2.0f);
        pane.updateMeter();
        EXPECT_EQ (groupLevel (pane, c.fullGroup), 1.0f);
        // The image is not needed. Taking it paints the pane, and the shown note is read after
        // that.
        pane.createComponentSnapshot (pane.getLocalBounds());
        EXPECT_EQ (pane.getShownNote(), 9); // the letter A was drawn
    }
}

// The four small buttons share two pictures, so the pane's background says what each does: a caption
// over the bypass and the mute switch and over the calibration pair, and beside the pair an arrow
// pointing the way each button moves the reference pitch.
TEST_F (EffectPanes, TunerButtonsAreCaptionedAndTheCalibrationPairShowsItsWay)
{
    CPKFXTunerPane pane;
    const auto image = drawntext::render (pane);
    drawntext::saveArtefact (image, "panes/effect", "tuner_buttons.png");
    // The calibration pair has one caption, over the up button, so the down button is not in this
    // list.
    for (auto* b : { &pane.getBypassButton(), &pane.getMuteButton(), &pane.getCalibUpButton() })
    {
        SCOPED_TRACE (b->getName());
        // A strip 12 high that ends one row above the button: for a button at y 40 it covers rows
        // 27 to 38, so the button's own edge is not counted as ink.
        const auto above = b->getBounds().withY (b->getY() - 13).withHeight (12);
        EXPECT_GT (drawntext::warmInk (image, above), 15) << "no caption over the button";
    }
    // Taken 20 pixels right of the button, beyond the 12 pixel wide area searched for the arrow,
    // so that it is plain background.
    const auto ground = image.getPixelAt (pane.getCalibUpButton().getRight() + 20, 58);
    for (auto* b : { &pane.getCalibUpButton(), &pane.getCalibDownButton() })
    {
        SCOPED_TRACE (b->getName());
        const juce::Rectangle<int> beside (b->getRight() + 1, b->getY() - 2, 12, b->getHeight() + 4);
        EXPECT_GT (drawntext::warmInk (image, beside), 10) << "no sign beside the button";
        // The same measure must say up for the one button and not up for the other, so two equal
        // arrows fail.
        EXPECT_TRUE (drawntext::pointsUp (drawntext::silhouetteWidths (image, beside, ground), b == &pane.getCalibUpButton()));
    }
}
