/*
 * Fills a fixed page of labels, a size box and a button from the state of the audio device, with
 * updateDisplays as the one place that writes the live texts. It runs from guiTick after a device
 * notice, from each layout and paint, and after a buffer-size pick. The notices leave their values
 * in atomics, while switch and streaming states are asked of the device manager and its device at
 * display time. A pick in the size box is the one action that goes back to the device, and the box
 * then follows what the device reports.
 */
#include "common/debug/CPKDebugHardwarePane.h"

#include "common/audio/CPKAudioDeviceManager.h"
#include "common/debug/CPKDebugStyle.h"

using namespace CPKDebugStyle;

namespace
{
std::unique_ptr<juce::Label> hardwareLabel (const char* text)
{
    return makeLabel ({}, text, 15.0f);
}
} // namespace

CPKDebugHardwarePane::CPKDebugHardwarePane()
{
    deviceManager = CPKAudioDeviceManager::instance();
    guiManager = CPKGuiManager::instance();

    adopt (*this, statusCaption, hardwareLabel ("Device Status:"));
    adopt (*this, statusLabel, hardwareLabel ("Disconnected"));
    adopt (*this, switch1Caption, hardwareLabel ("Switch 1:"));
    adopt (*this, switch2Caption, hardwareLabel ("Switch 2:"));
    adopt (*this, switch1Label, hardwareLabel ("1"));
    adopt (*this, switch2Label, hardwareLabel ("1"));
    adopt (*this, pedalCaption, hardwareLabel ("Exp. Pedal:"));
    adopt (*this, pedalValueLabel, hardwareLabel ("100"));
    adopt (*this, bufferSizeCaption, hardwareLabel ("Buffer Size:"));
    auto& box = adopt (*this, bufferSizeBox, std::make_unique<juce::ComboBox> (juce::String()));
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNothingSelected ({});
    box.setTextWhenNoChoicesAvailable ("(no choices)");
    // Item ids start at 1 because JUCE reserves id 0 for "nothing selected". The rest of the class
    // works with item indexes, which match the table: 20 frames has id 1 and index 0, 256 frames
    // has id 5 and index 4.
    for (size_t i = 0; i < bufferSizes.size(); ++i)
        box.addItem (juce::String (bufferSizes[i]), static_cast<int> (i) + 1);
    box.addListener (this);
    adopt (*this, headphonesCaption, hardwareLabel ("Headphones:"));
    adopt (*this, headphonesLabel, hardwareLabel ("1"));
    auto& button = adopt (*this, streamButton, std::make_unique<juce::TextButton> (juce::String(), juce::String()));
    button.setButtonText ("Start");
    button.addListener (this);
    adopt (*this, pedalRawLabel, hardwareLabel ("100"));

    // Runs resized() at once, which uses every child without a null check and asks the device for
    // its buffer size. So the children must exist and deviceManager must be set before this point.
    setSize (600, 400);

    if (deviceManager != nullptr)
        deviceManager->addListener (this);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    // Takes the state as it stands when the page opens: connected starts out false, so a device
    // that is already present would otherwise read "Disconnected" until the next notice. The
    // layout above has already written its texts, and the first paint brings in these values.
    if (deviceManager != nullptr)
    {
        auto* device = deviceManager->getDevice();
        connected.store (device != nullptr && device->isConnected());
        pedalRaw.store (static_cast<std::uint32_t> (deviceManager->getLastPedalRawValue()));
    }
}

CPKDebugHardwarePane::~CPKDebugHardwarePane()
{
    // The tick has to stop before the labels go, since updateDisplays dereferences them unchecked.
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    // Waits for a notice in progress on a device thread before the children go.
    if (deviceManager != nullptr)
        deviceManager->removeListener (this);
    statusCaption.reset();
    statusLabel.reset();
    switch1Caption.reset();
    switch2Caption.reset();
    switch1Label.reset();
    switch2Label.reset();
    pedalCaption.reset();
    pedalValueLabel.reset();
    bufferSizeCaption.reset();
    bufferSizeBox.reset();
    headphonesCaption.reset();
    headphonesLabel.reset();
    streamButton.reset();
    pedalRawLabel.reset();
}

std::array<juce::Component*, 14> CPKDebugHardwarePane::getChildrenInOrder() const noexcept
{
    return { statusCaption.get(),  statusLabel.get(),       switch1Caption.get(),    switch2Caption.get(), switch1Label.get(),
             switch2Label.get(),   pedalCaption.get(),      pedalValueLabel.get(),   bufferSizeCaption.get(),
             bufferSizeBox.get(),  headphonesCaption.get(), headphonesLabel.get(),   streamButton.get(),
             pedalRawLabel.get() };
}

// Index 2 is the headphones state, numbered after the two foot switches so that updateDisplays can
// use the same index for the label and for isSwitchPressed. Any other index gives null.
juce::Label* CPKDebugHardwarePane::getSwitchLabel (int index) const noexcept
{
    switch (index)
    {
        case 0: return switch1Label.get();
        case 1: return switch2Label.get();
        case 2: return headphonesLabel.get();
        default: return nullptr;
    }
}

// Linear search through the table: 256 gives index 4. A size that is not listed, such as 48, or
// the 0 that stands for no device, falls back to index 2, the entry for 64.
int CPKDebugHardwarePane::findBufferSizeIndex (int frames) noexcept
{
    for (size_t i = 0; i < bufferSizes.size(); ++i)
        if (bufferSizes[i] == frames)
            return static_cast<int> (i);
    return 2;
}

