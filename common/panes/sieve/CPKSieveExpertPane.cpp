/*
 * Maps Sieve parameters 2 to 8 onto buttons and sliders, with the engine as the source of the
 * values shown. Edits go out through setSieveParameter. Reports from the engine come in through
 * the listener callbacks, which post a message to the pane; handleMessage then rereads the values
 * into the controls. Parameter 0 is only read here, to choose the set of hints. softButton is
 * created last in the constructor, and resized and updateControls take its presence as the sign
 * that the other controls exist too.
 */
#include "common/panes/sieve/CPKSieveExpertPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/import/CPKSieveEasyEditPresetManager.h"
#include "common/panes/sieve/CPKSieveGraph.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
// Passed as the kind in the engine calls of this pane; parameterChanged drops reports that carry
// another kind.
constexpr int sieveKind = 4;
constexpr int sliderGroup = 28, buttonGroup = 29;
constexpr juce::uint32 litText = 0xFF00A0FFu, plainText = 0xFFFFFFFFu;

// Gives null when no image manager exists instead of dereferencing it; the result is handed to the
// image setters as it is.
juce::Image* picture (int group, const char* name)
{
    auto* images = CPKImageManager::instance();
    return images != nullptr ? images->getImage (group, name) : nullptr;
}

// The engine's limits and steps are floats: 0.01f as a double would put a typed "C" at -4e-8 rather
// than at the centre, so the slider takes them as the decimals they stand for.
double decimal (float v) { return juce::String (v).getDoubleValue(); }

// Without a font manager the kind is ignored and the caller still gets a bold font of
// fallbackHeight.
juce::Font fontKind (int kind, float fallbackHeight)
{
    auto* fonts = CPKFontManager::instance();
    return fonts != nullptr ? fonts->getFont (kind) : juce::Font (fallbackHeight, juce::Font::bold);
}

// The hint keys of the controls whose texts follow the mode: the key's middle part.
struct ModeHint
{
    const char* middle;
};
} // namespace

