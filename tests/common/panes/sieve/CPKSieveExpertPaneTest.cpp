/*
 * Drives the expert page against the real engine in both directions. Values typed into its sliders
 * and clicks on its buttons must arrive as engine parameters, and parameters set on the engine
 * must come back as slider texts, lit buttons and tooltips. The pane's handlers are called
 * directly, with no pointer or keys involved. After a change on the engine side a test pumps or
 * calls updateControls before it reads the pane, which would otherwise still show the old state.
 */
#include "SievePaneFixture.h"

#include "common/panes/sieve/CPKSieveExpertPane.h"
#include "common/panes/sieve/CPKSieveGraph.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "tests/common/widgets/SliderThumbReading.h"

struct SieveExpertPage : SievePaneOf<CPKSieveExpertPane>
{
    // What a user typing into the slider's value box does.
    void type (int index, const juce::String& text)
    {
        auto* s = pane->getSlider (index);
        // The synchronous notification runs the slider's listeners before setValue returns; the
        // pump after it gives the pane its turn to refresh.
        s->setValue (s->getValueFromText (text), juce::sendNotificationSync);
        pump();
    }
};

TEST_F (SieveExpertPage, TypedValuesReachTheEngineAndComeBackInItsTexts)
{
    type (4, "L50");
    EXPECT_FLOAT_EQ (param (4), -0.5f);
    EXPECT_EQ (pane->getSlider (4)->getTextFromValue (pane->getSlider (4)->getValue()), "L050");
    type (4, "C");
    EXPECT_FLOAT_EQ (param (4), 0.0f);
    EXPECT_EQ (pane->getSlider (4)->fixedText, "C000");
    type (3, "40%");
    EXPECT_EQ (pane->getSlider (3)->fixedText, "40%");

    setParam (6, 80);
    pump();
    // Python works out the same text on its own, 80 bins at 5.3833 Hz each, so the slider's text
    // is held against a second calculation.
    const auto expected = juce::String (python ("print('%.2f Hz' % (80 * 5.3833))")).trim();
    EXPECT_EQ (expected, "430.66 Hz");
    EXPECT_EQ (pane->getSlider (6)->fixedText, expected);
}

TEST_F (SieveExpertPage, BandMinAboveBandMaxRaisesBandMax)
{
    // 150 * 5.3833 = 807.495, so the text typed below converts back to exactly bin 150. That
    // passes the band max of 100, which must follow to 150 in the engine and in its slider.
    setParam (7, 100);
    type (6, "807.495 Hz"); // 150 bins
    EXPECT_EQ (param (6), 150.0f);
    EXPECT_EQ (param (7), 150.0f);
    EXPECT_EQ (pane->getSlider (6)->getValue(), 150.0);
    EXPECT_EQ (pane->getSlider (7)->getValue(), 150.0);
}

TEST_F (SieveExpertPage, AreaAndAlgorithmButtonsWriteAndLightFromTheEngine)
{
    for (int code = 0; code < 6; ++code)
    {
        // No pump follows the click, so the parameter and the lit button must both be right when
        // buttonClicked returns. Image row 1 is the lit picture, row 0 the unlit one.
        pane->buttonClicked (pane->getAreaButton (code));
        EXPECT_EQ ((int) param (2), code);
        for (int other = 0; other < 6; ++other)
            EXPECT_EQ (pane->getAreaButton (other)->getImageRow(), other == code ? 1 : 0) << code << " " << other;
    }
    setParam (8, 1);
    pane->updateControls();
    EXPECT_EQ (pane->getSoftButton()->getImageRow(), 1);
    pane->buttonClicked (pane->getSoftButton()); // the lit one toggles too
    EXPECT_EQ (param (8), 0.0f);
    EXPECT_EQ (pane->getNormalButton()->getImageRow(), 1);
    EXPECT_EQ (pane->getSoftButton()->getImageRow(), 0);
    EXPECT_EQ (pane->getModeButton()->getButtonText(), "Easy");
}

TEST_F (SieveExpertPage, ModeHintsFollowReduceAndExtract)
{
    auto hint = [this] { return pane->getSlider (6)->getTooltip(); };
    setParam (0, 0);
    pump();
    EXPECT_TRUE (hint().contains ("cancel")) << hint();
    EXPECT_TRUE (hint().contains ("lowest")) << hint();
    setParam (0, 1);
    pump();
    EXPECT_TRUE (hint().contains ("extract")) << hint();
    EXPECT_TRUE (pane->getSlider (7)->getTooltip().contains ("highest"));
}

// The band, direction, width and gain sliders as drawn: the thumb sits where the value is, wholly
// inside the slider, and a press lands there.
TEST_F (SieveExpertPage, EverySliderShowsItsThumbAtItsValue)
{
    auto* thumb = CPKImageManager::instance()->getImage (28, "Slider_HorizontalTop");
    ASSERT_NE (thumb, nullptr);
    for (int index : { 3, 4, 5, 6, 7 })
        sliderthumb::checkThumbFollowsValue (*pane->getSlider (index), *thumb, pane->getSlider (index)->getName());
}
