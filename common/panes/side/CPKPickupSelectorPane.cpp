/*
 * Shows the engine's pickup bypass, type and tone, and writes the user's changes to bypass and
 * tone back to it. Layout triggers a full read-back, so the first sizing in the constructor also
 * fills in the controls. Bypass notices from the engine take another path: they leave a picture
 * row in an atomic, which the message thread takes and draws.
 */
#include "common/panes/side/CPKPickupSelectorPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/side/CPKSideHelpers.h"
#include "common/panes/side/CPKValueSelector.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
constexpr int pickupKind = 2, toneParameter = 1;

// The parent gets the label as a child but does not own it; the returned pointer does, so the
// caller has to keep it for as long as the caption is needed.
std::unique_ptr<CPKLabel> makeCaption (juce::Component& parent, const char* name, const char* text, float height)
{
    auto label = std::make_unique<CPKLabel> (name, text);
    parent.addAndMakeVisible (*label);
    label->setFont (juce::Font (height));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xFF333333u));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    return label;
}
} // namespace

CPKPickupSelectorPane::CPKPickupSelectorPane()
    : juce::Component ("PKPickupSelectorPane"),
      effectManager (CPKEffectManager::instance())
{
    labelTone = makeCaption (*this, "LabelTone", "Tone", 12.0f);
    labelType = makeCaption (*this, "LabelType", "Type", 12.0f);
    labelPickupSelector = makeCaption (*this, "LabelPickupSelector", "Pick-up Selector", 15.0f);

    toneSlider = std::make_unique<CPKSlider> ("SliderTone");
    addAndMakeVisible (*toneSlider);
    toneSlider->setExplicitFocusOrder (3);
    toneSlider->setRange (0.0, 10.0);
    toneSlider->setSliderStyle (juce::Slider::LinearHorizontal);
    toneSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    toneSlider->setColour (juce::Slider::thumbColourId, juce::Colour (0xFFBBBBBBu));
    toneSlider->addListener (this);

    onOffButton = std::make_unique<CPKTextButton> ("ButtonOnOff", juce::String());
    addAndMakeVisible (*onOffButton);
    onOffButton->setExplicitFocusOrder (1);
    onOffButton->setConnectedEdges (15);
    onOffButton->addListener (this);
    onOffButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBBu));
    onOffButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));

    typeSelector = std::make_unique<CPKPickupTypeSelector>();
    addAndMakeVisible (*typeSelector);
    typeSelector->setExplicitFocusOrder (2);

    setupSkinAndHints();
    // Sizing calls resized(), which dereferences every child control, so all of them must exist by
    // this point.
    setSize (127, 90);
    // Registration comes last because a notification may touch the button as soon as the pane is a
    // listener.
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

CPKPickupSelectorPane::~CPKPickupSelectorPane()
{
    // Leaving the engine's listener list comes before cancelling the update: in the other order a
    // late notification could queue a new one. The controls go last, since handleAsyncUpdate()
    // uses the button.
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    cancelPendingUpdate();
    labelTone.reset();
    labelType.reset();
    labelPickupSelector.reset();
    toneSlider.reset();
    onOffButton.reset();
    typeSelector.reset();
}

void CPKPickupSelectorPane::setupSkinAndHints()
{
    // The engine's limits and step replace the constructor's 0 to 10, which stays in force only
    // when there is no engine.
    if (effectManager != nullptr)
        toneSlider->setRange (effectManager->getParameterMin (pickupKind, toneParameter, -1, -1),
                              effectManager->getParameterMax (pickupKind, toneParameter, -1, -1),
                              effectManager->getParameterStepSize (pickupKind, toneParameter, -1));
    onOffButton->setButtonImage (CPKSide::image (29, "Button_PickupMetronome"), 2);
    toneSlider->setSliderImages (CPKSide::image (28, "Slider_HorizontalTop"), CPKSide::image (28, "Slider_HorizontalBack"), nullptr);
    backImage = CPKSide::image (0, "PaneBack_Pickup");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    const auto focus = CPKSide::focusColour().withAlpha (0.5f);
    onOffButton->focusColour = focus;
    toneSlider->focusColour = focus;
    // This tunes velocity dragging without turning it on: sensitivity 2, a threshold of 3 pixels
    // and no offset. The final true lets the user hold a modifier key to swap between velocity and
    // absolute dragging.
    toneSlider->setVelocityModeParameters (2.0, 3, 0.0, true);
    typeSelector->setHintText (CPKSide::text ("Hint_PickupSelector_TypeMenu"));
    onOffButton->setHintText (CPKSide::text ("Hint_PickupSelector_OnOffButton"));
    toneSlider->setHintText (CPKSide::text ("Hint_PickupSelector_ToneSlider"));
    typeSelector->setTooltipOffset (5, 5);
    onOffButton->setTooltipOffset (5, 5);
    toneSlider->setTooltipOffset (5, 5);
    // A double click returns the tone to the default the engine reports; without an engine no
    // return value is set here.
    if (effectManager != nullptr)
        toneSlider->setDoubleClickReturnValue (true, effectManager->getParameterDefault (pickupKind, toneParameter, -1));
}

