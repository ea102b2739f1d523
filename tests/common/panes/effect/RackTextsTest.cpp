/*
 * Checks that the racks' texts and arrows can be seen and read, by drawing the same component more
 * than once and comparing the images. A text's ink is what differs between a drawing with it and
 * one without it, and its contrast must reach 4.5 against the ground. Knob captions are removed
 * for the second drawing, while name labels are recoloured and then put back. The arrows are
 * judged from one drawing, by the row widths of their silhouettes.
 */
#include "EffectPaneFixture.h"

#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"
#include "common/panes/effect/CPKFXAmpSelectPane.h"
#include "common/panes/effect/CPKFXCabiSelectPane.h"
#include "common/panes/effect/CPKFXEffectSelectPane.h"
#include "common/panes/effect/CPKFXGuitarProgramSelector.h"
#include "common/panes/effect/CPKFXHeaderPane.h"
#include "common/panes/effect/CPKFXTunerPane.h"
#include "common/panes/effect/CPKFXAmpEditPane.h"
#include "common/panes/effect/CPKFXEffectBodyPane.h"
#include "common/panes/effect/CPKFXEffectEditPane.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLabel.h"
#include "tests/common/widgets/DrawnTextContrast.h"

namespace
{
// The rack as drawn, and as drawn with its knobs' captions taken away: the difference under each
// knob is its caption's ink.
void expectEveryKnobCaptioned (juce::Component& rack, juce::Component& edit, const std::vector<CPKKnob*>& knobs,
                               const juce::String& artefact)
{
    // Has to be drawn before the loop below clears the captions. They are not put back, so a
    // caller must read any caption it needs before calling this.
    const auto with = drawntext::render (rack);
    drawntext::saveArtefact (with, "panes/effect", artefact);
    std::vector<juce::String> names;
    for (auto* k : knobs)
    {
        // The names are kept here because the property is emptied on the next line, and the checks
        // below still report and test them.
        names.push_back (k->getProperties()["PKKnobCaption"].toString());
        CPKFXPaneSupport::setKnobCaption (*k, {});
    }
    const auto without = drawntext::render (rack);
    int captioned = 0;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Hidden knobs draw no caption in either image, so there is no ink to measure.
        if (! knobs[i]->isVisible())
            continue;
        SCOPED_TRACE (names[i]);
        EXPECT_TRUE (names[i].isNotEmpty());
        // Knob bounds are relative to the edit pane and the images to the rack. Adding the pane's
        // position converts one to the other, which requires the edit pane to be a direct child of
        // the rack.
        const auto box = CPKFXPaneSupport::knobCaptionBox (knobs[i]->getBounds(), edit.getHeight()) + edit.getPosition();
        const auto r = drawntext::read (with, without, box, juce::Colour (0xFFE8E4D8));
        EXPECT_GT (r.inked, 15);
        EXPECT_GE (r.worst, 4.5);
        // The caption stays inside the rack and clear of the knob's centre.
        EXPECT_TRUE (rack.getLocalBounds().contains (r.ink)) << r.ink.toString().toStdString();
        EXPECT_GT (r.ink.getY(), knobs[i]->getBounds().getCentreY() + edit.getY());
        ++captioned;
    }
    // Without this the check would pass with every knob hidden, as the loop would have skipped
    // them all.
    EXPECT_GT (captioned, 0);
}
} // namespace

TEST_F (EffectPanes, EveryRackKnobShowsItsParameterNameUnderIt)
{
    buildMainPane();
    auto& amps = *body().getAmpCabiBodyPane();
    if (engine->isModuleBypassed (3))
        engine->setModuleActive (3, false);
    pump();
    {
        auto& edit = *amps.getAmpEditPane();
        std::vector<CPKKnob*> knobs;
        // Knobs past the engine's parameter count have no name to show, so they are left out
        // rather than reported as lacking a caption.
        for (int i = 0; i < CPKFXAmpEditPane::numKnobs; ++i)
            if (auto* k = edit.getKnob (i); k != nullptr && engine->getNumProgramParameters (0, 3, -1) > i)
                knobs.push_back (k);
        // The names are the engine's.
        juce::String first;
        engine->getParameterName (first, 0, 0, 3);
        ASSERT_FALSE (knobs.empty());
        // Read before the call below, which empties the captions.
        EXPECT_EQ (knobs[0]->getProperties()["PKKnobCaption"].toString(), first);
        expectEveryKnobCaptioned (amps, edit, knobs, "rack_amp_captions.png");
    }
    // A pedal, a modulation, a delay and a reverb rack.
    for (int module : { 1, 6, 7, 8 })
    {
        SCOPED_TRACE (module);
        select (module);
        pump();
        auto& rack = *body().getEffectBodyPane();
        auto& edit = *rack.getEditPane();
        std::vector<CPKKnob*> knobs;
        // Null and hidden knobs are passed over, so the racks may use different numbers of the ten
        // places.
        for (int i = 0; i < 10; ++i)
            if (auto* k = edit.getKnob (i); k != nullptr && k->isVisible())
                knobs.push_back (k);
        expectEveryKnobCaptioned (rack, edit, knobs, "rack_" + juce::String (module) + "_captions.png");
    }
}