CPKSieveExpertPane::CPKSieveExpertPane()
{
    // Each slider reports to this pane, and sliderValueChanged tells them apart by pointer. The
    // focus number sets the Tab order: the graph has 3, the band sliders follow with 4 and 5, and
    // direction, width and gain come last with 11 to 13.
    auto makeSlider = [this] (std::unique_ptr<CPKComplexSlider>& s, const char* name, int focus) {
        s = std::make_unique<CPKComplexSlider> (name);
        s->setSliderStyle (juce::Slider::LinearHorizontal);
        s->setExplicitFocusOrder (focus);
        s->addListener (this);
    };
    auto makeLabel = [] (std::unique_ptr<CPKLabel>& l, const char* name) { l = std::make_unique<CPKLabel> (name, juce::String()); };
    // Area buttons carry a picture and no text. Elastic Dip shares focus number 8 with Dip, and
    // Elastic Beam shares 9 with Beam.
    auto makeArea = [this] (std::unique_ptr<CPKTextButton>& b, const char* name, const char* pictureName, int focus) {
        b = std::make_unique<CPKTextButton> (name, juce::String());
        b->setButtonText ({});
        // 15 is the sum of JUCE's four edge flags 1, 2, 4 and 8, so the button counts as joined on
        // all sides.
        b->setConnectedEdges (15);
        b->setExplicitFocusOrder (focus);
        b->setButtonImage (picture (buttonGroup, pictureName), 2);
        b->addListener (this);
    };
    // The component name doubles as the caption, so renaming one of these buttons changes what it
    // shows.
    auto makeAlgorithm = [this] (std::unique_ptr<CPKTextButton>& b, const char* name) {
        b = std::make_unique<CPKTextButton> (name, juce::String());
        b->setButtonText (name);
        b->setButtonImage (picture (buttonGroup, "Button_SieveRedExt"), 2);
        b->addListener (this);
    };

    makeSlider (bandMaxSlider, "SliderBandMax", 5);
    makeLabel (gainLabel, "LabelGain");
    makeArea (dipButton, "ButtonDip", "Button_Dip", 8);
    makeArea (elasticBeamButton, "ButtonBeam", "Button_ElasticBeam", 9);
    makeArea (elasticDipButton, "ButtonDip", "Button_ElasticDip", 8);
    makeArea (beamButton, "ButtonBeam", "Button_Beam", 9);
    makeArea (rShelfButton, "ButtonRShelf", "Button_RShelf", 10);
    makeSlider (bandMinSlider, "SliderBandMin", 4);
    makeLabel (areaLabel, "LabelArea");
    makeLabel (widthLabel, "LabelWidth");
    makeLabel (directionLabel, "LabelDirection");
    graph = std::make_unique<CPKSieveGraph>();
    graph->setExplicitFocusOrder (3);
    makeSlider (directionSlider, "SliderDirection", 11);
    makeSlider (widthSlider, "SliderWidth", 12);
    makeSlider (gainSlider, "SliderGain", 13);
    makeArea (lShelfButton, "ButtonLShelf", "Button_LShelf", 7);
    makeLabel (hiLabel, "LabelHi");
    makeLabel (loLabel, "LabelLo");
    makeAlgorithm (normalButton, "Normal");
    makeAlgorithm (softButton, "Soft");

    // Children added later lie in front. softButton starts at x 190 while normalButton ends at 149
    // + 43 = 192, so Soft covers the two shared pixels. hiLabel and loLabel overlap the band
    // sliders and must come after them to stay visible and take clicks. The element type is
    // spelled out because the pointers are of different classes.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             bandMaxSlider.get(), gainLabel.get(), dipButton.get(), elasticBeamButton.get(), elasticDipButton.get(),
             beamButton.get(), rShelfButton.get(), bandMinSlider.get(), areaLabel.get(), widthLabel.get(),
             directionLabel.get(), graph.get(), directionSlider.get(), widthSlider.get(), gainSlider.get(),
             lShelfButton.get(), hiLabel.get(), loLabel.get(), normalButton.get(), softButton.get() })
        addAndMakeVisible (c);

    for (auto* s : { bandMinSlider.get(), bandMaxSlider.get() })
    {
        s->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 40);
        s->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFFFFFFFFu));
        s->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00FFFFFFu));
        s->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x001111EEu));
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00808080u));
    }
    for (auto* s : { directionSlider.get(), widthSlider.get(), gainSlider.get() })
        s->setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);

    for (auto* l : { loLabel.get(), hiLabel.get(), areaLabel.get(), gainLabel.get(), widthLabel.get(), directionLabel.get() })
    {
        l->setJustificationType (juce::Justification::centredLeft);
        l->setEditable (false, false, false);
        l->setColour (juce::Label::textColourId, juce::Colour (0xFF333333u));
    }

    // Set-up: ranges, defaults, pictures, fonts, hints, offsets.
    const struct
    {
        CPKComplexSlider* slider;
        // index is the Sieve parameter and kind the number handed to valueTextKind below. The
        // table drives ranges, double-click values and focus colour, so a new slider needs a row
        // here as well as a case in getSlider.
        int index, kind;
    } sliders[] = { { directionSlider.get(), 4, 0 }, { widthSlider.get(), 3, 1 }, { gainSlider.get(), 5, 2 },
                    { bandMinSlider.get(), 6, 3 }, { bandMaxSlider.get(), 7, 4 } };
    if (effectManager != nullptr)
    {
        // Ranges have to be set before values are loaded, because a JUCE slider clips setValue to
        // its range. The first values arrive through updateControls at the end of the constructor.
        for (auto& s : sliders)
            s.slider->setRange (decimal (effectManager->getParameterMin (sieveKind, s.index, -1, -1)),
                                decimal (effectManager->getParameterMax (sieveKind, s.index, -1, -1)),
                                decimal (effectManager->getParameterStepSize (sieveKind, s.index, -1)));
        bandMaxSlider->widenFillBelowHalf = true;
        for (auto& s : sliders)
            s.slider->setDoubleClickReturnValue (true, decimal (effectManager->getParameterDefault (sieveKind, s.index, -1)));
    }
    if (resource != nullptr)
        background = resource->loadImage ("PaneBack_SieveExpertEdit", "png");
    bandMinSlider->setSliderImages (picture (sliderGroup, "Slider_HorizontalTop"), picture (sliderGroup, "Slider_ChaffFreqBandBackMin"),
                                    picture (sliderGroup, "Slider_ChaffFreqBandBarMin"));
    bandMaxSlider->setSliderImages (picture (sliderGroup, "Slider_HorizontalTop"), picture (sliderGroup, "Slider_ChaffFreqBandBackMax"),
                                    picture (sliderGroup, "Slider_ChaffFreqBandBarMax"));
    for (auto* s : { directionSlider.get(), widthSlider.get(), gainSlider.get() })
        s->setSliderImages (picture (sliderGroup, "Slider_HorizontalTop"), picture (sliderGroup, "Slider_HorizontalBackShort"), nullptr);
    bandMinSlider->extraMode = 1;
    bandMaxSlider->extraMode = 0;

    for (auto* l : { areaLabel.get(), directionLabel.get(), widthLabel.get(), gainLabel.get() })
        l->setFont (fontKind (3, 11.5f));
    auto* fonts = CPKFontManager::instance();
    for (auto* l : { loLabel.get(), hiLabel.get() })
        l->setFont (fonts != nullptr ? fonts->getDefaultFont (14.0f) : juce::Font (14.0f));
    normalButton->setFont (fontKind (1, 11.0f));
    softButton->setFont (fontKind (1, 11.0f));
    normalButton->setTextOffset (-1, 0);
    softButton->setTextOffset (1, 0);

    setModeHints();
    // The algorithm hint does not depend on the mode, so it is set once and setModeHints leaves
    // these two buttons alone.
    normalButton->setTooltip (text ("Hint_Sieve_AlgorithmButton"));
    softButton->setTooltip (text ("Hint_Sieve_AlgorithmButton"));

    for (auto* b : { dipButton.get(), beamButton.get(), lShelfButton.get(), rShelfButton.get() })
        b->setTooltipOffset (-b->getWidth(), 5);
    for (auto* s : { bandMinSlider.get(), bandMaxSlider.get() })
        s->setTooltipOffset (-s->getWidth(), 5);
    for (auto* s : { directionSlider.get(), widthSlider.get(), gainSlider.get() })
        s->setTooltipOffset (-(s->getWidth() + 40) - 5, 5);

    const auto hover = CPKWidgetClock::get().dragHoverColour;
    for (auto& s : sliders)
    {
        // Goes with refreshSlider, which fills fixedText with the engine's own wording of the
        // value.
        s.slider->fixedTextMode = true;
        s.slider->valueTextKind = s.kind;
        s.slider->focusColour = hover;
    }
    // Presses on these five labels also reach this pane's mouseDown, which moves the keyboard
    // focus to the matching slider. areaLabel has no slider and is left out.
    for (auto* l : { directionLabel.get(), gainLabel.get(), widthLabel.get(), loLabel.get(), hiLabel.get() })
        l->addMouseListener (this, false);
    bandMinSlider->setImageOffset (0, 12);
    bandMaxSlider->setImageOffset (-14, 12);
    // With both settings off, a click on a button leaves the keyboard focus where it is, for
    // instance on the graph, whose arrow keys keep working.
    for (auto* b : { dipButton.get(), beamButton.get(), elasticDipButton.get(), elasticBeamButton.get(), lShelfButton.get(),
                     rShelfButton.get(), normalButton.get(), softButton.get() })
    {
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
    setSize (getWidth(), getHeight());
    // JUCE calls resized only when the size really changes, so setting the current size again lays
    // nothing out. The direct call places the children and loads the first values.
    resized();
}

