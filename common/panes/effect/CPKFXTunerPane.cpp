/*
 * Runs the tuner panel: it paints the background and the note, moves an LED meter made of child
 * pictures, and passes the user's calibration, bypass and mute changes to the effect engine. Tuner
 * callbacks redraw directly, through repaint() for the painted note and updateMeter() for the
 * pictures. Module bypass changes take a longer way: they set a request flag on the message
 * thread, and deferredUpdate() later calls refresh(), which copies the engine's state to the
 * controls. The engine holds the true values, so the calibration text is read back from it after
 * each edit. Module 0 is the tuner here, with parameter 0 as the calibration and parameter 1 as
 * the mute.
 */
#include "common/panes/effect/CPKFXTunerPane.h"
#include "common/widgets/CPKFade.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/effect/CPKFXTunerModule.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
constexpr int tunerPaneGroup = 1, buttonGroup = 29, miscGroup = 36;
// The deferred refresh asked for from another thread: the request flag is the GUI tick's, so it is
// set on the message thread.
constexpr int deferredRequestMessage = 0x01233218;

// Without a resource object the result is an empty string, so the panel still builds, only without
// hint texts.
juce::String text (const char* key)
{
    auto* resource = CMBXResource::instance();
    return resource != nullptr ? resource->getString (key) : juce::String();
}
} // namespace

// Below 0 the neighbouring full bands overlap by 0.1, above 0 a gap of 0.1 parts them, and the half
// bands of groups 9 and 11 stop short of their full bands: the meter reads as shipped.
const CPKFXTunerPane::MeterGroup CPKFXTunerPane::meterTable[numGroups] = {
    { "TunerLedLeft10", 208, 47, 223, 38, 223, 70, -50.0f, -43.5f, -50.0f, -41.5f },
    { "TunerLedLeft09", 233, 45, 245, 36, 245, 69, -43.6f, -37.0f, -45.5f, -35.0f },
    { "TunerLedLeft08", 259, 44, 270, 35, 270, 67, -37.1f, -31.0f, -39.0f, -29.0f },
    { "TunerLedLeft07", 283, 42, 295, 33, 295, 66, -31.1f, -25.5f, -33.0f, -23.5f },
    { "TunerLedLeft06", 309, 41, 320, 32, 320, 64, -25.6f, -20.5f, -27.5f, -17.5f },
    { "TunerLedLeft05", 334, 40, 345, 31, 345, 63, -20.6f, -16.5f, -22.5f, -14.5f },
    { "TunerLedLeft04", 359, 40, 370, 30, 370, 62, -16.6f, -13.0f, -17.5f, -12.0f },
    { "TunerLedLeft03", 385, 40, 396, 30, 396, 62, -13.1f, -9.5f, -14.0f, -8.5f },
    { "TunerLedLeft02", 409, 39, 421, 30, 421, 61, -9.6f, -6.5f, -10.5f, -5.5f },
    { "TunerLedLeft01", 435, 38, 445, 30, 445, 61, -6.6f, -3.1f, -7.5f, -3.5f },
    { "TunerLedCenter", 460, 39, 474, 28, 473, 60, -3.0f, 3.0f, -4.5f, 4.5f },
    { "TunerLedRight01", 491, 39, 502, 30, 502, 61, 3.1f, 6.5f, 3.5f, 7.5f },
    { "TunerLedRight02", 516, 40, 527, 30, 527, 61, 6.6f, 9.5f, 5.5f, 10.5f },
    { "TunerLedRight03", 541, 40, 552, 30, 552, 62, 9.6f, 13.0f, 8.5f, 14.0f },
    { "TunerLedRight04", 567, 40, 578, 30, 578, 62, 13.1f, 16.5f, 12.0f, 17.5f },
    { "TunerLedRight05", 592, 41, 603, 31, 603, 63, 16.6f, 20.5f, 14.5f, 22.5f },
    { "TunerLedRight06", 617, 42, 628, 32, 628, 64, 20.6f, 25.5f, 18.5f, 27.5f },
    { "TunerLedRight07", 642, 43, 654, 33, 654, 66, 25.6f, 31.0f, 23.5f, 33.0f },
    { "TunerLedRight08", 667, 44, 678, 35, 678, 67, 31.1f, 37.0f, 29.0f, 39.0f },
    { "TunerLedRight09", 693, 45, 704, 36, 704, 69, 37.1f, 43.5f, 35.0f, 45.5f },
    { "TunerLedRight10", 717, 47, 725, 38, 725, 70, 43.6f, 50.0f, 41.5f, 50.0f },
};

