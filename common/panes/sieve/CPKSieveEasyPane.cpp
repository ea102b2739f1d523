/*
 * Turns part buttons and a pan knob into easy presets or direct edits of the Sieve parameters, and
 * shows the engine's state back on them. updateControls asks the preset manager which part and pan
 * are in use, then lights a button and sets the knob to match. The lit button, image row 1, is
 * also the state sliderValueChanged reads to choose between applying a preset and editing the
 * direction. Engine notices post messages to the page, and handleMessage does the work later.
 */
#include "common/panes/sieve/CPKSieveEasyPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/import/CPKSieveEasyEditPresetManager.h"
#include "common/widgets/CPKEncoderKnob.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cmath>

namespace
{
constexpr int sieveKind = 4;

struct PartButton
{
    int x, y, w, h, rows;
    const char* picture;
};
// The index is the part number given to the preset manager and must match partNames. The order is
// row by row in three columns, which the tooltip offsets in refreshButtons rely on.
constexpr PartButton partTable[CPKSieveEasyPane::numParts] = {
    { 20, 42, 75, 48, 2, "Button_SieveInstPart1" },  { 94, 42, 75, 48, 2, "Button_SieveInstPart2" },
    { 168, 42, 75, 48, 2, "Button_SieveInstPart3" }, { 20, 90, 75, 48, 2, "Button_SieveInstPart4" },
    { 94, 90, 75, 48, 2, "Button_SieveInstPart5" },  { 168, 90, 75, 48, 2, "Button_SieveInstPart6" },
    { 20, 137, 75, 48, 2, "Button_SieveInstPart7" }, { 94, 137, 75, 48, 2, "Button_SieveInstPart8" },
    { 168, 137, 75, 48, 2, "Button_SieveInstPart9" },
};
const char* const partNames[CPKSieveEasyPane::numParts] = {
    "Guitar Solo CLASSIC",    "Guitar Solo MODERN",    "Guitar Solo METAL",
    "Guitar Backing CLASSIC", "Guitar Backing MODERN", "Guitar Backing METAL",
    "Acoustic Guitar",        "Bass",                  "Vocal",
};
// Positions 0 to 8 run from left to right with 4 in the centre; 9 stands for both sides and has no
// pan of its own.
const char* const panTexts[10] = { "Left 4", "Left 3", "Left 2", "Left 1", "Center",
                                   "Right 1", "Right 2", "Right 3", "Right 4", "Left & Right" };
} // namespace

juce::String CPKSieveEasyPane::partName (int part)
{
    return part >= 0 && part < numParts ? juce::String (partNames[part]) : juce::String ("Unselected");
}

juce::String CPKSieveEasyPane::panText (int position)
{
    return position >= 0 && position < 10 ? juce::String (panTexts[position]) : juce::String();
}

namespace
{
// Shelf edges sit this many widths past the position they cut: the curve there is exp(-6.25).
constexpr double shelfReach = 2.5;

// Spreads positions 0 to 8 evenly over -1 to 1: 0 gives -1, 2 gives -0.5 and 4 gives 0. Anything
// outside is limited, so 9 would count as 8.
double panOfPosition (int position) { return -1.0 + 0.25 * juce::jlimit (0, 8, position); }

// The pan a position on the unit's scale stands for (the inverse of panPositionOnScale), as a
// continuous knob position 0..8.
double knobOfScale (double x)
{
    // Limiting the distance to 0..1 keeps the acos argument valid for directions beyond the scale.
    // For x = -0.2929, acos(0.7071) is a quarter of pi, the pan is 0.5 and the knob position is 4
    // - 2 = 2.
    const double d = juce::jlimit (0.0, 1.0, std::abs (x));
    const double pan = std::acos (1.0 - d) * 2.0 / juce::MathConstants<double>::pi;
    return juce::jlimit (0.0, 8.0, 4.0 + 4.0 * (x < 0.0 ? -pan : pan));
}
} // namespace