// The racks' model arrows are arrows: the up one's silhouette points up, the down one's down.
TEST_F (EffectPanes, TheModelArrowsPointUpAndDown)
{
    buildMainPane();
    for (int module : { 3, 1 })
    {
        SCOPED_TRACE (module);
        // Both sides are cast to the base class because the conditional operator needs a common
        // type for the two pane pointers.
        juce::Component* rack = module == 3 ? (juce::Component*) body().getAmpCabiBodyPane() : (juce::Component*) body().getEffectBodyPane();
        if (module != 3)
            select (module);
        pump();
        const auto shot = drawntext::render (*rack);
        int checked = 0;
        for (auto* child : rack->getChildren())
        {
            auto* b = dynamic_cast<juce::Button*> (child);
            // The arrows are recognised by their size of 14 by 10, so a change of that size makes
            // the count below fail.
            if (b == nullptr || ! b->isVisible() || b->getWidth() != 14 || b->getHeight() != 10)
                continue;
            // The pixel just outside the button's top left corner gives the ground colour that the
            // silhouette is told apart from.
            const auto widths = drawntext::silhouetteWidths (shot, b->getBounds(), shot.getPixelAt (b->getX() - 1, b->getY() - 1));
            const bool up = drawntext::pointsUp (widths, true), down = drawntext::pointsUp (widths, false);
            // Exactly one direction must hold: a shape that passes both tests or neither is no
            // arrow.
            EXPECT_TRUE (up != down) << b->getBounds().toString().toStdString();
            ++checked;
        }
        EXPECT_GE (checked, 2);
    }
}

// The red names read on what is under them: the program's name on the header, the model names on
// the amp rack and on an effect rack. Ink found with the name in a loud colour, the ratio that of
// its own colour on the ground.
TEST_F (EffectPanes, TheRedNamesReadOnTheirGround)
{
    buildMainPane();
    auto& fx = *main->getFxPane();
    select (1);
    pump();
    struct Name
    {
        juce::Label* label;
        const char* what;
    };
    auto& amps = *body().getAmpCabiBodyPane();
    auto& rack = *body().getEffectBodyPane();
    // The calibration label stands last because the loop switches to module 0 for it, while the
    // pedal label is wanted with module 1 selected.
    const Name names[] = { { fx.getHeaderPane()->getProgramSelector()->getProgramLabel(), "program" },
                           { &amps.getAmpSelectPane()->getLabel(), "amp" },
                           { &amps.getCabiSelectPane()->getLabel(), "cabinet" },
                           { &rack.getSelectPane()->getLabel(), "pedal" },
                           { &rack.getTunerPane()->getCalibrationLabel(), "tuner calibration" } };
    for (const auto& n : names)
    {
        if (n.label == &rack.getTunerPane()->getCalibrationLabel())
        {
            select (0);
            pump();
        }
        const auto with = drawntext::render (fx);
        drawntext::saveArtefact (with, "panes/effect", juce::String ("red_names_") + n.what + ".png");
        SCOPED_TRACE (n.what);
        auto& l = *n.label;
        ASSERT_TRUE (l.isShowing() || l.isVisible());
        const auto colour = l.findColour (juce::Label::textColourId);
        // Three drawings are used: the real colour for the artefact, transparent for the bare
        // ground, and bright green to find the glyphs even where the real colour is close to the
        // ground.
        l.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
        const auto without = drawntext::render (fx);
        l.setColour (juce::Label::textColourId, juce::Colour (0xFF00FF00));
        const auto probe = drawntext::render (fx);
        // Put back before the next name is drawn. The contrast is still worked out for this
        // colour, not for the green.
        l.setColour (juce::Label::textColourId, colour);
        // The images are of the whole pane, so the label's own area is converted to that pane's
        // coordinates.
        const auto r = drawntext::read (probe, without, fx.getLocalArea (&l, l.getLocalBounds()), colour);
        EXPECT_GT (r.inked, 40);
        EXPECT_GE (r.worst, 4.5) << colour.toString();
    }
}