// The order matters: setSize() calls resized() at once, and that dereferences the label and
// buttons and runs refresh(), so controls and pictures must exist by then. The listeners are
// registered last for the same reason.
CPKFXTunerPane::CPKFXTunerPane()
    : juce::Component ("TunerPane"),
      guiManager (CPKGuiManager::instance()),
      engine (CPKEffectManager::instance()),
      tunerManager (CPKTunerManager::instance()),
      imageManager (CPKImageManager::instance()),
      messenger ([this] (const juce::Message& m) { handleMessage (m); })
{
    labelCalibValue = std::make_unique<CPKLabel> ("LabelCalibValue", "000");
    labelCalibValue->setFont (CPKFXPaneSupport::arialFont (12.0f, true));
    labelCalibValue->setJustificationType (juce::Justification::centred);
    labelCalibValue->setColour (juce::Label::textColourId, juce::Colour (calibrationColour));
    labelCalibValue->setColour (juce::TextEditor::textColourId, juce::Colour (calibrationColour));
    // The same red as calibrationColour, but with alpha 0x54 (84 of 255), so the editor's
    // background is about one third opaque.
    labelCalibValue->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x54FE000C));
    labelCalibValue->setEditable (false, false, false);
    addAndMakeVisible (*labelCalibValue, -1);
    for (auto* slot : { &buttonCalibUp, &buttonCalibDown, &buttonBypass, &buttonMute })
    {
        static const char* const names[] = { "ButtonCalibUp", "ButtonCalibDown", "ButtonBypass", "ButtonMute" };
        // This chain must give the positions in names the same order as the loop's list, or a
        // button gets another one's name.
        const auto index = (size_t) (slot == &buttonCalibUp ? 0 : slot == &buttonCalibDown ? 1 : slot == &buttonBypass ? 2 : 3);
        *slot = std::make_unique<CPKTextButton> (names[index], juce::String());
        (*slot)->setButtonText ({});
        (*slot)->addListener (this);
        addAndMakeVisible (**slot, -1);
    }
    loadPicturesAndHints();
    setSize (812, 98);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (engine != nullptr)
        engine->addListener (this);
    if (tunerManager != nullptr)
        tunerManager->addListener (this);
}

CPKFXTunerPane::~CPKFXTunerPane()
{
    // Unregister before anything is destroyed, because the callbacks use the buttons, the label
    // and the pictures without testing them for null.
    if (tunerManager != nullptr)
        tunerManager->removeListener (this);
    if (engine != nullptr)
        engine->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    labelCalibValue.reset();
    buttonCalibUp.reset();
    buttonCalibDown.reset();
    buttonBypass.reset();
    buttonMute.reset();
    while (! pictures.empty())
        pictures.pop_back();
}

