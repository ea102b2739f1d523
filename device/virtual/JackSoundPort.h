#pragma once

#include "device/virtual/SoundSystemPort.h"

#include <memory>
#include <string>

// The computer's sound system through a JACK server (PipeWire's JACK as well): two inputs and two
// outputs of a JACK client, JACK's period pacing the bus. The process thread only exchanges the
// rings and, once it has handed the cycle back, posts the bus clock. A server that quits leaves the
// port silent and the bus on the monotonic clock, and lostReason() says so.
namespace plektra::device
{
class JackSoundPort : public SoundSystemPort
{
public:
    // [message] Connects to the named server (empty: the default one); never starts a server.
    // `clockCpu`: the CPU the bus clock is kept on (-1: none). JACK's thread for this client stays
    // off it: the semaphore it posts wakes the clock there instead of handing the clock its own CPU
    // while JACK still waits for the period to finish.
    JackSoundPort (const std::string& clientName, const std::string& serverName, int clockCpu = -1);
    ~JackSoundPort() override;

    static bool isAvailable();   // compiled with JACK support
    int jackSampleRate() const { return systemRate(); }
    std::string clientName() const;
    std::string describe() const override;
    std::string lostReason() const override;
    // [message] Connects the inputs to the server's physical capture ports and the outputs to its
    // physical playback ports, as many as there are; false when there were none to connect.
    bool connectSystemPorts();
    // [message] One of our outputs to one of our inputs (a loop, for tests).
    bool connectLoop (int output, int input);
    // [message] Reads the server's latencies again (after connecting): they are part of the port's.
    void updateLatency();
    void refreshLatency() override { updateLatency(); }

    std::uint64_t jackPeriods() const { return counters().periods; }
    // [any] JACK's process thread for this client may run on `cpu` (false also without a client).
    bool processThreadMayRunOn (int cpu) const;
    // [any] The CPU the process thread shares with a real-time server's own thread (-1: it
    // follows none, for a server that is not real time or not found; -2: the server's thread is
    // on the bus clock's CPU, and this one anywhere else).
    int serverCpu() const;
    // [message, before the bus clock starts] Where the process thread shares the server thread's
    // CPU, the bus clock may go there as well: the thread no longer keeps off the clock's CPU, and
    // the shared CPU is returned (-1: there is none).
    int shareCpuWithClock();
    std::string threadPlacement() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
    std::string server;
};
} // namespace plektra::device