void CPKDebugHardwarePane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    // Rereads the state on every paint, so a change that comes without a notice here, such as
    // streaming starting or stopping, shows at the next repaint. JUCE labels repaint themselves
    // only when their text differs, so unchanged values do not trigger another paint.
    updateDisplays();
}

void CPKDebugHardwarePane::resized()
{
    statusCaption->setBounds (16, 56, 96, 24);
    statusLabel->setBounds (120, 56, 150, 24);
    switch1Caption->setBounds (16, 96, 96, 24);
    switch2Caption->setBounds (16, 136, 96, 24);
    switch1Label->setBounds (120, 96, 150, 24);
    switch2Label->setBounds (120, 136, 150, 24);
    pedalCaption->setBounds (16, 216, 96, 24);
    pedalValueLabel->setBounds (120, 216, 64, 24);
    bufferSizeCaption->setBounds (16, 256, 96, 24);
    bufferSizeBox->setBounds (120, 256, 152, 24);
    headphonesCaption->setBounds (16, 176, 96, 24);
    headphonesLabel->setBounds (120, 176, 150, 24);
    streamButton->setBounds (16, 16, 96, 24);
    pedalRawLabel->setBounds (200, 216, 72, 24);
    selectDeviceBufferSize();
    updateDisplays();
}

void CPKDebugHardwarePane::selectDeviceBufferSize()
{
    auto* device = deviceManager != nullptr ? deviceManager->getDevice() : nullptr;
    const int frames = device != nullptr ? device->getCurrentBufferSizeSamples() : 0;
    // Silent, because a notification would run comboBoxChanged and set the size on the device
    // again.
    bufferSizeBox->setSelectedItemIndex (findBufferSizeIndex (frames), juce::dontSendNotification);
}

void CPKDebugHardwarePane::comboBoxChanged (juce::ComboBox* box)
{
    if (box != bufferSizeBox.get() || deviceManager == nullptr)
        return;
    // The index is -1 when nothing is selected, which must not reach the table lookup below.
    const int i = box->getSelectedItemIndex();
    if (i < 0 || i >= static_cast<int> (bufferSizes.size()))
        return;
    auto* device = deviceManager->getDevice();
    if (device == nullptr)
        return;
    // Read before the change, as the fallback below needs the size the device had until now.
    const int previous = device->getCurrentBufferSizeSamples();
    deviceManager->setBufferSize (bufferSizes[static_cast<size_t> (i)]);
    // Whether the device plays after the call decides if the new size was accepted. For example,
    // if it ran at 128 and stays stopped after a pick of 20, it is reset and set to 128 again.
    if (! device->isPlaying())
    {
        // The size change itself is silent: the manager's reset shows its failure report, then the
        // device goes back to the size it played with, and so does the choice.
        deviceManager->resetDevice();
        if (previous > 0)
            deviceManager->setBufferSize (previous);
        // Reads the size back from the device instead of reusing previous, so the box also gets a
        // valid choice when previous was 0 and nothing was restored.
        selectDeviceBufferSize();
    }
    updateDisplays();
}

void CPKDebugHardwarePane::deviceArrived (CPKAudioDeviceManager*)
{
    connected.store (true);
    requestRefresh();
}

void CPKDebugHardwarePane::deviceRemoved (CPKAudioDeviceManager*)
{
    connected.store (false);
    requestRefresh();
}

// The flag goes up after both stores, so the tick that takes it sees the new pair. A tick that
// falls between the stores may show one new and one old number, but the flag raised here makes the
// next tick correct it.
void CPKDebugHardwarePane::expressionPedalChanged (CPKAudioDeviceManager*, int value, int raw)
{
    pedalValue.store (value);
    pedalRaw.store (static_cast<std::uint32_t> (raw));
    requestRefresh();
}

// The arguments are not needed: the tick asks the manager for the state of all three switches.
void CPKDebugHardwarePane::footSwitchChanged (CPKAudioDeviceManager*, int, bool)
{
    requestRefresh();
}

void CPKDebugHardwarePane::guiTick (CPKGuiManager*)
{
    // Reads and clears the flag in one step. Several notices between two ticks cost one refresh,
    // and a notice that arrives during the refresh raises the flag again for the next tick instead
    // of being lost.
    if (! refreshRequested.exchange (false, std::memory_order_acq_rel))
        return;
    updateDisplays();
    repaintRequested = true;
}

void CPKDebugHardwarePane::updateDisplays()
{
    statusLabel->setText (connected.load() ? "Connected" : "Disconnected", juce::dontSendNotification);
    pedalRawLabel->setText (juce::String (pedalRaw.load()), juce::dontSendNotification);
    pedalValueLabel->setText (juce::String (pedalValue.load()), juce::dontSendNotification);
    // The bound must match the cases of getSwitchLabel, whose null for a higher index would be
    // dereferenced here.
    for (int i = 0; i < 3; ++i)
        getSwitchLabel (i)->setText (deviceManager != nullptr && deviceManager->isSwitchPressed (i) ? "1" : "0",
                                     juce::dontSendNotification);
    // The button goes by what the device says now, while the status text goes by the last stored
    // connection state.
    auto* device = deviceManager != nullptr ? deviceManager->getDevice() : nullptr;
    streamButton->setEnabled (device != nullptr && device->isConnected());
    streamButton->setButtonText (device != nullptr && device->isPlaying() ? "Stop" : "Start");
}
