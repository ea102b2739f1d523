/*
 * Shows a three-channel mixer and keeps its controls and the engine's parameters in step. A user's
 * move goes through sliderValueChanged or buttonClicked to the effect manager. Values come back
 * through updateFromEngine, which sets controls without notification so that a read-back does not
 * turn into a new write. guiTick reads the level meters straight from the mixer unit and then
 * carries out the requests gathered since the last tick, including the one that makes the pan
 * follow the sieve unit's direction. Controls must exist before the first setSize, because resized
 * lays them out and reads their values.
 */
#include "common/panes/side/CPKMixerPane.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/panes/side/CPKPanKnob.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "effects/framework/ParameterMapping.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>

namespace
{
// Effect kinds as the effect manager numbers them. The mixer keeps four parameters per channel: 4
// * c is the level, 4 * c + 2 mute and 4 * c + 3 record, so channel 1 uses 4, 6 and 7. Parameter 1
// is the pan of channel 0.
constexpr int mixerKind = 8, echoKind = 5, loudnessKind = 6, sieveKind = 4;
constexpr int meterSelector = 4;

// The position in these tables is the channel number used in the parameter arithmetic and in the
// arrays of faders, buttons and lights, so reordering one table means reordering the others too.
const char* const channelNames[] = { "Guitar", "Mic", "Music" };
const char* const muteHints[] = { "Hint_Mixer_Guitar_MuteButton", "Hint_Mixer_Mic_MuteButton", "Hint_Mixer_Music_MuteButton" };
const char* const recHints[] = { "Hint_Mixer_Guitar_RecButton", "Hint_Mixer_Mic_RecButton", "Hint_Mixer_Music_RecButton" };
const char* const levelHints[] = { "Hint_Mixer_Guitar_LevelSlider", "Hint_Mixer_Mic_LevelSlider", "Hint_Mixer_Music_LevelSlider" };

// The parent holds only a plain child pointer after addAndMakeVisible; ownership goes to the
// caller, who must keep the returned pointer for as long as the label should show.
std::unique_ptr<CPKLabel> makeLabel (juce::Component& parent, const char* name, const char* text)
{
    auto label = std::make_unique<CPKLabel> (name, text);
    parent.addAndMakeVisible (*label);
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xFF1E1E1Eu));
    // A click on a caption must not take the keyboard focus away from the control that has it.
    label->setWantsKeyboardFocus (false);
    label->setMouseClickGrabsKeyboardFocus (false);
    return label;
}

// Converting NaN or a float beyond int's range to int is undefined in C++, hence the NaN test and
// the clamp before the cast. The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
int truncated (float v) { return std::isnan (v) ? 0 : (int) std::trunc (juce::jlimit (-1.0e6f, 1.0e6f, v)); }
} // namespace

