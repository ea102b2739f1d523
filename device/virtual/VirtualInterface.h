#pragma once

#include "device/usb/SimulatedFunction.h"
#include "device/virtual/SoundPort.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// The guitar interface in software: a USB Audio Class 1.0 function with two inputs and two outputs
// (16- and 24-bit alternate settings, 44.1/48/96 kHz), two feature units, and a HID function that
// answers the pedal and foot-switch state request. Its analog side is a sound port.
namespace plektra::device
{
class VirtualInterface : public usb::SimulatedFunction
{
public:
    explicit VirtualInterface (std::shared_ptr<SoundPort> port);

    std::vector<std::uint8_t> deviceDescriptor() override;
    std::vector<std::uint8_t> configurationDescriptor() override;
    std::vector<std::uint8_t> stringDescriptor (std::uint8_t index) override;
    bool setInterface (std::uint8_t interfaceNumber, std::uint8_t alternateSetting) override;
    usb::NTSTATUS control (const usb::SetupPacket& setup, std::uint8_t* data) override;
    void frameStart (std::uint64_t frame) override;
    std::uint32_t isoIn (std::uint8_t endpoint, std::uint8_t* buffer, std::uint32_t capacity) override;
    void isoOut (std::uint8_t endpoint, const std::uint8_t* data, std::uint32_t length) override;

    std::uint16_t hidInputReportLength() const override { return 64; }
    std::uint16_t hidOutputReportLength() const override { return 64; }
    bool hidWrite (const std::uint8_t* report, int length) override;
    int hidRead (std::uint8_t* buffer, int capacity) override;

    // Controls of the hardware, for tests and for the daemon's console.
    void setPedal (int position);          // 0..255
    void setFootSwitches (int switchByte); // bit per switch
    // A foot on one switch (0, 1): the interface's switches latch, so each press flips the switch's
    // bit once and the bit stays until the next press; the others stay as they are.
    void pressFootSwitch (int index);
    bool isFootSwitchOn (int index) const { return index >= 0 && index < 8 && (switches.load() & (1 << index)) != 0; }
    void setRefuseRateOnInput (bool refuse) { refuseRateIn = refuse; }
    // Replaces the configuration descriptor (tests of damaged descriptors).
    void overrideConfiguration (std::vector<std::uint8_t> config);

    int captureRate() const { return rateIn.load(); }
    int playbackRate() const { return rateOut.load(); }
    int captureAlternate() const { return altIn.load(); }
    int playbackAlternate() const { return altOut.load(); }
    int sampleRateRequests() const { return rateRequests.load(); }
    std::uint64_t framesCaptured() const { return capturedFrames.load(); }
    std::uint64_t framesPlayed() const { return playedFrames.load(); }
    int featureRequests() const { return featureRequestCount.load(); }

private:
    std::shared_ptr<SoundPort> port;
    std::atomic<int> rateIn { 44100 }, rateOut { 44100 };
    std::atomic<int> altIn { 0 }, altOut { 0 };
    std::atomic<int> rateRequests { 0 };
    std::atomic<int> featureRequestCount { 0 };
    std::atomic<bool> refuseRateIn { false };
    std::atomic<int> pedal { 0 }, switches { 0 };
    std::atomic<std::uint64_t> capturedFrames { 0 }, playedFrames { 0 };
    int inAccumulator = 0;
    std::int32_t scratch[2 * 128] {};
    std::mutex hidLock;
    std::deque<std::vector<std::uint8_t>> replies;
    std::mutex configLock;
    std::vector<std::uint8_t> configOverride;
};
} // namespace plektra::device
