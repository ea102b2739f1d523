#pragma once

#include "device/virtual/SoundSystemPort.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// The computer's sound system through ALSA ("default" goes through the user's configuration, so
// PulseAudio or PipeWire when they are set up there): one loop thread reads a period from the
// capture side, exchanges it with the rings and writes one to the playback side, and the
// device's own pace drives the bus. A device without a capture side plays only; a device that
// does not block (ALSA's "null") is held to real time by the monotonic clock. An xrun is recovered
// and counted; a device that goes away (a USB card unplugged) leaves the port silent and says so.
namespace plektra::device
{
class AlsaSoundPort : public SoundSystemPort
{
public:
    // [message] Opens `device` at `rate` (near it, when the device cannot) with periods of about
    // `period` frames. isOpen() tells whether it worked, lastError() why not.
    explicit AlsaSoundPort (const std::string& device, int rate = 48000, int period = 256);
    ~AlsaSoundPort() override;

    static bool isAvailable();   // compiled with ALSA support
    // [message] Starts the loop thread (real-time when allowed); stop() ends it.
    bool start();
    void stop();
    // [tests] One period by hand, on the calling thread: a virtual clock for devices that do not block.
    bool runPeriod();

    bool hasCapture() const;
    std::string formatName() const;   // the sample format the device took
    std::string describe() const override;
    std::string lostReason() const override;

    struct Impl;

private:
    void loop();
    std::unique_ptr<Impl> impl;
    std::string device;
    std::thread thread;
    std::atomic<bool> running { false };
};
} // namespace plektra::device
