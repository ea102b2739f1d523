// The side column's picture sliders as drawn: the thumb is where the value is and a press lands
// there, whatever room the pane gives the slider against its pictures.
#include "SidePaneFixture.h"

#include "common/panes/side/CPKMixerPane.h"
#include "common/panes/side/CPKPickupSelectorPane.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKSlider.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/SliderThumbReading.h"

using PictureSliderThumb = SidePaneFixture;

namespace
{
juce::Image skinPicture (const char* name)
{
    auto* picture = CPKImageManager::instance()->getImage (28, name);
    return picture != nullptr ? *picture : juce::Image();
}
} // namespace

TEST_F (PictureSliderThumb, PickupToneSliderShowsItsThumbAtItsValue)
{
    engine->enablePickupSelector (true);
    CPKPickupSelectorPane pane;
    auto& slider = pane.getToneSlider();
    ASSERT_EQ (slider.getBounds(), juce::Rectangle<int> (30, 67, 97, 16));
    sliderthumb::checkThumbFollowsValue (slider, skinPicture ("Slider_HorizontalTop"), "tone");
    SidePaneFixture::savePng (drawntext::render (pane), "pickup_selector_tone.png");
}

TEST_F (PictureSliderThumb, MixerFadersShowTheirThumbsAtTheirValues)
{
    CPKMixerPane pane;
    for (int channel = 0; channel < 3; ++channel)
        sliderthumb::checkThumbFollowsValue (pane.getLevelSlider (channel), skinPicture ("Slider_MixerTop"),
                                             pane.getLevelSlider (channel).getName());
    SidePaneFixture::savePng (drawntext::render (pane), "mixer_faders.png");
}