// The order matters: build the controls, dress them, set the size, and only then register as a
// listener, so that a notice or tick finds a complete pane. Either manager may be null; the pane
// then still builds, without that manager's notices.
CPKMixerPane::CPKMixerPane()
    : juce::Component ("PKMixerPane"),
      preferences (CPKPreferences::instance()),
      guiManager (CPKGuiManager::instance()),
      effectManager (CPKEffectManager::instance())
{
    labelPan = makeLabel (*this, "LabelGuitarPan", "Pan");
    labelMixer = makeLabel (*this, "LabelMixer", "Mixer");
    labelEcho = makeLabel (*this, "LabelVocalEcho", "Echo");
    labelLoudness = makeLabel (*this, "LabelLiveness", "Loudness");

    // Focus order is given by number and so does not depend on the order of creation: pan 1, echo
    // 2, loudness 3, faders 4 to 6 for channels 0 to 2, then record 7 to 9 and mute 10 to 12.
    auto makeFader = [this] (int channel, int focusOrder) {
        auto& fader = levelSliders[(size_t) channel];
        fader = std::make_unique<CPKSlider> (juce::String ("LevelSlider") + channelNames[channel]);
        addAndMakeVisible (*fader);
        fader->setSliderStyle (juce::Slider::LinearVertical);
        fader->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        fader->setRange (0.0, 1.0, 0.0001);
        fader->setExplicitFocusOrder (focusOrder);
        fader->addListener (this);
    };
    auto makeKnob = [this] (std::unique_ptr<CPKKnob>& knob, const char* name, int focusOrder) {
        knob = std::make_unique<CPKKnob> (name);
        addAndMakeVisible (*knob);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // A provisional range: setupSkinAndHints replaces it with the unit's own limits when there
        // is an effect manager.
        knob->setRange (0.0, 1.0, 0.01);
        knob->setExplicitFocusOrder (focusOrder);
        knob->addListener (this);
    };
    makeFader (0, 4);
    makeFader (2, 6);
    panKnob = std::make_unique<CPKPanKnob> ("KnobGuitarPan");
    addAndMakeVisible (*panKnob);
    panKnob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    panKnob->setRange (-20.0, 147.0, 1.0);
    panKnob->setExplicitFocusOrder (1);
    panKnob->addListener (this);
    makeKnob (loudnessKnob, "KnobLoudness", 3);
    makeFader (1, 5);
    makeKnob (echoKnob, "KnobVocalEcho", 2);

    auto makeButton = [this] (std::unique_ptr<CPKTextButton>& button, const juce::String& name, const char* text, int focusOrder) {
        button = std::make_unique<CPKTextButton> (name, juce::String());
        addAndMakeVisible (*button);
        button->setButtonText (text);
        // 15 is the sum of JUCE's four connected-edge flags (1 + 2 + 4 + 8), so the button counts
        // as joined on each side.
        button->setConnectedEdges (15);
        button->setExplicitFocusOrder (focusOrder);
        button->addListener (this);
    };
    for (int c = 0; c < 3; ++c)
        makeButton (muteButtons[(size_t) c], juce::String ("MuteButton") + channelNames[c], channelNames[c], 10 + c);
    for (int c = 0; c < 3; ++c)
        makeButton (recButtons[(size_t) c], juce::String ("RecButton") + channelNames[c], "Rec", 7 + c);
    // The peak lights are knobs used as displays: the value 0 to 10 selects what is shown, and
    // setupSkinAndHints turns off their operation and keyboard focus.
    for (int c : { 0, 2, 1 })
    {
        auto& light = peakLights[(size_t) c];
        light = std::make_unique<CPKKnob> (juce::String ("PeakLevel") + channelNames[c]);
        addAndMakeVisible (*light);
        light->setSliderStyle (juce::Slider::Rotary);
        light->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        light->setRange (0.0, 10.0, 1.0);
        light->addListener (this);
    }

    setupSkinAndHints();
    // The size changes from zero here, so JUCE calls resized at once; that places the controls and
    // fills in their first values from the engine.
    setSize (144, 260);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

// Listeners go first, so that no notice or tick can reach the pane while its controls are being
// released.
CPKMixerPane::~CPKMixerPane()
{
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    labelPan.reset();
    labelMixer.reset();
    labelEcho.reset();
    labelLoudness.reset();
    levelSliders[0].reset();
    levelSliders[2].reset();
    panKnob.reset();
    loudnessKnob.reset();
    levelSliders[1].reset();
    echoKnob.reset();
    for (auto& b : muteButtons)
        b.reset();
    for (auto& b : recButtons)
        b.reset();
    for (auto& l : peakLights)
        l.reset();
}

// Runs before the pane has its size and before the first read-back. It expects each control to
// exist, since it uses their pointers without a check.
void CPKMixerPane::setupSkinAndHints()
{
    // guiTick calls through this raw pointer at each tick without fetching it again, so the unit
    // has to stay alive, or the pointer be renewed, for as long as ticks arrive.
    if (effectManager != nullptr)
        mixerUnit = effectManager->getEffect (mixerKind, -1, -1);

    auto* knobStrip = CPKSide::image (27, "Knob_MainPane");
    auto* faderThumb = CPKSide::image (28, "Slider_MixerTop");
    auto* faderBack = CPKSide::image (28, "Slider_MixerBack");
    auto* muteStrip = CPKSide::image (29, "Button_MixerMute");
    auto* recStrip = CPKSide::image (29, "Button_MixerRec");
    auto* peakStrip = CPKSide::image (29, "PeakIndicator");
    backImage = CPKSide::image (0, "PaneBack_Mixer");
    separatorImage = CPKSide::image (0, "PaneBack_MixerSeparator");

    // The cast gives the braced list a single element type; the pan knob has a class of its own
    // and the list would not compile without it.
    for (auto* knob : { (CPKKnob*) panKnob.get(), echoKnob.get(), loudnessKnob.get() })
        knob->setKnobImage (knobStrip, 101);
    for (auto& fader : levelSliders)
        fader->setSliderImages (faderThumb, faderBack, nullptr);
    for (auto& b : muteButtons)
        b->setButtonImage (muteStrip, 2);
    for (auto& b : recButtons)
        b->setButtonImage (recStrip, 2);
    for (auto& l : peakLights)
        l->setKnobImage (peakStrip, 10);

    // These limits have to be in place before updateFromEngine sets a value, because a JUCE slider
    // holds its value within its current range. The pan knob and the faders keep the ranges from
    // the constructor.
    if (effectManager != nullptr)
    {
        for (auto [knob, kind] : { std::pair { echoKnob.get(), echoKind }, { loudnessKnob.get(), loudnessKind } })
            knob->setRange (effectManager->getParameterMin (kind, 0, -1, -1), effectManager->getParameterMax (kind, 0, -1, -1),
                            effectManager->getParameterStepSize (kind, 0, -1));
    }

    for (auto& fader : levelSliders)
    {
        fader->keyPageStep = 100.0;
        fader->stepUntilTooltipChanges = true;
    }

    for (auto* label : { labelPan.get(), labelEcho.get(), labelLoudness.get() })
        label->setFont (CPKSide::font (3));
    labelMixer->setFont (CPKSide::font (4));
    for (int c = 0; c < 3; ++c)
    {
        muteButtons[(size_t) c]->setFont (CPKSide::font (3));
        muteButtons[(size_t) c]->setButtonText (channelNames[c]);
        recButtons[(size_t) c]->setFont (CPKSide::font (3));
        recButtons[(size_t) c]->setButtonText ("Rec");
        muteButtons[(size_t) c]->setHintText (CPKSide::text (muteHints[c]));
        recButtons[(size_t) c]->setHintText (CPKSide::text (recHints[c]));
        levelSliders[(size_t) c]->setHintText (CPKSide::text (levelHints[c]));
    }
    panKnob->setHintText (CPKSide::text ("Hint_Mixer_Guitar_PanKnob"));
    echoKnob->setHintText (CPKSide::text ("Hint_Mixer_Mic_EchoKnob"));
    loudnessKnob->setHintText (CPKSide::text ("Hint_Mixer_Music_LivenessKnob"));

    for (auto& fader : levelSliders)
        fader->setTooltipOffset (5, -fader->getHeight() / 2);
    for (auto* knob : { (CPKKnob*) panKnob.get(), echoKnob.get(), loudnessKnob.get() })
        knob->setTooltipOffset (3, 3);
    for (auto& b : muteButtons)
        b->setTooltipOffset (3, 3);
    for (auto& b : recButtons)
        b->setTooltipOffset (3, 3);
    for (auto& l : peakLights)
        l->operable = false;

    if (effectManager != nullptr)
    {
        // A double click returns a control to the engine's default for the same parameter that
        // sliderValueChanged writes; for the faders these are 0, 4 and 8.
        for (int c = 0; c < 3; ++c)
            levelSliders[(size_t) c]->setDoubleClickReturnValue (true, effectManager->getParameterDefault (mixerKind, 4 * c, -1));
        panKnob->setDoubleClickReturnValue (true, effectManager->getParameterDefault (mixerKind, 1, -1));
        echoKnob->setDoubleClickReturnValue (true, effectManager->getParameterDefault (echoKind, 0, -1));
        loudnessKnob->setDoubleClickReturnValue (true, effectManager->getParameterDefault (loudnessKind, 0, -1));
    }

    const auto focus = CPKSide::focusColour();
    for (auto* knob : { (CPKKnob*) panKnob.get(), echoKnob.get(), loudnessKnob.get() })
    {
        // In the linear drag styles, 150 pixels of mouse travel cover the knob's whole range.
        knob->setMouseDragSensitivity (150);
        knob->focusColour = focus;
    }
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    for (auto& l : peakLights)
    {
        l->setWantsKeyboardFocus (false);
        l->setMouseClickGrabsKeyboardFocus (false);
    }
    for (auto& fader : levelSliders)
        fader->focusColour = focus;
    for (auto* buttons : { &muteButtons, &recButtons })
        for (auto& b : *buttons)
        {
            b->focusColour = focus;
            b->setTextOffset (0, buttons == &recButtons ? -1 : 0);
            b->repaint();
        }
}

void CPKMixerPane::paint (juce::Graphics& g)
{
    // JUCE draws images with the opacity of the current colour, so an opaque colour has to be set
    // first; black itself does not show in the picture.
    g.setColour (juce::Colours::black);
    if (backImage != nullptr)
        g.drawImage (*backImage, 13, 14, 121, 241, 0, 0, backImage->getWidth(), backImage->getHeight());
    g.setColour (juce::Colours::black);
    if (separatorImage != nullptr)
        g.drawImage (*separatorImage, 0, 0, getWidth(), 7, 0, 0, separatorImage->getWidth(), separatorImage->getHeight());
}

// Some positions follow the width and others are fixed, and the columns line up at the
// constructor's width of 144: w - 43 is then 101, the fixed x of the third fader. Changing the
// width means revising both sorts.
void CPKMixerPane::resized()
{
    const int w = getWidth(), half = w / 2;
    labelMixer->setBounds (4, -53, w, 16);
    labelPan->setBounds (17, -36, 32, 16);
    labelEcho->setBounds (half - 13, -36, 32, 16);
    labelLoudness->setBounds (93, -36, 48, 16);
    panKnob->setBounds (15, 41, 33, 37);
    echoKnob->setBounds (half - 16, 41, 33, 37);
    loudnessKnob->setBounds (w - 48, 41, 33, 37);
    peakLights[0]->setBounds (21, 80, 23, 12);
    peakLights[1]->setBounds (half - 11, 80, 23, 12);
    peakLights[2]->setBounds (w - 43, 80, 23, 12);
    levelSliders[0]->setBounds (21, 94, 27, 111);
    levelSliders[1]->setBounds (half - 11, 94, 27, 111);
    levelSliders[2]->setBounds (101, 94, 27, 111);
    for (int c = 0; c < 3; ++c)
    {
        // Columns are 40 apart and buttons 37 wide, which leaves gaps of 3: x is 14, 54 and 94.
        recButtons[(size_t) c]->setBounds (14 + 40 * c, 209, 37, 18);
        muteButtons[(size_t) c]->setBounds (14 + 40 * c, 230, 37, 17);
    }
    updateFromEngine();
}

// Puts the engine's own wording of a value into the control's tooltip. The control comes in as a
// plain component, so the cast looks for the tooltip interface, and one without it is left as it
// is.
void CPKMixerPane::setValueText (juce::Component& control, int kind, int parameter)
{
    if (effectManager == nullptr)
        return;
    juce::String text;
    effectManager->getParameterValueText (text, kind, parameter, -1);
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&control))
        tip->setTooltip (text);
}

