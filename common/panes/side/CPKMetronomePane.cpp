/*
 * Shows and edits the metronome unit held by the effect manager. User actions write a parameter
 * there and then read its text back, so that tooltips and the tempo field show what the unit took.
 * updateFromEngine is the path the other way; it runs on every layout, after a tempo step and when
 * a GUI tick finds a request. Without an effect manager the pane still builds and lays itself out,
 * but its on/off button, arrows, tempo field and knob change nothing.
 */
#include "common/panes/side/CPKMetronomePane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/side/CPKValueSelector.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"

#include <cmath>

namespace
{
// Passed first in every effect manager call here, followed by one of the parameter numbers below.
constexpr int metronomeKind = 3;
constexpr int tempoParameter = 0, levelParameter = 3, startParameter = 4;

// The parent only displays the caption; the returned pointer owns it, so the caller has to keep it
// for as long as it should be seen.
std::unique_ptr<CPKLabel> makeCaption (juce::Component& parent, const char* name, const char* text, float height,
                                       juce::Justification justification)
{
    auto label = std::make_unique<CPKLabel> (name, text);
    parent.addAndMakeVisible (*label);
    label->setEditable (false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xFF282828u));
    label->setFont (juce::Font (height));
    label->setJustificationType (justification);
    return label;
}

// Cuts toward zero, so 1.9 gives 1 and -1.9 gives -1. Not-a-number becomes 0 and large values are
// limited first, because converting a float outside the range of int is undefined.
int truncated (float v) { return std::isnan (v) ? 0 : (int) std::trunc (juce::jlimit (-1.0e6f, 1.0e6f, v)); }
} // namespace

CPKMetronomePane::CPKMetronomePane()
    : juce::Component ("PKMetronomePane"),
      guiManager (CPKGuiManager::instance()),
      effectManager (CPKEffectManager::instance())
{
    labelTempo = makeCaption (*this, "LabelTempo", "Tempo", 13.0f, juce::Justification::centred);
    labelVolume = makeCaption (*this, "LabelVolume", "Volume", 13.0f, juce::Justification::centredLeft);
    labelBeats = makeCaption (*this, "LabelBeats", "\nBeats", 13.0f, juce::Justification::centred);
    labelMetronome = makeCaption (*this, "LabelMetronome", "Metronome", 15.0f, juce::Justification::centredLeft);

    onOffButton = std::make_unique<CPKTextButton> ("ButtonMetronome", juce::String());
    // The toolkit's button takes its name for its text; this one says what it does by its picture.
    onOffButton->setButtonText ({});
    addAndMakeVisible (*onOffButton);
    onOffButton->setExplicitFocusOrder (1);
    onOffButton->setConnectedEdges (15);
    onOffButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBBu));
    onOffButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));
    onOffButton->addListener (this);

    labelRhythm = makeCaption (*this, "LabelRhythm", "Rhythm", 12.0f, juce::Justification::centred);
    rhythmSelector = std::make_unique<CPKMetronomeRhythmSelector>();
    addAndMakeVisible (*rhythmSelector);
    rhythmSelector->setExplicitFocusOrder (6);
    beatSelector = std::make_unique<CPKMetronomeBeatSelector>();
    addAndMakeVisible (*beatSelector);
    beatSelector->setExplicitFocusOrder (7);

    // Both arrows share this set-up. They differ in the connected edge, each being joined on the
    // side that faces the other.
    auto makeArrow = [this] (std::unique_ptr<CPKTextButton>& button, const char* name, int edges, int focusOrder) {
        button = std::make_unique<CPKTextButton> (name, juce::String());
        addAndMakeVisible (*button);
        button->setExplicitFocusOrder (focusOrder);
        button->setConnectedEdges (edges);
        button->addListener (this);
    };
    makeArrow (tempoUp, "ButtonTempoUp", juce::Button::ConnectedOnBottom, 3);
    makeArrow (tempoDown, "ButtonTempoDown", juce::Button::ConnectedOnTop, 4);

    volumeKnob = std::make_unique<CPKKnob> ("KnobVolume");
    addAndMakeVisible (*volumeKnob);
    volumeKnob->setExplicitFocusOrder (5);
    // A provisional range: setupSkinAndHints replaces it with the unit's own limits and step when
    // there is an effect manager.
    volumeKnob->setRange (0.0, 10.0);
    volumeKnob->setSliderStyle (juce::Slider::Rotary);
    volumeKnob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    volumeKnob->setColour (juce::Slider::thumbColourId, juce::Colour (0xFFBBBBBBu));
    volumeKnob->addListener (this);

    tempoField = std::make_unique<CPKLabel> ("EditTextTempo", "\n");
    addAndMakeVisible (*tempoField);
    tempoField->setExplicitFocusOrder (2);
    tempoField->setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
    tempoField->setJustificationType (juce::Justification::centredLeft);
    // Not editable yet; setupSkinAndHints switches editing on.
    tempoField->setEditable (false, false);
    tempoField->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    tempoField->setColour (juce::Label::textColourId, juce::Colours::white);
    tempoField->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    tempoField->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);

    soundSelector = std::make_unique<CPKMetronomeSoundSelector>();
    addAndMakeVisible (*soundSelector);
    soundSelector->setExplicitFocusOrder (8);

    // Uses every widget through its pointer without a check, so it has to come after the last of
    // them is created.
    setupSkinAndHints();
    // Calls resized() at once, which places all the widgets and reads the unit's values for the
    // first time. Moved further up, it would meet null pointers.
    setSize (127, 150);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

