#pragma once

#include "device/virtual/SoundPort.h"

#include <atomic>
#include <memory>
#include <string>

// The computer's sound system as the virtual interface's analog side, through a JACK server: two
// input and two output ports of a JACK client. The bus's clock and JACK's clock meet in two
// lock-free ring buffers; frames that find no room or no data are counted, never waited for.
// JACK's sample rate must match the interface's: no rate conversion is done.
namespace plektra::device
{
class JackSoundPort : public SoundPort
{
public:
    // [message] Connects to the named server (empty: the default one); never starts a server.
    JackSoundPort (const std::string& clientName, const std::string& serverName);
    ~JackSoundPort() override;

    static bool isAvailable();   // compiled with JACK support
    bool isOpen() const;
    const std::string& lastError() const { return error; }
    int jackSampleRate() const;
    std::string clientName() const;
    // [message] Connects the inputs to the server's capture ports and the outputs to its playback
    // ports, or one of our outputs to one of our inputs (a loop, for tests).
    bool connectSystemPorts();
    bool connectLoop (int output, int input);

    void capture (std::int32_t* interleaved, int frames) override;    // [audio]
    void play (const std::int32_t* interleaved, int frames) override; // [audio]

    std::uint64_t captureShortFrames() const { return captureShort.load(); }
    std::uint64_t playOverflowFrames() const { return playOverflow.load(); }
    std::uint64_t jackPeriods() const { return periods.load(); }

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
    std::string error;
    std::atomic<std::uint64_t> captureShort { 0 }, playOverflow { 0 }, periods { 0 };
};
} // namespace plektra::device