// The engine's values win over whatever the controls show. Without a manager the controls keep
// their present state.
void CPKMixerPane::updateFromEngine()
{
    if (effectManager == nullptr)
        return;
    auto value = [this] (int kind, int parameter) { return (double) effectManager->getParameterValue (kind, parameter, -1); };
    for (int c = 0; c < 3; ++c)
        levelSliders[(size_t) c]->setValue (value (mixerKind, 4 * c), juce::dontSendNotification);
    panKnob->setValue (value (mixerKind, 1), juce::dontSendNotification);
    echoKnob->setValue (value (echoKind, 0), juce::dontSendNotification);
    loudnessKnob->setValue (value (loudnessKind, 0), juce::dontSendNotification);

    for (int c = 0; c < 3; ++c)
    {
        auto& mute = *muteButtons[(size_t) c];
        auto& rec = *recButtons[(size_t) c];
        // The picture row doubles as the button's state: 0 is off and anything else counts as on,
        // for the colour and the mute tooltip here and for the next click on a record button.
        mute.pictureRow = truncated ((float) value (mixerKind, 4 * c + 2));
        rec.pictureRow = truncated ((float) value (mixerKind, 4 * c + 3));
        mute.repaint();
        rec.repaint();
        setValueText (*levelSliders[(size_t) c], mixerKind, 4 * c);
        mute.setTooltip (mute.pictureRow != 0 ? "ON" : "OFF");
        mute.setTextColour (mute.pictureRow != 0 ? 0xFF00A0FFu : 0xFFFFFFFFu);
        rec.setTextColour (rec.pictureRow != 0 ? 0xFFFF0000u : 0xFFFFFFFFu);
    }
    setValueText (*panKnob, mixerKind, 1);
    setValueText (*echoKnob, echoKind, 0);
    setValueText (*loudnessKnob, loudnessKind, 0);

    // The style is asked for at each read-back, so a changed knob mode takes effect without
    // building the pane again.
    const auto style = CPKSide::knobStyle();
    for (auto* knob : { (CPKKnob*) panKnob.get(), echoKnob.get(), loudnessKnob.get() })
        knob->setSliderStyle (style);
}

