/*
 * Shows and sets the post-processing type of the output mixer, the bypass switch of the audio
 * processor and the audition volume of the input mixer. The page keeps no copy of these values:
 * refresh reads them back from the engine and the processor at every layout, and the button and
 * slider callbacks write straight to them. Controls are updated silently in refresh, so reading a
 * value never writes it back. The audition level is also kept in the preferences, read when the
 * page is built and written when it is destroyed.
 */
#include "common/debug/CPKDebugMixerPane.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/debug/CPKDebugStyle.h"
#include "common/engine/CPKEffectManager.h"
#include "common/widgets/CPKDragEditLabel.h"
#include "effects/utility/CMixerVstBase.h"

using namespace CPKDebugStyle;

namespace
{
constexpr int inputMixerKind = 7;
constexpr int outputMixerKind = 8;
constexpr int auditionVolume = 4; // VOLUME of the input mixer's second channel, the audition riff

std::unique_ptr<juce::ToggleButton> makeToggle (const char* name, const char* text, juce::Button::Listener* listener,
                                                int radioGroup)
{
    // Group 0 is JUCE's value for "no group", so such a toggle switches on its own. Toggles that
    // share another number and the same parent turn each other off.
    auto toggle = std::make_unique<juce::ToggleButton> (name);
    toggle->setButtonText (text);
    if (radioGroup != 0)
        toggle->setRadioGroupId (radioGroup);
    toggle->addListener (listener);
    return toggle;
}
} // namespace

// Looks the unit up anew at each use, so the page holds no pointer that could outlive it. The
// result is null without an engine, without such an effect, or when the effect is not a
// CMixerVstBase, and callers must check for that.
CMixerVstBase* CPKDebugMixerPane::mixerUnit (int kind)
{
    auto* engine = CPKEffectManager::instance();
    return engine != nullptr ? dynamic_cast<CMixerVstBase*> (engine->getEffect (kind, 0, -1)) : nullptr;
}

CPKDebugMixerPane::CPKDebugMixerPane() : juce::Component ("DebugMixerPane")
{
    // Saturation, Clipper and None share group 1, so picking one clears the others; the bypass
    // toggle stands outside the group.
    adopt (*this, saturationToggle, makeToggle ("ToggleButtonSaturation", "Saturation", this, 1));
    adopt (*this, bypassToggle, makeToggle ("ToggleButtonBypassMixer", "Bypass Mixer (only Player, Pitch Shift, Time Stretch, Sieve)", this, 0));
    adopt (*this, clipperToggle, makeToggle ("ToggleButtonClipper", "Clipper", this, 1));
    adopt (*this, noneToggle, makeToggle ("ToggleButtonNone", "None", this, 1));
    adopt (*this, promptLabel, makeLabel ("new label", "Select the post processing type.", 15.0f));
    adopt (*this, titleLabel, makeLabel ("LabelTitle", "Mixer", 18.0f, true));
    adopt (*this, hintLabel, makeLabel ("new label", "If true, you can check only the player's sound.", 15.0f));
    auto& slider = adopt (*this, auditionSlider, std::make_unique<juce::Slider> ("new slider"));
    slider.setRange (0.0, 1.0, 0.01);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 20);
    slider.addListener (this);
    adopt (*this, captionLabel, makeLabel ("new label", "Audition Volume", 15.0f));
    adopt (*this, levelLabel, makeLabel ("new label", "0.0dB", 15.0f));
    adopt (*this, dragEditLabel, std::make_unique<CPKDragEditLabel> ("new label", juce::String()));
    dragEditLabel->setRange (0.0, 10.0, 0.1);

    if (auto* engine = CPKEffectManager::instance())
    {
        const double fallback = engine->getParameterDefault (inputMixerKind, auditionVolume, 0);
        auto* prefs = CPKPreferences::instance();
        // The stored level wins, and the engine's default for this parameter serves when there are
        // no preferences or the key is not there.
        const double level = prefs != nullptr ? prefs->getDoubleValue ("Mixer2", "Settings", "AuditionLevel", fallback) : fallback;
        // Through the engine's parameter path, which hands the unit its change whole.
        engine->setParameterValue (inputMixerKind, auditionVolume, (float) level, 0, false);
    }
    // Must follow the parameter change above: it runs resized() and with it refresh, which loads
    // the slider from the engine. Done earlier, the slider would show the level from before the
    // stored one was applied, and the destructor would save that.
    setSize (450, 350);
}

