#pragma once

#include "common/audio/CPKDeviceEventSource.h"

#include <string>
#include <thread>

// Arrival and removal of the interface as the device daemon tells them, real or virtual: a
// subscription on a connection of its own, read on a thread of its own. The interfaces there when
// `start` subscribes are not reported (the device probes for them itself). A daemon that ends is
// the removal of what it served; while none answers, one is looked for again after a wait that
// doubles from 250 ms to 2 s, and what it serves when it comes is an arrival.
class CPKDaemonEventSource : public CPKDeviceEventSource
{
public:
    CPKDaemonEventSource (std::string socketPath, std::string interfaceClass);
    ~CPKDaemonEventSource() override;

    bool start (Sink sink) override;   // false only when no thread or eventfd can be had
    void stop() override;

private:
    struct Subscription;
    void run (Subscription& subscription, bool subscribedAtStart);

    const std::string socketPath, interfaceClass;
    Sink sink;
    int stopFd = -1;
    std::thread reader;
};