// Finds the parameter by comparing pointers; fader 2, for example, gives mixer parameter 8. A
// slider that matches none leaves -1 and is ignored, which is what happens to the peak lights,
// whose listener is this pane too.
void CPKMixerPane::sliderValueChanged (juce::Slider* slider)
{
    int kind = mixerKind, parameter = -1;
    for (int c = 0; c < 3; ++c)
        if (slider == levelSliders[(size_t) c].get())
            parameter = 4 * c;
    if (slider == panKnob.get())
        parameter = 1;
    else if (slider == echoKnob.get())
        kind = echoKind, parameter = 0;
    else if (slider == loudnessKnob.get())
        kind = loudnessKind, parameter = 0;
    if (parameter < 0 || effectManager == nullptr)
        return;
    effectManager->setParameterValue (kind, parameter, slider->getValue(), -1, true);
    // Comes after the write, so that the text is asked for once the new value has been handed
    // over.
    setValueText (*slider, kind, parameter);
}

void CPKMixerPane::buttonClicked (juce::Button* button)
{
    if (effectManager == nullptr)
        return;
    for (int c = 0; c < 3; ++c)
    {
        auto& mute = *muteButtons[(size_t) c];
        auto& rec = *recButtons[(size_t) c];
        if (button == &mute)
        {
            // Mute flips the engine's value, not the picture: exactly 0 becomes 1, and any other
            // value becomes 0.
            const int next = effectManager->getParameterValue (mixerKind, 4 * c + 2, -1) == 0.0f ? 1 : 0;
            effectManager->setParameterValue (mixerKind, 4 * c + 2, next, -1, true);
            mute.pictureRow = next;
            mute.repaint();
            mute.setTooltip (next != 0 ? "ON" : "OFF");
            // Reads the controls back after the write, so the button ends up showing what the
            // engine holds even if that differs from the value just sent.
            updateFromEngine();
            return;
        }
        if (button == &rec)
        {
            // Record flips the state shown by the button, so it relies on pictureRow having been
            // kept current by updateFromEngine.
            const int next = rec.pictureRow == 0 ? 1 : 0;
            effectManager->setParameterValue (mixerKind, 4 * c + 3, next, -1, true);
            rec.pictureRow = next;
            rec.repaint();
            setValueText (rec, mixerKind, 4 * c + 3);
            updateFromEngine();
            return;
        }
    }
}

