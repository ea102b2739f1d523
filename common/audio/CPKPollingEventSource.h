#pragma once

#include "common/audio/CPKDeviceEventSource.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// The fallback when no notification source can start: asks the device stack at a fixed interval
// whether an interface of the class is there, and reports each change as an arrival or removal.
// The state found at start is not reported (the device probes for it itself).
class CPKPollingEventSource : public CPKDeviceEventSource
{
public:
    explicit CPKPollingEventSource (std::string interfaceClass,
                                    std::chrono::milliseconds interval = std::chrono::milliseconds (500));
    ~CPKPollingEventSource() override;

    bool start (Sink sink) override;
    void stop() override;

private:
    bool interfacePresent() const;
    void run (bool present);

    const std::string interfaceClass;
    const std::chrono::milliseconds interval;
    Sink sink;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread poller;
};

// One line for the program's error stream (the audio device's notification thread has no window
// to show it in).
void logDeviceEventProblem (const char* text);