CPKDebugMixerPane::~CPKDebugMixerPane()
{
    // The level the page showed is the one kept, moved or not: a first visit leaves the key written,
    // and a stored level the unit could not take is put back as the level it took.
    if (auto* prefs = CPKPreferences::instance())
        prefs->setDoubleValue ("Mixer2", "Settings", "AuditionLevel", auditionSlider->getValue());
    saturationToggle.reset();
    bypassToggle.reset();
    clipperToggle.reset();
    noneToggle.reset();
    promptLabel.reset();
    titleLabel.reset();
    hintLabel.reset();
    auditionSlider.reset();
    captionLabel.reset();
    levelLabel.reset();
    dragEditLabel.reset();
}

void CPKDebugMixerPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void CPKDebugMixerPane::resized()
{
    dragEditLabel->setBounds (80, 255, 80, 24);
    saturationToggle->setBounds (10, 94, 150, 24);
    bypassToggle->setBounds (10, 150, 465, 24);
    clipperToggle->setBounds (10, 74, 150, 24);
    noneToggle->setBounds (10, 54, 150, 24);
    promptLabel->setBounds (5, 30, 270, 24);
    titleLabel->setBounds (5, 5, proportionOfWidth (0.2222f), 25);
    hintLabel->setBounds (10, 130, 355, 24);
    auditionSlider->setBounds (10, 215, 240, 24);
    captionLabel->setBounds (10, 195, 150, 24);
    levelLabel->setBounds (260, 215, 85, 24);
    // Layout doubles as the refresh of all values, which is how the constructor's setSize fills
    // the controls and why buttonClicked calls resized().
    refresh();
}

void CPKDebugMixerPane::refresh()
{
    if (auto* output = mixerUnit (outputMixerKind))
    {
        // The position in this array is the type number: 0 lights None, 1 Clipper and 2
        // Saturation. It has to agree with the kPostProcess constants that buttonClicked sends.
        // Any other type leaves the toggles as they are.
        juce::ToggleButton* byType[] = { noneToggle.get(), clipperToggle.get(), saturationToggle.get() };
        const int type = output->getPostProcessType();
        if (type >= 0 && type < 3)
            byType[type]->setToggleState (true, juce::dontSendNotification);
    }
    auto* processor = CPKAudioProcessor::instance();
    // Without a processor the mixer counts as on, which leaves the bypass box unticked and the
    // three type toggles enabled.
    const bool mixerOn = processor == nullptr || processor->outputMixerOn.load();
    bypassToggle->setToggleState (! mixerOn, juce::dontSendNotification);
    for (auto* t : { noneToggle.get(), clipperToggle.get(), saturationToggle.get() })
        t->setEnabled (mixerOn);
    // The slider snaps to steps of 0.01, so an engine value of 0.756 shows as 0.76. With a
    // notification, sliderValueChanged would send that rounded value to the engine merely because
    // the page was laid out.
    if (auto* engine = CPKEffectManager::instance())
        auditionSlider->setValue (engine->getParameterValue (inputMixerKind, auditionVolume, 0), juce::dontSendNotification);
    showLevelText();
}

// The engine words the level, so the text matches the value it holds and not the raw slider
// position. Without an engine the label becomes empty.
void CPKDebugMixerPane::showLevelText()
{
    juce::String text;
    if (auto* engine = CPKEffectManager::instance())
        engine->getParameterValueText (text, inputMixerKind, auditionVolume, 0);
    levelLabel->setText (text, juce::dontSendNotification);
}

void CPKDebugMixerPane::buttonClicked (juce::Button* button)
{
    auto* output = mixerUnit (outputMixerKind);
    if (button == saturationToggle.get() || button == clipperToggle.get() || button == noneToggle.get())
    {
        // A radio group also reports the toggle it turned off; only the one turned on counts.
        if (output != nullptr && button->getToggleState())
            output->setPostProcessType (button == noneToggle.get() ? CMixerVstBase::kPostProcessNone
                                        : button == clipperToggle.get() ? CMixerVstBase::kPostProcessClipper
                                                                        : CMixerVstBase::kPostProcessSaturation);
        return;
    }
    if (button == bypassToggle.get())
    {
        // JUCE has already flipped the toggle when this runs, so its state is the new one. The
        // sense is inverted: a ticked box means the output mixer is off.
        if (auto* processor = CPKAudioProcessor::instance())
            processor->outputMixerOn.store (! bypassToggle->getToggleState());
        // Ends in refresh, which greys out the type toggles while the mixer is bypassed and
        // enables them again afterwards. If there is no processor to take the change, it also
        // clears the tick.
        resized();
    }
}

void CPKDebugMixerPane::sliderValueChanged (juce::Slider* slider)
{
    if (slider != auditionSlider.get())
        return;
    // The engine gets the value before the text is read back, otherwise the label would lag one
    // step behind the slider. Nothing is saved here; the destructor stores the final level.
    if (auto* engine = CPKEffectManager::instance())
        engine->setParameterValue (inputMixerKind, auditionVolume, (float) slider->getValue(), 0, false);
    showLevelText();
}