void CPKMixerPane::guiTick (CPKGuiManager*)
{
    if (mixerUnit != nullptr)
    {
        // Two meters per channel, at 2 * c and 2 * c + 1. Starting from zero means that a meter
        // the unit does not fill in reads as silence.
        float meters[6] {};
        for (int i = 0; i < 6; ++i)
            mixerUnit->vendorSpecific (meterSelector, i, &meters[i], 0.0f);
        for (int c = 0; c < 3; ++c)
        {
            const float peak = juce::jmax (meters[2 * c], meters[2 * c + 1]);
            // The louder of the two meters is held within 0 to 1 and cut to tenths: 0.57 lights 5,
            // and 1.0 or more lights 10. NaN is tested first because it must not reach the cast to
            // int.
            const int light = std::isnan (peak) ? 0 : (int) std::trunc (10.0f * juce::jlimit (0.0f, 1.0f, peak));
            peakLights[(size_t) c]->setValue (light, juce::sendNotificationSync);
        }
    }
    runDeferredRequests();
}

// The interlock runs before the read-back, so that the controls are refreshed once, with the new
// pan included. An interlock request while the setting is off does nothing by itself, but a
// read-back asked for in the same tick still happens.
void CPKMixerPane::runDeferredRequests()
{
    const int bits = requests.take();
    if (bits == 0)
        return;
    bool readBack = (bits & readBackRequest) != 0;
    if ((bits & interlockRequest) != 0 && isInterlockOn())
    {
        applyPanInterlock();
        readBack = true;
    }
    if (readBack)
        updateFromEngine();
}

