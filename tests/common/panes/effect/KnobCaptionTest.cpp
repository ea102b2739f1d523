/*
 * Checks the effect racks by their drawn pixels rather than by widget state alone. The caption
 * test gathers a rack's knobs, renders the rack with and without captions, and measures the
 * difference under each knob. That helper leaves the captions blank, so anything that reads them
 * has to run before it. The arrow test renders each rack once and judges the outline of its small
 * buttons. Both tests count what they examined, so a rack with nothing to check fails.
 */
#include "EffectPaneFixture.h"

#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"
#include "common/panes/effect/CPKFXAmpEditPane.h"
#include "common/panes/effect/CPKFXEffectBodyPane.h"
#include "common/panes/effect/CPKFXEffectEditPane.h"
#include "common/widgets/CPKKnob.h"
#include "tests/common/widgets/DrawnTextContrast.h"

namespace
{
// The rack as drawn, and as drawn with its knobs' captions taken away: the difference under each
// knob is its caption's ink.
void expectEveryKnobCaptioned (juce::Component& rack, juce::Component& edit, const std::vector<CPKKnob*>& knobs,
                               const juce::String& artefact)
{
    const auto with = drawntext::render (rack);
    drawntext::saveArtefact (with, "panes/effect", artefact);
    std::vector<juce::String> names;
    for (auto* k : knobs)
    {
        // Taken before the caption is cleared, because the name is still needed for the trace and
        // the non-empty check below.
        names.push_back (k->getProperties()["PKKnobCaption"].toString());
        CPKFXPaneSupport::setKnobCaption (*k, {});
    }
    const auto without = drawntext::render (rack);
    int captioned = 0;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // A hidden knob leaves no ink to measure; the count after the loop keeps a rack of hidden
        // knobs from passing.
        if (! knobs[i]->isVisible())
            continue;
        SCOPED_TRACE (names[i]);
        EXPECT_TRUE (names[i].isNotEmpty());
        // Knob bounds are relative to the edit pane while the images are relative to the rack, so
        // the pane's position is added; this relies on the pane being a direct child of the rack.
        const auto box = CPKFXPaneSupport::knobCaptionBox (knobs[i]->getBounds(), edit.getHeight()) + edit.getPosition();
        const auto r = drawntext::read (with, without, box, juce::Colour (0xFFE8E4D8));
        EXPECT_GT (r.inked, 15);
        EXPECT_GE (r.worst, 4.5);
        // The caption stays inside the rack and clear of the knob's centre.
        EXPECT_TRUE (rack.getLocalBounds().contains (r.ink)) << r.ink.toString().toStdString();
        // With a knob at y 10, height 40, in a pane at y 20, the centre is at 50 and the ink must
        // start at 51 or lower.
        EXPECT_GT (r.ink.getY(), knobs[i]->getBounds().getCentreY() + edit.getY());
        ++captioned;
    }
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
        // Only knobs backed by a parameter count: with five parameters, indices 0 to 4 are kept.
        for (int i = 0; i < CPKFXAmpEditPane::numKnobs; ++i)
            if (auto* k = edit.getKnob (i); k != nullptr && engine->getNumProgramParameters (0, 3, -1) > i)
                knobs.push_back (k);
        // The names are the engine's.
        juce::String first;
        engine->getParameterName (first, 0, 0, 3);
        ASSERT_FALSE (knobs.empty());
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
        // The casts give both branches one common type, which the conditional operator needs.
        juce::Component* rack = module == 3 ? (juce::Component*) body().getAmpCabiBodyPane() : (juce::Component*) body().getEffectBodyPane();
        if (module != 3)
            select (module);
        pump();
        const auto shot = drawntext::render (*rack);
        int checked = 0;
        for (auto* child : rack->getChildren())
        {
            auto* b = dynamic_cast<juce::Button*> (child);
            // Arrows are recognised by their exact 14 by 10 size, so resizing them means changing
            // this test too.
            if (b == nullptr || ! b->isVisible() || b->getWidth() != 14 || b->getHeight() != 10)
                continue;
            // The pixel diagonally outside the button's top left corner serves as the background
            // colour.
            const auto widths = drawntext::silhouetteWidths (shot, b->getBounds(), shot.getPixelAt (b->getX() - 1, b->getY() - 1));
            const bool up = drawntext::pointsUp (widths, true), down = drawntext::pointsUp (widths, false);
            // Exactly one direction must match; a shape that fits both or neither fails.
            EXPECT_TRUE (up != down) << b->getBounds().toString().toStdString();
            ++checked;
        }
        EXPECT_GE (checked, 2);
    }
}