// Members are destroyed after this body, so the labels still exist while the pane takes itself off
// as their listener. The list has to match the one in the constructor.
CPKSieveExpertPane::~CPKSieveExpertPane()
{
    for (auto* l : { directionLabel.get(), gainLabel.get(), widthLabel.get(), loLabel.get(), hiLabel.get() })
        if (l != nullptr)
            l->removeMouseListener (this);
}

// sliderValueChanged searches this mapping backwards, so each index needs a slider of its own.
CPKComplexSlider* CPKSieveExpertPane::getSlider (int index) const
{
    switch (index)
    {
        case 3: return widthSlider.get();
        case 4: return directionSlider.get();
        case 5: return gainSlider.get();
        case 6: return bandMinSlider.get();
        case 7: return bandMaxSlider.get();
        default: return nullptr;
    }
}

// The codes are the values of parameter 2, used both to store an area type and to light its
// button. Renumbering them here would change what a click writes to the engine.
CPKTextButton* CPKSieveExpertPane::getAreaButton (int code) const
{
    switch (code)
    {
        case 0: return beamButton.get();
        case 1: return dipButton.get();
        case 2: return lShelfButton.get();
        case 3: return rShelfButton.get();
        case 4: return elasticBeamButton.get();
        case 5: return elasticDipButton.get();
        default: return nullptr;
    }
}