// Looks the setting up afresh at each call, so switching it takes effect at the next request.
// Without preferences the interlock counts as off.
bool CPKMixerPane::isInterlockOn() const
{
    auto* prefs = CPKPreferences::instance();
    return prefs != nullptr && prefs->getBoolValue ("SieveHelper", "Settings", "InterlockDirectionAndPan", false);
}

// Maps a direction, normalized over -2 to 2 as e, to a pan position. For e from 0 to 1, type 2
// covers only the lower half, 0 to 0.5, and type 3 only the upper half, 0.5 to 1; other types use
// e itself. With e = 0.5, type 2 gives 0.5 - 0.75 / 4 = 0.3125 and type 3 gives 0.6875.
float CPKMixerPane::directionToPanPosition (double direction, int beamType)
{
    const float e = (float) normalizeInRange ((float) direction, -2.0f, 2.0f);
    if (beamType == 2)
    {
        const float g = 1.0f - e;
        return 0.5f - (g + g * g) / 4.0f;
    }
    if (beamType == 3)
        return 0.5f + (e + e * e) / 4.0f;
    return e;
}

// Turns the position into one of 128 steps, the unit in which both the pan knob and mixer
// parameter 1 receive it.
int CPKMixerPane::panForDirection (double direction, int beamType)
{
    return normalizedToStep (directionToPanPosition (direction, beamType), 128, 0);
}

// Checks the setting itself, so a caller need not do so first. Direction and beam type are the
// sieve unit's parameters 4 and 2.
void CPKMixerPane::applyPanInterlock()
{
    if (effectManager == nullptr || ! isInterlockOn())
        return;
    const double direction = effectManager->getParameterValue (sieveKind, 4, -1);
    const int type = truncated (effectManager->getParameterValue (sieveKind, 2, -1));
    const int pan = panForDirection (direction, type);
    // Set silently, because a notification would run sliderValueChanged and write the same
    // parameter a second time.
    panKnob->setValue (pan, juce::dontSendNotification);
    effectManager->setParameterValue (mixerKind, 1, pan, -1, true);
    setValueText (*panKnob, mixerKind, 1);
}