// Creates the pictures only while the vector is empty, so another call would renew images and
// hints without adding a second set. The label and the four buttons must already exist.
void CPKFXTunerPane::loadPicturesAndHints()
{
    auto image = [this] (int group, const char* name) { return imageManager != nullptr ? imageManager->getImage (group, name) : nullptr; };
    if (pictures.empty())
        for (int i = 0; i <= coverIndex; ++i)
        {
            const char* name = "TunerPane_Cover";
            if (i < coverIndex)
            {
                // Each group owns three neighbouring pictures: the LED, then the upper and the
                // lower mark. Picture 32 is group 10, part 2, and so the green arrow; picture 33
                // is the LED of group 11. updateMeter() splits the index in the same way.
                const int g = i / 3, part = i % 3;
                name = part == 0 ? meterTable[g].led
                                 : (g == 10 ? (part == 1 ? "TunerPane_GreenZero" : "TunerPane_GreenArrow") : "TunerPane_RedDot");
            }
            auto picture = std::make_unique<CPKGeneralImageComponent> (image (miscGroup, name));
            picture->setInterceptsMouseClicks (false, false);
            // Each picture is added on top of the earlier children, so the cover, added last, ends
            // up above the LEDs, and the controls made before this call have to be raised again
            // below.
            addAndMakeVisible (*picture);
            picture->setVisible (true);
            // Only the cover is opaque from the start. The opacity of the others is set by
            // updateMeter().
            picture->setOpacity (i == coverIndex ? 1.0f : 0.0f);
            pictures.push_back (std::move (picture));
        }
    // The cover lies above the LEDs and marks, the controls above everything.
    for (auto* c : { (juce::Component*) labelCalibValue.get(), (juce::Component*) buttonCalibUp.get(),
                     (juce::Component*) buttonCalibDown.get(), (juce::Component*) buttonBypass.get(),
                     (juce::Component*) buttonMute.get() })
        c->toFront (false);

    auto* led1 = image (buttonGroup, "Button_TunerLed1");
    auto* led2 = image (buttonGroup, "Button_TunerLed2");
    // These images are held as plain pointers that the pane does not delete. They stay null
    // without an image manager, which is why paint() tests each one before drawing.
    backgroundImage = image (tunerPaneGroup, "PaneBack_Tnr_LED");
    noteLetterImage = image (miscGroup, "Segment_Large");
    sharpImage = image (miscGroup, "TunerPane_Sharp");
    buttonCalibUp->setButtonImage (led1, 1);
    buttonCalibDown->setButtonImage (led1, 1);
    buttonBypass->setButtonImage (led2, 2);
    buttonMute->setButtonImage (led2, 2);

    labelCalibValue->setHintText (text ("Hint_Tuner_Calibration_Editor"));
    buttonCalibUp->setHintText (text ("Hint_Tuner_Calibration_UpButton"));
    buttonCalibDown->setHintText (text ("Hint_Tuner_Calibration_DownButton"));
    const bool bypassed = engine != nullptr && engine->isModuleBypassed (0);
    buttonBypass->setHintText (text (bypassed ? "Hint_Tuner_Bypass_On_to_Off" : "Hint_Tuner_Bypass_Off_to_On"));
    buttonMute->setHintText (text ("Hint_Tuner_MuteButton"));

    for (auto* b : { buttonBypass.get(), buttonCalibUp.get(), buttonCalibDown.get(), buttonMute.get() })
    {
        // A click on a button leaves the keyboard focus where it was.
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
    for (auto* b : { buttonCalibUp.get(), buttonCalibDown.get() })
    {
        // With these two settings the click fires on the press and, after half a second of
        // holding, repeats every 100 ms. Each repeat is a full buttonClicked() call, so holding
        // the button walks the calibration step by step.
        b->setTriggeredOnMouseDown (true);
        b->setRepeatSpeed (500, 100, -1);
    }
    // One click opens the editor, and losing the focus keeps the typed text instead of discarding
    // it, so labelTextChanged() has to cope with half-finished input.
    labelCalibValue->setEditable (true, false, false);
    labelCalibValue->addListener (this);
}

void CPKFXTunerPane::resized()
{
    labelCalibValue->setBounds (90, 64, 36, 16);
    buttonCalibUp->setBounds (92, 25, 31, 11);
    buttonCalibDown->setBounds (92, 43, 31, 11);
    buttonBypass->setBounds (38, 43, 31, 11);
    buttonMute->setBounds (38, 70, 31, 11);
    refresh();
}

// Writes the engine's formatted calibration into the tooltips and, when onLabel is set, into the
// label too.
void CPKFXTunerPane::showCalibrationText (bool onLabel)
{
    juce::String calibration;
    if (engine != nullptr)
        engine->getParameterValueText (calibration, 0, 0, 0);
    if (onLabel)
        labelCalibValue->setText (calibration, false);
    labelCalibValue->setTooltip (calibration);
    buttonCalibUp->setTooltip (calibration);
    buttonCalibDown->setTooltip (calibration);
}

// Copies the engine's state to the controls and then updates the meter. Without an engine it
// returns early, and the meter then moves only through centsChanged().
void CPKFXTunerPane::refresh()
{
    if (engine == nullptr)
        return;
    const bool bypassed = engine->isModuleBypassed (0);
    // Row 1 of the button picture stands for bypassed, and the tooltip below reads "ON" in that
    // state: it tells the state of the bypass, not of the tuner.
    buttonBypass->pictureRow = bypassed ? 1 : 0;
    buttonBypass->repaint();
    // The mute value is used directly as the picture row, and buttonClicked() later reads that row
    // back as the current state.
    buttonMute->pictureRow = (int) engine->getParameterValue (0, 1, 0);
    buttonMute->repaint();
    showCalibrationText (true);
    buttonBypass->setTooltip (bypassed ? "ON" : "OFF");
    juce::String mute;
    engine->getParameterValueText (mute, 0, 1, 0);
    buttonMute->setTooltip (mute);
    updateMeter();
}

void CPKFXTunerPane::updateMeter()
{
    if (pictures.size() != (size_t) coverIndex + 1)
        return;
    // Without a tuner manager the needle rests at the far left, which lights group 0 fully.
    const float c = tunerManager != nullptr ? tunerManager->cents : -50.0f;
    for (int i = 0; i < coverIndex; ++i)
    {
        const auto& group = meterTable[i / 3];
        auto& picture = *pictures[(size_t) i];
        // The half band alone decides whether a group is lit, and the full band only raises its
        // opacity. At -3.2 cents group 9 is therefore dark, although its full band reaches -3.1,
        // and the centre group is half lit.
        if (c < group.halfFrom || c > group.halfTo)
        {
            // The test keeps a picture that is already hidden from starting another fade. The fade
            // begins at half opacity, even if the group was fully lit.
            if (picture.isVisible())
            {
                picture.setOpacity (0.5f);
                CPKFade::fadeOut (picture, 350);
            }
            continue;
        }
        if (! picture.isVisible())
            CPKFade::showAgain (picture);
        // Set after showAgain(), so the band has the last word on the opacity.
        picture.setOpacity (c >= group.fullFrom && c <= group.fullTo ? 1.0f : 0.5f);
        // The three parts of a group share the same lit state and differ only in position.
        const int part = i % 3;
        const int x = part == 0 ? group.ledX : (part == 1 ? group.upperX : group.lowerX);
        const int y = part == 0 ? group.ledY : (part == 1 ? group.upperY : group.lowerY);
        picture.setBounds (x, y, picture.getWidth(), picture.getHeight());
    }
    auto& cover = *pictures[coverIndex];
    cover.setBounds (201, 36, cover.getWidth(), cover.getHeight());
}

void CPKFXTunerPane::paint (juce::Graphics& g)
{
    // Source and target have the same size, so the background is copied unscaled from its top left
    // corner.
    if (backgroundImage != nullptr)
        g.drawImage (*backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());
    if (tunerManager != nullptr && tunerManager->hasPitch)
    {
        const int n = tunerManager->getNote();
        if (noteLetterImage != nullptr)
        {
            // The strip holds seven letters one above the other, and the row comes from the same
            // table as on the module button, so both show the same letter for a note.
            const int h = noteLetterImage->getHeight() / 7, w = noteLetterImage->getWidth();
            const int r = CPKFXTunerModule::letterRowOf (n);
            g.drawImage (*noteLetterImage, 144, 28, w, h, 0, r * h, w, h);
        }
        if (isSharpNote (n) && sharpImage != nullptr)
            g.drawImageAt (*sharpImage, 184, 25);
    }
    // Remembers the note of this paint, pitch or not, so that centsChanged() can tell whether the
    // letter on screen is out of date.
    shownNote = tunerManager != nullptr ? tunerManager->getNote() : -1;
}

void CPKFXTunerPane::buttonClicked (juce::Button* button)
{
    if (engine == nullptr)
        return;
    if (button == buttonCalibUp.get() || button == buttonCalibDown.get())
    {
        const double v = engine->getParameterValue (0, 0, 0);
        const double s = engine->getParameterStepSize (0, 0, 0);
        // Clamping keeps the last step inside the range: half a step below the maximum, v + s
        // would overshoot, and the maximum itself is set instead.
        const double next = button == buttonCalibUp.get() ? std::min (v + s, (double) engine->getParameterMax (0, 0, 0, -1))
                                                          : std::max (v - s, (double) engine->getParameterMin (0, 0, 0, -1));
        engine->setParameterValue (0, 0, next, 0, true);
        juce::String calibration;
        engine->getParameterValueText (calibration, 0, 0, 0);
        labelCalibValue->setText (calibration, false);
        buttonCalibUp->setTooltip (calibration);
        buttonCalibDown->setTooltip (calibration);
    }
    else if (button == buttonBypass.get())
    {
        // Bypassed becomes active and active becomes bypassed. The button's look is not touched
        // here: moduleActivated() and moduleBypassed() ask for the refresh that updates it.
        if (engine->isModuleBypassed (0))
            engine->setModuleActive (0, false);
        else
            engine->setModuleBypassed (0, false);
    }
    else if (button == buttonMute.get())
    {
        // The toggle starts from the row on screen, not from the engine, so refresh() must have
        // copied the engine's value there. Row 0 turns the mute on, and any other row turns it
        // off.
        const int mute = buttonMute->pictureRow == 0 ? 1 : 0;
        engine->setParameterValue (0, 1, mute, 0, true);
        buttonMute->pictureRow = mute;
        buttonMute->repaint();
        juce::String muteText;
        engine->getParameterValueText (muteText, 0, 1, 0);
        buttonMute->setTooltip (muteText);
    }
}

void CPKFXTunerPane::labelTextChanged (juce::Label* label)
{
    if (label != labelCalibValue.get() || engine == nullptr)
        return;
    const auto typed = label->getText().trim();
    // A typo must not detune: text that holds no number leaves the calibration as it was.
    const bool isNumber = typed.isNotEmpty() && typed.containsAnyOf ("0123456789")
                          && (juce::CharacterFunctions::isDigit (typed[0]) || typed[0] == '-' || typed[0] == '+' || typed[0] == '.');
    // The text must contain a digit and begin with a digit, a sign or a point: "440 Hz" is taken
    // as 440, while "abc 440" and a lone "-" are refused.
    if (isNumber)
    {
        // A number beyond the range is pulled to the nearer limit instead of being refused.
        const double low = engine->getParameterMin (0, 0, 0, -1), high = engine->getParameterMax (0, 0, 0, -1);
        engine->setParameterValue (0, 0, juce::jlimit (low, high, typed.getDoubleValue()), 0, true);
    }
    // Runs for refused text as well, so the label goes back to the value the engine holds.
    showCalibrationText (true);
}

void CPKFXTunerPane::pitchDetected (CPKTunerManager*)
{
    // repaint() is for the letter and the sharp sign, which paint() draws only while there is a
    // pitch; refresh() covers the child components.
    repaint();
    refresh();
}

void CPKFXTunerPane::noPitch (CPKTunerManager*)
{
    repaint();
    refresh();
}

void CPKFXTunerPane::centsChanged (CPKTunerManager*, float, float)
{
    // The needle can move often within one note, so the pane is repainted only when the note
    // differs from the painted one. The meter pictures are updated either way.
    if (tunerManager != nullptr && tunerManager->getNote() != shownNote)
        repaint();
    updateMeter();
}

void CPKFXTunerPane::requestDeferredRefresh()
{
    // On another thread this only posts a message. handleMessage() then calls the method again on
    // the message thread, where it takes the second path and sets the flag. Several requests
    // before the next refresh simply set the same flag again.
    if (! CPKFXPaneSupport::onMessageThread())
    {
        messenger.post (deferredRequestMessage);
        return;
    }
    deferredUpdateRequested = true;
    deferredUpdateValue = 0;
}

void CPKFXTunerPane::handleMessage (const juce::Message& m)
{
    if (CPKPostedMessage::idOf (m) == deferredRequestMessage)
        requestDeferredRefresh();
}

// The value carries nothing for this pane: any request leads to a complete refresh.
void CPKFXTunerPane::deferredUpdate (int) { refresh(); }