// Reverses getAreaButton by trying its six codes, so the mapping is kept in one place. -1 means
// the button is not an area button.
int CPKSieveExpertPane::areaCodeOf (const juce::Button* b) const
{
    for (int code = 0; code < 6; ++code)
        if (b == getAreaButton (code))
            return code;
    return -1;
}

// Builds each key from a mode prefix and a control part. With parameter 0 at 0, widthSlider gets
// the text for Hint_Sieve_Reducer_WidthSlider; at 1 it gets Hint_Sieve_Extractor_WidthSlider.
// updateControls does not call this, so a mode change has to bring its own modeChangedMessage.
void CPKSieveExpertPane::setModeHints()
{
    const juce::String set = (int) sieveParameter (0) == 0 ? "Hint_Sieve_Reducer_" : "Hint_Sieve_Extractor_";
    const std::pair<juce::Component*, const char*> hints[] = {
        { dipButton.get(), "Area_DipButton" },
        { beamButton.get(), "Area_BeamButton" },
        { elasticDipButton.get(), "Area_ElasticDipButton" },
        { elasticBeamButton.get(), "Area_ElasticBeamButton" },
        { lShelfButton.get(), "Area_LShelfButton" },
        { rShelfButton.get(), "Area_RShelfButton" },
        { bandMinSlider.get(), "TargetGuitarFreqBands_MinSlider" },
        { bandMaxSlider.get(), "TargetGuitarFreqBands_MaxSlider" },
        { directionSlider.get(), "DirectionSlider" },
        { widthSlider.get(), "WidthSlider" },
        { gainSlider.get(), "GainSlider" },
    };
    // The hint texts mark their line breaks with ##, turned into real ones here.
    for (auto& [component, middle] : hints)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (component))
            client->setTooltip (text (set + middle).replace ("##", "\n"));
}

void CPKSieveExpertPane::resized()
{
    // An early call is left to the base class, since the lines below dereference every child.
    if (softButton == nullptr)
    {
        CPKSieveEditBasePane::resized();
        return;
    }
    bandMaxSlider->setBounds (372, 40, 112, 42);
    gainLabel->setBounds (255, 164, 57, 10);
    // The area buttons are 37 wide. Dip, Beam, Elastic Dip and Elastic Beam join without a gap at
    // 297, 334, 371 and 408, so moving or widening one affects its neighbours.
    dipButton->setBounds (297, 94, 37, 17);
    elasticBeamButton->setBounds (408, 94, 37, 17);
    elasticDipButton->setBounds (371, 94, 37, 17);
    beamButton->setBounds (334, 94, 37, 17);
    rShelfButton->setBounds (446, 94, 37, 17);
    bandMinSlider->setBounds (257, 40, 115, 42);
    areaLabel->setBounds (255, 80, 38, 13);
    widthLabel->setBounds (255, 139, 57, 10);
    directionLabel->setBounds (255, 115, 57, 10);
    // CPKSieveGraph draws its width band and arrows with fixed numbers such as 202 and 111, so
    // this size cannot change on its own.
    graph->setBounds (31, 67, 202, 111);
    directionSlider->setBounds (258, 124, 227, 16);
    widthSlider->setBounds (258, 149, 227, 16);
    gainSlider->setBounds (258, 174, 227, 16);
    lShelfButton->setBounds (259, 94, 37, 17);
    hiLabel->setBounds (474, 43, 13, 10);
    loLabel->setBounds (255, 43, 15, 10);
    normalButton->setBounds (149, 42, 43, 19);
    softButton->setBounds (190, 42, 43, 19);
    layoutFrame();
    // Loading the values is part of the layout, so the constructor's call to resized also fills
    // the controls.
    updateControls();
}