// The listeners go first, so that neither manager can call into the pane while its widgets are
// being destroyed. Each widget then leaves its parent as it is deleted, while the pane is still a
// complete component.
CPKMetronomePane::~CPKMetronomePane()
{
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    labelTempo.reset();
    labelVolume.reset();
    labelBeats.reset();
    labelMetronome.reset();
    onOffButton.reset();
    labelRhythm.reset();
    rhythmSelector.reset();
    beatSelector.reset();
    tempoUp.reset();
    tempoDown.reset();
    volumeKnob.reset();
    tempoField.reset();
    soundSelector.reset();
}

void CPKMetronomePane::setupSkinAndHints()
{
    onOffButton->setButtonImage (CPKSide::image (29, "Button_PickupMetronome"), 2);
    // The knob's picture holds 101 positions.
    volumeKnob->setKnobImage (CPKSide::image (27, "Knob_MainPane"), 101);
    tempoUp->setButtonImage (CPKSide::image (29, "Button_TempoUp"), 1);
    tempoDown->setButtonImage (CPKSide::image (29, "Button_TempoDown"), 1);
    backImage = CPKSide::image (0, "PaneBack_Metronome");
    tempoField->setFont (CPKSide::font (5));
    // The limits come from the unit, so the knob cannot offer a level outside them.
    if (effectManager != nullptr)
        volumeKnob->setRange (effectManager->getParameterMin (metronomeKind, levelParameter, -1, -1),
                              effectManager->getParameterMax (metronomeKind, levelParameter, -1, -1),
                              effectManager->getParameterStepSize (metronomeKind, levelParameter, -1));

    onOffButton->setHintText (CPKSide::text ("Hint_Metronome_OnOffButton"));
    tempoUp->setHintText (CPKSide::text ("Hint_Metronome_TempoUpButton"));
    tempoDown->setHintText (CPKSide::text ("Hint_Metronome_TempoDownButton"));
    beatSelector->setHintText (CPKSide::text ("Hint_Metronome_BeatsMenu"));
    rhythmSelector->setHintText (CPKSide::text ("Hint_Metronome_RhythmMenu"));
    soundSelector->setHintText (CPKSide::text ("Hint_Metronome_SoundMenu"));
    tempoField->setHintText (CPKSide::text ("Hint_Metronome_TempoEditor"));
    volumeKnob->setHintText (CPKSide::text ("Hint_Metronome_VolumeKnob"));

    const auto focus = CPKSide::focusColour();
    onOffButton->setTooltipOffset (5, 5);
    onOffButton->focusColour = focus.withAlpha (0.5f);
    for (auto* arrow : { tempoUp.get(), tempoDown.get() })
    {
        arrow->setTooltipOffset (10, 10);
        arrow->focusColour = focus.withAlpha (0.5f);
        // A held arrow starts repeating after 500 ms and then clicks every 150 ms; each click is a
        // full pass through stepTempo.
        arrow->setRepeatSpeed (500, 150);
    }
    volumeKnob->setTooltipOffset (3, 3);
    volumeKnob->focusColour = focus;
    // A drag of 150 pixels covers the whole range.
    volumeKnob->setMouseDragSensitivity (150);
    if (effectManager != nullptr)
        volumeKnob->setDoubleClickReturnValue (true, effectManager->getParameterDefault (metronomeKind, levelParameter, -1));
    tempoField->setTooltipOffset (5, 5);
    // One click opens the editor and a double click is not needed. The last false means that
    // leaving the field keeps the typed text, which then arrives in labelTextChanged.
    tempoField->setEditable (true, false, false);
    tempoField->setColour (juce::TextEditor::highlightColourId, focus.withAlpha (0.7f));
    tempoField->setColour (juce::TextEditor::focusedOutlineColourId, focus);
    tempoField->addListener (this);
    for (CPKValueSelector* selector : std::initializer_list<CPKValueSelector*> { rhythmSelector.get(), beatSelector.get(), soundSelector.get() })
        selector->setTooltipOffset (5, 5);
    // The pane itself takes no focus; the explicit focus orders given in the constructor, 1 to 8,
    // belong to its controls.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void CPKMetronomePane::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    if (backImage != nullptr)
        g.drawImage (*backImage, 0, 0, getWidth(), getHeight(), 0, 0, backImage->getWidth(), backImage->getHeight());
}

