#pragma once

#include "common/audio/CPKAudioDeviceListener.h"
#include "common/gui/CPKGuiManager.h"

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CPKAudioDeviceManager;

// The developer window's live view of the interface: presence, foot switches, headphones, the
// expression pedal (calibrated and raw) and whether the device streams, with a buffer-size choice
// that reopens the device.
//
// Threads: the device manager's notices come on the device's notification and polling threads; they
// only store single values and raise a flag, which the next GUI tick turns into a repaint on the
// message thread. Everything else runs on the message thread.
class CPKDebugHardwarePane : public juce::Component,
                             public CPKAudioDeviceListener,
                             public CPKGuiManagerListener,
                             public juce::ComboBox::Listener,
                             public juce::Button::Listener
{
public:
    static constexpr std::array<int, 8> bufferSizes { 20, 32, 64, 128, 256, 512, 1024, 2048 };

    CPKDebugHardwarePane();
    ~CPKDebugHardwarePane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button*) override {}

    // [any]
    void deviceArrived (CPKAudioDeviceManager*) override;
    void deviceRemoved (CPKAudioDeviceManager*) override;
    void expressionPedalChanged (CPKAudioDeviceManager*, int value, int raw) override;
    void footSwitchChanged (CPKAudioDeviceManager*, int, bool) override;

    // [message]
    void guiTick (CPKGuiManager*) override;
    void updateDisplays();

    // The entry of the buffer-size table that equals frames; "64" for any other size.
    static int findBufferSizeIndex (int frames) noexcept;

    juce::Label* getStatusLabel() const noexcept { return statusLabel.get(); }
    juce::Label* getSwitchLabel (int index) const noexcept;
    juce::Label* getPedalValueLabel() const noexcept { return pedalValueLabel.get(); }
    juce::Label* getPedalRawLabel() const noexcept { return pedalRawLabel.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept { return bufferSizeBox.get(); }
    juce::TextButton* getStreamButton() const noexcept { return streamButton.get(); }
    // The 14 children in creation order.
    std::array<juce::Component*, 14> getChildrenInOrder() const noexcept;

private:
    CPKDebugLookScope lookScope { *this };
    void requestRefresh() noexcept { refreshRequested.store (true, std::memory_order_release); }
    void selectDeviceBufferSize();

    CPKAudioDeviceManager* deviceManager = nullptr;
    CPKGuiManager* guiManager = nullptr;
    std::atomic<bool> connected { false };
    std::atomic<std::uint32_t> pedalRaw { 0 };
    std::atomic<std::int32_t> pedalValue { 0 };
    // Raised by the device threads; the tick on the message thread lowers it.
    std::atomic<bool> refreshRequested { false };

    std::unique_ptr<juce::Label> statusCaption;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::Label> switch1Caption;
    std::unique_ptr<juce::Label> switch2Caption;
    std::unique_ptr<juce::Label> switch1Label;
    std::unique_ptr<juce::Label> switch2Label;
    std::unique_ptr<juce::Label> pedalCaption;
    std::unique_ptr<juce::Label> pedalValueLabel;
    std::unique_ptr<juce::Label> bufferSizeCaption;
    std::unique_ptr<juce::ComboBox> bufferSizeBox;
    std::unique_ptr<juce::Label> headphonesCaption;
    std::unique_ptr<juce::Label> headphonesLabel;
    std::unique_ptr<juce::TextButton> streamButton;
    std::unique_ptr<juce::Label> pedalRawLabel;
};
