// The two helpers that dress the program's widgets: hint texts by string key, skin pictures by
// group and name. Each widget kind takes them its own way; anything else is left alone.
#include "common/gui/CPKLocalizationGui.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"
#include "marlow_juce/common/CMBXResource.h"

#include <gtest/gtest.h>

namespace
{
// The toolkit member is built before SetUp runs and destroyed after TearDown, so JUCE is up for as
// long as the two singletons exist. A test body can count on both of them when it calls a helper.
struct ControlHelpers : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    void SetUp() override
    {
        CMBXResource::getInstance();
        CPKImageManager::getInstance();
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: what was made last goes first.
        CPKImageManager::releaseInstance();
        CMBXResource::releaseInstance();
    }
};

// A key whose English text holds "##" between its two sentences.
const char* const twoLineKey = "Hint_MarkerList_PreviewButton";
// The English text up to its "##". The test compares with startsWith, so this must change together
// with the table's entry, and it matches only while the table in use is English.
const juce::String firstSentence = "Plays the song before this marker position.";
} // namespace

TEST_F (ControlHelpers, HintTextsGoToTheFirstMatchingKindEachConvertingAsItDoes)
{
    CPKTextButton button;
    CPKKnob knob;
    CPKSlider slider;
    CPKToggleButton toggle;
    CPKLabel label;
    const struct
    {
        const char* kind;
        std::function<void()> apply;
        std::function<juce::String()> hint;
        // True where the widget turns "##" into a line break; the toggle button is the one kind
        // here that keeps the marker as it stands.
        bool convertsMarkers;
    } rows[] = {
        {"text button", [&] { setLocalizedControlText (&button, twoLineKey); }, [&] { return button.getHintText(); }, true},
        {"knob", [&] { setLocalizedControlText (&knob, twoLineKey); }, [&] { return knob.getHintText(); }, true},
        {"slider", [&] { setLocalizedControlText (&slider, twoLineKey); }, [&] { return slider.getHintText(); }, true},
        {"toggle button", [&] { setLocalizedControlText (&toggle, twoLineKey); }, [&] { return toggle.getHintText(); }, false},
        {"label", [&] { setLocalizedControlText (&label, twoLineKey); }, [&] { return label.getHintText(); }, true},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.kind);
        r.apply();
        const auto hint = r.hint();
        EXPECT_TRUE (hint.startsWith (firstSentence)) << hint;
        // The two checks pin the conversion from both sides. For the knob (true) the hint must
        // hold no "##" and must hold a line break; for the toggle button (false) the "##" must
        // still be there and no line break may appear.
        EXPECT_EQ (r.convertsMarkers, ! hint.contains ("##")) << hint;
        EXPECT_EQ (r.convertsMarkers, hint.contains ("\n")) << hint;
    }

    // A key the table lacks clears the hint; a component of another kind is left alone.
    setLocalizedControlText (&label, "No_Such_Key");
    EXPECT_TRUE (label.getHintText().isEmpty());
    juce::TextButton plain;
    plain.setTooltip ("kept");
    setLocalizedControlText (&plain, twoLineKey);
    EXPECT_EQ ("kept", plain.getTooltip());
    // Nothing is compared afterwards: the call only has to return when given no component.
    setLocalizedControlText (nullptr, twoLineKey);
}

TEST_F (ControlHelpers, PicturesBecomeStripsOfButtonsAndKnobsAndSlidersTakeThree)
{
    auto* picture = CPKImageManager::instance()->getImage (0, "Logo_Aldor");
    // The expected sizes below are worked out from this picture, so without it the test stops here
    // and does not go on to dereference null.
    ASSERT_NE (nullptr, picture);
    const int w = picture->getWidth(), h = picture->getHeight();

    CPKTextButton button;
    applyImageToControl (&button, 0, "Logo_Aldor", 2);
    // Whole-number division, as for a strip of equal cells: a picture of 90 by 40 would give a
    // button of 30 by 20. The row count is the helper's last argument.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, w / 3, h / 2), button.getBounds()) << "one cell of a 3-column, 2-row strip";

    CPKKnob knob;
    applyImageToControl (&knob, 0, "Logo_Aldor", 1);
    EXPECT_FALSE (knob.getBounds().isEmpty()) << "sized to one frame";

    // A missing picture, or a kind that takes none, changes nothing.
    CPKTextButton untouched;
    // An odd little rectangle, so that a move or a resize by the helper would show.
    untouched.setBounds (1, 2, 3, 4);
    applyImageToControl (&untouched, 0, "No_Such_Picture", 2);
    EXPECT_EQ (juce::Rectangle<int> (1, 2, 3, 4), untouched.getBounds());
    CPKLabel label;
    label.setBounds (1, 2, 3, 4);
    applyImageToControl (&label, 0, "Logo_Aldor", 2);
    EXPECT_EQ (juce::Rectangle<int> (1, 2, 3, 4), label.getBounds());
    applyImageToControl (nullptr, 0, "Logo_Aldor", 2);

    // The two arrays run in parallel: entry i of each together names one picture, and the order
    // decides the part it plays on the slider.
    const juce::Array<int> groups { 0, 0, 0 };
    const juce::StringArray names { "PaneBack_Mixer", "Logo_Aldor", "PaneBack_Pickup" };
    CPKSlider slider;
    slider.setBounds (0, 0, 40, 120);
    applySliderImages (&slider, groups, names);
    const auto layout = slider.layoutFor (0.5);
    EXPECT_FALSE (layout.thumb.isEmpty()) << "the second picture is the thumb";

    CPKSlider bare;
    bare.setBounds (0, 0, 40, 120);
    applySliderImages (&bare, groups, { "PaneBack_Mixer", "No_Such_Picture", "PaneBack_Pickup" });
    EXPECT_TRUE (bare.layoutFor (0.5).thumb.isEmpty()) << "one missing picture: none is handed over";
    // Both pictures were found in the call that gave the first slider its thumb, so here it is the
    // count of two, not a missing picture, that keeps the thumb empty.
    applySliderImages (&bare, { 0, 0 }, { "PaneBack_Mixer", "Logo_Aldor" });
    EXPECT_TRUE (bare.layoutFor (0.5).thumb.isEmpty()) << "two of each: nothing";
}