// The five captions get places outside the 127 x 150 pane, so they are clipped away and only the
// controls show.
void CPKMetronomePane::resized()
{
    labelTempo->setBounds (4, -38, 55, 16);
    labelVolume->setBounds (136, -26, 46, 16);
    labelBeats->setBounds (178, 118, 63, 14);
    labelMetronome->setBounds (38, -54, juce::roundToInt (0.6614 * getWidth()), 16);
    onOffButton->setBounds (0, 0, 19, 19);
    labelRhythm->setBounds (-38, -90, 63, 16);
    rhythmSelector->setBounds (2, 82, 72, 18);
    beatSelector->setBounds (84, 82, 40, 18);
    tempoUp->setBounds (66, 43, 7, 5);
    tempoDown->setBounds (65, 50, 8, 6);
    volumeKnob->setBounds (87, 32, 33, 33);
    tempoField->setBounds (4, 43, 56, 16);
    // Centred by whole numbers: at width 127 the left edge is 63 - 61 = 2 and the right edge 124.
    soundSelector->setBounds (getWidth() / 2 - 61, 120, 122, 18);
    // Every change of size therefore also reads the unit again, not just the first one.
    updateFromEngine();
}

// The unit's own wording of a value, used for the tempo field and the tooltips. The text stays
// empty without an effect manager.
juce::String CPKMetronomePane::valueText (int parameter) const
{
    juce::String text;
    if (effectManager != nullptr)
        effectManager->getParameterValueText (text, metronomeKind, parameter, -1);
    return text;
}

// Copies the unit's state into the widgets and writes nothing back, so it can run at any time on
// the message thread.
void CPKMetronomePane::updateFromEngine()
{
    if (effectManager == nullptr)
        return;
    // The start value serves as the picture row: 0 is off, 1 is on. buttonClicked later derives
    // the next state from this row.
    onOffButton->pictureRow = truncated (effectManager->getParameterValue (metronomeKind, startParameter, -1));
    onOffButton->repaint();
    const auto tempo = valueText (tempoParameter);
    // A tempo being typed stays: the label's new text would close its editor and throw the typing
    // away, and the read-back comes on any of the unit's notices, such as the knob mode the
    // preferences store as they open. The typed tempo, once taken, is the unit's.
    if (! tempoField->isBeingEdited())
        tempoField->setText (tempo, false);
    // Must stay silent: a notification would reach sliderValueChanged, which would write the value
    // just read back into the unit.
    volumeKnob->setValue (effectManager->getParameterValue (metronomeKind, levelParameter, -1), juce::dontSendNotification);
    onOffButton->setTooltip (valueText (startParameter));
    tempoField->setTooltip (tempo);
    tempoUp->setTooltip (tempo);
    tempoDown->setTooltip (tempo);
    volumeKnob->setTooltip (valueText (levelParameter));
    // Asked again at each read-back, so a changed knob style takes effect without rebuilding the
    // pane.
    volumeKnob->setSliderStyle (CPKSide::knobStyle());
    rhythmSelector->resized();
    beatSelector->resized();
    soundSelector->resized();
}