// Equal knob steps are unequal on this scale: position 3 gives about -0.076, position 2 about
// -0.293 and position 0 gives -1.
double CPKSieveEasyPane::panPositionOnScale (int position)
{
    const double pan = panOfPosition (position);
    const double d = 1.0 - std::cos (pan * juce::MathConstants<double>::halfPi);
    return pan < 0.0 ? -d : d;
}

// Type 3 moves the edge to the left of the position and other types move it to the right. At
// position 4 with width 0.2 the reach is 0.5, so type 3 gives -0.5 and type 2 gives 0.5. A
// negative width counts as 0.
double CPKSieveEasyPane::shelfDirection (int position, int areaType, double width)
{
    const double reach = shelfReach * std::max (width, 0.0);
    const double x = panPositionOnScale (position);
    return juce::jlimit (-2.0, 2.0, areaType == 3 ? x - reach : x + reach);
}

// Undoes shelfDirection for types 2 and 3: type 3 with direction -0.5 and width 0.2 goes back to 0
// on the scale, which is position 4. The result is rounded because acos is steep near the centre
// and magnifies small float errors. Types 0 and 4 have no single side and show as 9.
float CPKSieveEasyPane::knobPositionFor (int t, float d, float width, float lo, float hi)
{
    juce::ignoreUnused (lo, hi);
    const double reach = shelfReach * std::max ((double) width, 0.0);
    if (t == 2 || t == 3)
        return (float) std::round (knobOfScale (t == 3 ? d + reach : d - reach));
    if (t == 0 || t == 4)
        return 9.0f;
    return (float) knobOfScale (d);
}

CPKSieveEasyPane::CPKSieveEasyPane()
{
    presets = CPKSieveEasyEditPresetManager::getInstance();
    if (resource != nullptr)
        background = resource->loadImage ("PaneBack_SieveEasyEdit", "png");
    // The buttons get their strips by address, so the vector takes its full size first; growing it
    // afterwards would move the images.
    partStrips.resize (numParts);
    for (int i = 0; i < numParts; ++i)
    {
        const auto& row = partTable[i];
        auto b = std::make_unique<CPKTextButton> (juce::String(), juce::String());
        b->setButtonText ({});
        b->setConnectedEdges (15);
        if (resource != nullptr)
            partStrips[(size_t) i] = resource->loadImage (row.picture, "png");
        if (partStrips[(size_t) i].isValid())
            b->setButtonImage (&partStrips[(size_t) i], row.rows);
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
        b->addListener (this);
        b->setBounds (row.x, row.y, row.w, row.h);
        addAndMakeVisible (*b);
        partButtons.push_back (std::move (b));
    }

    knob = std::make_unique<CPKEncoderKnob>();
    knob->setSliderStyle (juce::Slider::Rotary);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 80, 20);
    if (resource != nullptr)
        knobStrip = resource->loadImage ("Knob_SieveKnob", "png");
    knob->setKnobImage (knobStrip.isValid() ? &knobStrip : nullptr, 10);
    knob->focusAlpha = 0.0f;
    knob->setRange (0.0, 9.0, 1.0);
    knob->setKeyPageStep (1.0);
    knob->setWrapAround (true);
    knob->setTooltipOffset (-132, 5);
    knob->addListener (this);
    addAndMakeVisible (*knob);
    // The size does not change here, so JUCE sends no resize; the explicit call below does the
    // first full layout now that the knob exists.
    setSize (getWidth(), getHeight());
    resized();
}

// Buttons and knob go first because they were given pointers to the image members. Left to the
// members' own destruction order, partStrips and knobStrip would be destroyed before the controls
// using them.
CPKSieveEasyPane::~CPKSieveEasyPane()
{
    partButtons.clear();
    knob.reset();
    if (presets != nullptr)
        CPKSieveEasyEditPresetManager::releaseInstance();
}