void CPKPickupSelectorPane::paint (juce::Graphics& g)
{
    if (backImage != nullptr)
    {
        g.setOpacity (1.0f);
        // The whole picture is stretched to the pane's current size, whatever its own dimensions.
        g.drawImage (*backImage, 0, 0, getWidth(), getHeight(), 0, 0, backImage->getWidth(), backImage->getHeight());
    }
}

void CPKPickupSelectorPane::resized()
{
    labelTone->setBounds (1, -35, 118, 16);
    labelType->setBounds (3, -76, 119, 16);
    labelPickupSelector->setBounds (10, -43, juce::roundToInt (0.7323 * getWidth()), 16);
    toneSlider->setBounds (30, 67, 97, 16);
    onOffButton->setBounds (0, 2, 19, 19);
    // Centres the 119-pixel selector by integer division: at a width of 127 it starts at 63 - 59 =
    // 4 and ends at 123.
    typeSelector->setBounds (getWidth() / 2 - 59, 37, 119, 18);
    updateFromEngine();
}

// Copies engine state to the controls and never the other way round, so it can be repeated at
// will. Without an engine the controls keep what they show.
void CPKPickupSelectorPane::updateFromEngine()
{
    if (effectManager == nullptr)
        return;
    const bool bypassed = effectManager->isPickupSelectorBypassed();
    onOffButton->pictureRow = bypassed ? 0 : 1;
    onOffButton->repaint();
    // Sending no notification keeps sliderValueChanged() from writing the value just read straight
    // back to the engine.
    toneSlider->setValue (effectManager->getParameterValue (pickupKind, toneParameter, -1), juce::dontSendNotification);
    onOffButton->setTooltip (bypassed ? "OFF" : "ON");
    juce::String tone;
    effectManager->getParameterValueText (tone, pickupKind, toneParameter, -1);
    toneSlider->setTooltip (tone);
    typeSelector->refreshDisplay();
}

void CPKPickupSelectorPane::buttonClicked (juce::Button* button)
{
    if (button != onOffButton.get() || effectManager == nullptr)
        return;
    // The engine's bypass state decides the direction of the toggle, not the picture on the
    // button, so a picture that lags behind cannot invert a click. Row 1 is the picture for on,
    // row 0 for off.
    if (effectManager->isPickupSelectorBypassed())
    {
        effectManager->enablePickupSelector (false);
        onOffButton->pictureRow = 1;
        onOffButton->setTooltip ("ON");
    }
    else
    {
        effectManager->bypassPickupSelector (false);
        onOffButton->pictureRow = 0;
        onOffButton->setTooltip ("OFF");
    }
    onOffButton->repaint();
}

void CPKPickupSelectorPane::sliderValueChanged (juce::Slider* slider)
{
    if (slider != toneSlider.get() || effectManager == nullptr)
        return;
    effectManager->setParameterValue (pickupKind, toneParameter, slider->getValue(), -1, true);
    juce::String tone;
    // The text is fetched after the value is set, so the tooltip shows the engine's own wording of
    // the new tone rather than a number formatted here.
    effectManager->getParameterValueText (tone, pickupKind, toneParameter, -1);
    toneSlider->setTooltip (tone);
}

void CPKPickupSelectorPane::pickupSelectorEnabled (CPKEffectManager*)
{
    // The row is stored before the thread test, so both the direct call and the queued update find
    // it. Off the message thread no component is touched; the update is only triggered.
    notifiedRow.store (1);
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void CPKPickupSelectorPane::pickupSelectorBypassed (CPKEffectManager*)
{
    notifiedRow.store (0);
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void CPKPickupSelectorPane::handleAsyncUpdate()
{
    // Taking the row and leaving -1 makes each notice count once. If enabled (1) and bypassed (0)
    // both arrive before the update runs, only 0 is drawn; an update whose row was already taken
    // by a direct call finds -1 and returns.
    const int row = notifiedRow.exchange (-1);
    if (row < 0)
        return;
    onOffButton->pictureRow = row;
    onOffButton->repaint();
}