void CPKMetronomePane::guiTick (CPKGuiManager*)
{
    // However many requests came in since the last tick, the widgets are read back at most once
    // per tick.
    if (requests.take() != 0)
        updateFromEngine();
}

void CPKMetronomePane::buttonClicked (juce::Button* button)
{
    if (effectManager == nullptr)
        return;
    if (button == onOffButton.get())
    {
        // The new state is the opposite of the picture shown, not of a fresh reading: row 0 gives
        // 1, any other row gives 0.
        const int next = onOffButton->pictureRow == 0 ? 1 : 0;
        effectManager->setParameterValue (metronomeKind, startParameter, next, -1, true);
        // Read after the write, so the tooltip describes the new state.
        onOffButton->setTooltip (valueText (startParameter));
        onOffButton->pictureRow = next;
        onOffButton->repaint();
    }
    else if (button == tempoUp.get())
        stepTempo (1, *tempoUp);
    else if (button == tempoDown.get())
        stepTempo (-1, *tempoDown);
}

// Moves the tempo by one up or down within the unit's limits. It uses the effect manager
// unchecked; buttonClicked has already returned if there is none.
void CPKMetronomePane::stepTempo (int delta, CPKTextButton& clicked)
{
    const double lo = effectManager->getParameterMin (metronomeKind, tempoParameter, -1, -1);
    const double hi = effectManager->getParameterMax (metronomeKind, tempoParameter, -1, -1);
    double tempo = effectManager->getParameterValue (metronomeKind, tempoParameter, -1) + delta;
    // Limiting does not catch not-a-number, since every comparison with it is false, so it is
    // replaced by the lowest tempo first.
    if (std::isnan (tempo))
        tempo = lo;
    // At a limit the step has no effect: with a range of 40 to 250, a step up from 250 gives 251
    // and is cut back to 250.
    effectManager->setParameterValue (metronomeKind, tempoParameter, juce::jlimit (lo, hi, tempo), -1, true);
    clicked.setTooltip (valueText (tempoParameter));
    updateFromEngine();
}

// Turns any typed text into a tempo within the limits. With 40 and 250, "120.5" stays as it is,
// "300" becomes 250, and "abc" reads as 0 and becomes 40.
double CPKMetronomePane::tempoFromText (const juce::String& text, double lo, double hi)
{
    const double typed = text.getFloatValue();
    // "nan" reads as not a number: it counts as no number at all, as letters do.
    if (std::isnan (typed))
        return lo;
    return juce::jlimit (lo, hi, typed);
}

// Ignores its argument and reads tempoField, the one label this pane listens to.
void CPKMetronomePane::labelTextChanged (juce::Label*)
{
    if (effectManager == nullptr)
        return;
    const double lo = effectManager->getParameterMin (metronomeKind, tempoParameter, -1, -1);
    const double hi = effectManager->getParameterMax (metronomeKind, tempoParameter, -1, -1);
    effectManager->setParameterValue (metronomeKind, tempoParameter, tempoFromText (tempoField->getText(), lo, hi), -1, true);
    const auto tempo = valueText (tempoParameter);
    tempoField->setTooltip (tempo);
    // The unit's text replaces what was typed, so a limited or unreadable entry is seen at once as
    // the tempo in use.
    tempoField->setText (tempo, false);
    tempoUp->setTooltip (tempo);
    tempoDown->setTooltip (tempo);
}

void CPKMetronomePane::sliderValueChanged (juce::Slider* slider)
{
    // Checks the sender as well as the manager, so another slider could not change the level by
    // accident.
    if (slider != volumeKnob.get() || effectManager == nullptr)
        return;
    effectManager->setParameterValue (metronomeKind, levelParameter, slider->getValue(), -1, true);
    volumeKnob->setTooltip (valueText (levelParameter));
}