void CPKSieveEasyPane::resized()
{
    // A null knob means the controls are not built yet, so only the frame is laid out.
    if (knob == nullptr)
    {
        CPKSieveEditBasePane::resized();
        return;
    }
    knob->setBounds (306, 51, 133, 130);
    for (int i = 0; i < (int) partButtons.size(); ++i)
        partButtons[(size_t) i]->setBounds (partTable[i].x, partTable[i].y, partTable[i].w, partTable[i].h);
    layoutFrame();
    updateControls();
}

void CPKSieveEasyPane::paint (juce::Graphics& g)
{
    CPKSieveEditBasePane::paint (g);
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

// Without a preset manager both results are -1, which the refresh methods take as no preset in
// use.
void CPKSieveEasyPane::partsFromPresets (int& part, int& pan) const
{
    part = presets != nullptr ? presets->findPresetInstPart() : -1;
    pan = presets != nullptr ? presets->findPresetPan() : -1;
}

void CPKSieveEasyPane::updateControls()
{
    CPKSieveEditBasePane::updateControls();
    if (knob == nullptr)
        return;
    setModeButtonText ("Expert");
    setModeButtonHint ("Hint_Sieve_ExpertButton");
    refreshButtons();
    refreshKnob();
}

// Lights the button of the preset in use, or none when neither part nor pan is found. If only one
// of the two is found, the image rows stay as they were and the tooltips say "Unselected".
void CPKSieveEasyPane::refreshButtons()
{
    int part, pan;
    partsFromPresets (part, pan);
    const bool reduce = (int) sieveParameter (0) == 0;
    const auto hint = text (reduce ? "Hint_Sieve_Reduce_InstPartButtons" : "Hint_Sieve_Extract_InstPartButtons");
    juce::String status = "Unselected";
    if (part == -1 && pan == -1)
        for (auto& b : partButtons)
            b->setImageRow (0);
    else if (part >= 0 && pan >= 0 && part < numParts)
    {
        for (auto& b : partButtons)
            b->setImageRow (0);
        partButtons[(size_t) part]->setImageRow (1);
        status = partName (part);
    }
    for (int j = 0; j < numParts; ++j)
    {
        auto& b = *partButtons[(size_t) j];
        b.setHintText (hint);
        b.setTooltip (status);
        // Cancels the button's column and row so that all nine tooltips appear at nearly the same
        // place. For j = 4, a button of 75 x 48 gets -150 and 51.
        b.setTooltipOffset (-((j % 3) + 1) * b.getWidth(), (2 - j / 3) * b.getHeight() + 3);
    }
}

// Shows the preset's pan, or a position worked out from area type, width and direction when no
// preset matches. Both values are set without notification; otherwise merely showing the state
// would run sliderValueChanged and write parameters back.
void CPKSieveEasyPane::refreshKnob()
{
    int part, pan;
    partsFromPresets (part, pan);
    float p = 0.0f;
    if (part == -1 && pan == -1)
    {
        const float lo = effectManager != nullptr ? effectManager->getParameterMin (sieveKind, 4, -1, -1) : -2.0f;
        const float hi = effectManager != nullptr ? effectManager->getParameterMax (sieveKind, 4, -1, -1) : 2.0f;
        p = knobPositionFor ((int) sieveParameter (2), sieveParameter (4), sieveParameter (3), lo, hi);
        knob->setValue (p, juce::dontSendNotification);
    }
    else if (part >= 0 && pan >= 0)
        knob->setValue (pan, juce::dontSendNotification);
    const bool reduce = (int) sieveParameter (0) == 0;
    knob->setHintText (text (reduce ? "Hint_Sieve_Reduce_PanKnob" : "Hint_Sieve_Extract_PanKnob"));
    knob->setTooltip (panText (pan >= 0 ? pan : (int) p));
}

// Applies the pressed part at the knob's present position: the third button with the knob at 4
// applies "Guitar Solo METAL" at the centre. Buttons that are not parts belong to the frame and
// are passed on.
void CPKSieveEasyPane::buttonClicked (juce::Button* b)
{
    for (int i = 0; i < numParts; ++i)
    {
        if (b != partButtons[(size_t) i].get())
            continue;
        const int pos = (int) knob->getValue();
        if (presets != nullptr)
            presets->applyPreset (i, pos);
        for (auto& other : partButtons)
        {
            other->setImageRow (0);
            other->setTooltip (partName (i));
        }
        partButtons[(size_t) i]->setImageRow (1);
        refreshKnob();
        return;
    }
    CPKSieveEditBasePane::buttonClicked (b);
}

// With a part lit, a turn applies that part's preset again at the new pan and leaves the direct
// edits below alone.
void CPKSieveEasyPane::sliderValueChanged (CPKSievePanKnob*)
{
    const int pos = (int) knob->getValue();
    knob->setTooltip (panText (pos));
    for (int i = 0; i < numParts; ++i)
    {
        if (partButtons[(size_t) i]->getImageRow() == 1)
        {
            if (presets != nullptr)
                presets->applyPreset (i, pos);
            return;
        }
    }
    // A shelf lies on one side, so position 9 changes nothing here. Other positions go through
    // shelfDirection, which allows for the current width.
    const int t = (int) sieveParameter (2);
    if (t == 2 || t == 3)
    {
        if (pos >= 0 && pos <= 8)
        {
            setSieveParameter (2, t);
            setSieveParameter (4, shelfDirection (pos, t, sieveParameter (3)));
        }
        return;
    }
    if (pos >= 0 && pos <= 8)
    {
        // A dip cuts wholly at its direction: the position a source panned there has.
        setSieveParameter (4, panPositionOnScale (pos));
        // Types 0 and 4 show as position 9, so choosing a direction must also change them to 1 or
        // 5, or the next refresh would put the knob back at 9. Position 9 makes the opposite
        // change and sets the direction to 0.
        if (t == 0)
            setSieveParameter (2, 1);
        else if (t == 4)
            setSieveParameter (2, 5);
    }
    else if (pos == 9)
    {
        setSieveParameter (4, 0.0);
        if (t == 1)
            setSieveParameter (2, 0);
        else if (t == 5)
            setSieveParameter (2, 4);
    }
}

void CPKSieveEasyPane::reduceButtonClicked (juce::Button* b)
{
    if (presets != nullptr)
        presets->applyCurrentPreset();
    CPKSieveEditBasePane::reduceButtonClicked (b);
}

void CPKSieveEasyPane::extractButtonClicked (juce::Button* b) { reduceButtonClicked (b); }

// Posts instead of touching the controls, so the refresh runs on the message thread whichever
// thread sends the notice.
void CPKSieveEasyPane::knobModeChanged (CPKGuiManager*) { postToSelf (refreshMessage); }

void CPKSieveEasyPane::parameterChanged (CPKEffectManager* m, int kind, int paramIndex, int module, double value, double normalised)
{
    if (kind != sieveKind)
        return;
    // Parameter 0 switches between the reduce and extract hints, so buttons and knob need their
    // texts set again.
    if (paramIndex == 0)
        postToSelf (refreshMessage);
    CPKSieveEditBasePane::parameterChanged (m, kind, paramIndex, module, value, normalised);
}

// The clearing message must go first: refreshButtons keeps the lit row when only a part or only a
// pan is found, so the previous program's button could stay lit and catch the next knob turn.
void CPKSieveEasyPane::sieveProgramChanged (CPKEffectManager*)
{
    postToSelf (clearPartsMessage);
    postToSelf (refreshMessage);
}

void CPKSieveEasyPane::handleMessage (const juce::Message& m)
{
    auto* posted = dynamic_cast<const CPKPostedMessage*> (&m);
    if (posted != nullptr && posted->pointer == this && posted->id == clearPartsMessage)
        for (auto& b : partButtons)
            b->setImageRow (0);
    // The frame's own refresh message runs this page's refresh through the frame's handler.
    CPKSieveEditBasePane::handleMessage (m);
}
