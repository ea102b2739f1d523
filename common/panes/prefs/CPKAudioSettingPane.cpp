#include "common/panes/prefs/CPKAudioSettingPane.h"

#include "common/audio/CPKAudioDeviceManager.h"

CPKAudioSettingPane::CPKAudioSettingPane (CPKAudioDeviceManager* d)
    : devices (d != nullptr ? d : CPKAudioDeviceManager::instance())
{
    addAndMakeVisible (label);
    label.setText ("Response", juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    addAndMakeVisible (slider);
    slider.setRange (0, 6, 1);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    slider.addListener (this);
    addAndMakeVisible (reset);
    reset.setButtonText ("Reset Device");
    reset.addListener (this);
    auto* device = devices != nullptr ? devices->getDevice() : nullptr;
    slider.setValue (positionFor (device != nullptr ? device->getCurrentBufferSizeSamples() : 0), juce::dontSendNotification);
    setSize (480, 128);
}

int CPKAudioSettingPane::positionFor (int current)
{
    for (int i = 0; i < (int) audioSettingBufferSizes.size(); ++i)
        if (audioSettingBufferSizes[(size_t) i] == current)
            return i;
    return 2;
}

void CPKAudioSettingPane::resized()
{
    label.setBounds (16, 32, 72, 24);
    slider.setBounds (96, 32, getWidth() - 120, 24);
    reset.setBounds (getWidth() / 2 - 72, 88, 144, 24);
}

void CPKAudioSettingPane::sliderValueChanged (juce::Slider* s)
{
    if (s != &slider || devices == nullptr)
        return;
    const int i = juce::jlimit (0, 6, (int) s->getValue());
    devices->setBufferSize (audioSettingBufferSizes[(size_t) i]);
}

void CPKAudioSettingPane::buttonClicked (juce::Button* b)
{
    if (b == &reset && devices != nullptr)
        devices->resetDevice();
}

void showAudioSettingsDialog()
{
    CPKAudioSettingPane pane;
    juce::LookAndFeel_V4 plainLook (juce::LookAndFeel_V4::getLightColourScheme());
    pane.setLookAndFeel (&plainLook);
    juce::DialogWindow::showModalDialog ("Audio Settings", &pane, nullptr, juce::Colour (0xFFD3D3D3u), true, false, false);
    pane.setLookAndFeel (nullptr);
}