void CPKSieveExpertPane::paint (juce::Graphics& g)
{
    CPKSieveEditBasePane::paint (g);
    // The picture goes over whatever the base class painted, and is skipped if it did not load.
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

// Copies one parameter from the engine to its slider. dontSendNotification keeps
// sliderValueChanged from running; otherwise a mere refresh would write the slider's value
// straight back to the engine.
void CPKSieveExpertPane::refreshSlider (CPKComplexSlider& slider, int index)
{
    slider.setValue (sieveParameter (index), juce::dontSendNotification);
    juce::String t;
    if (effectManager != nullptr)
        effectManager->getParameterValueText (t, sieveKind, index, -1);
    // Stored before updateText is called, so that the update works with the new text. Without an
    // engine the text is empty.
    slider.fixedText = t;
    slider.updateText();
}

void CPKSieveExpertPane::updateControls()
{
    CPKSieveEditBasePane::updateControls();
    if (softButton == nullptr)
        return;
    setModeButtonText ("Easy");
    setModeButtonHint ("Hint_Sieve_EasyButton");
    refreshSlider (*directionSlider, 4);
    refreshSlider (*widthSlider, 3);
    refreshSlider (*gainSlider, 5);
    // All rows are reset first, so at most one area button ends up lit. Codes 0 to 5 each have a
    // button, hence no null check in the loop; the engine's value may fall outside them, and then
    // none is lit.
    for (int code = 0; code < 6; ++code)
        getAreaButton (code)->setImageRow (0);
    if (auto* lit = getAreaButton ((int) sieveParameter (2)))
        lit->setImageRow (1);
    refreshSlider (*bandMinSlider, 6);
    refreshSlider (*bandMaxSlider, 7);
    for (auto* b : { normalButton.get(), softButton.get() })
    {
        b->setImageRow (0);
        b->setTextColour (plainText);
    }
    // 0 picks Normal and any other whole value Soft. Only the chosen button gets the lit row and
    // colour, as both were put back to plain just above.
    auto* algorithm = (int) sieveParameter (8) == 0 ? normalButton.get() : softButton.get();
    algorithm->setImageRow (1);
    algorithm->setTextColour (litText);
}

// Passes the new value on under the parameter index of the slider that moved. The value text is
// not renewed here; that is left to the refresh after the engine's report.
void CPKSieveExpertPane::sliderValueChanged (juce::Slider* s)
{
    for (int index : { 6, 7, 4, 3, 5 })
        if (s == getSlider (index))
            setSieveParameter (index, s->getValue());
}

void CPKSieveExpertPane::buttonClicked (juce::Button* b)
{
    // Area codes start at 0, so the test is for 0 or more; -1 falls through to the algorithm
    // buttons and then to the base class.
    if (const int code = areaCodeOf (b); code >= 0)
    {
        setSieveParameter (2, code);
        updateControls();
        return;
    }
    if (b == normalButton.get() || b == softButton.get())
    {
        // The two buttons act as one switch: a click on either flips the parameter. With 0 stored,
        // the click writes 1 and Soft lights up; with 1 stored, it writes 0 and Normal does.
        setSieveParameter (8, sieveParameter (8) == 0.0f ? 1.0 : 0.0);
        updateControls();
        return;
    }
    CPKSieveEditBasePane::buttonClicked (b);
}

void CPKSieveExpertPane::mouseDown (const juce::MouseEvent& e)
{
    // Pairs each label that forwards its presses with the slider that takes the focus, so a label
    // added to the listener lists needs a row here too.
    const std::pair<juce::Component*, juce::Component*> focusFor[] = {
        { directionLabel.get(), directionSlider.get() }, { widthLabel.get(), widthSlider.get() },
        { gainLabel.get(), gainSlider.get() },           { loLabel.get(), bandMinSlider.get() },
        { hiLabel.get(), bandMaxSlider.get() },
    };
    for (auto& [label, slider] : focusFor)
        if (e.eventComponent == label)
        {
            slider->grabKeyboardFocus();
            return;
        }
    // Presses forwarded from other components stop here. The base class sees only those made on
    // the pane itself, whose coordinates are the pane's own.
    if (e.eventComponent == this)
        CPKSieveEditBasePane::mouseDown (e);
}

void CPKSieveExpertPane::reduceButtonClicked (juce::Button* b)
{
    auto* presets = CPKSieveEasyEditPresetManager::instance();
    // The current preset is applied before the base class acts on the button, but only if it is
    // unchanged and getCurrentInstPart gives 0 or more.
    if (presets != nullptr && presets->isCurrentPresetUnchanged() && presets->getCurrentInstPart() >= 0)
        presets->applyCurrentPreset();
    CPKSieveEditBasePane::reduceButtonClicked (b);
}

void CPKSieveExpertPane::extractButtonClicked (juce::Button* b) { reduceButtonClicked (b); }

void CPKSieveExpertPane::sieveProgramChanged (CPKEffectManager* m)
{
    postToSelf (refreshAllMessage);
    CPKSieveEditBasePane::sieveProgramChanged (m);
}

void CPKSieveExpertPane::sieveEnabled (CPKEffectManager*) { postToSelf (refreshAllMessage); }
void CPKSieveExpertPane::sieveBypassed (CPKEffectManager*) { postToSelf (refreshAllMessage); }

// Picks the narrowest refresh for the index: 3, 4 and 5 renew a single slider, 0 renews the hints,
// and other indices reread everything. The controls themselves are touched later, in
// handleMessage.
void CPKSieveExpertPane::parameterChanged (CPKEffectManager* m, int kind, int index, int module, double value, double normalised)
{
    if (kind != sieveKind)
        return;
    switch (index)
    {
        case 0: postToSelf (modeChangedMessage); break;
        case 4: postToSelf (directionChangedMessage); break;
        case 3: postToSelf (widthChangedMessage); break;
        case 5: postToSelf (gainChangedMessage); break;
        default: postToSelf (refreshAllMessage); break;
    }
    CPKSieveEditBasePane::parameterChanged (m, kind, index, module, value, normalised);
}

void CPKSieveExpertPane::handleMessage (const juce::Message& m)
{
    auto* posted = dynamic_cast<const CPKPostedMessage*> (&m);
    // Only messages that carry this pane as their pointer are handled here; others go to the base
    // class.
    if (posted == nullptr || posted->pointer != this)
    {
        CPKSieveEditBasePane::handleMessage (m);
        return;
    }
    switch (posted->id)
    {
        case refreshAllMessage: updateControls(); break;
        case modeChangedMessage: setModeHints(); break;
        case directionChangedMessage: refreshSlider (*directionSlider, 4); break;
        case widthChangedMessage: refreshSlider (*widthSlider, 3); break;
        case gainChangedMessage: refreshSlider (*gainSlider, 5); break;
        // Save follows parameter changes through the frame.
        case saveStateMessage: CPKSieveEditBasePane::handleMessage (m); break;
        // Other ids with this pane's pointer end here and never reach the base class, so a further
        // base message of that sort needs its own case above, as saveStateMessage has.
        default: break;
    }
}
