#pragma once

#include "common/audio/CPKDeviceEventSource.h"

#include <memory>
#include <string>

// Arrival and removal of the interface's device interface when the driver runs in this process
// (the simulated bus with the virtual interface, as tests use it): enabling a link of the
// interface's class is an arrival, disabling it a removal.
class CPKDeviceInterfaceEventSource : public CPKDeviceEventSource
{
public:
    explicit CPKDeviceInterfaceEventSource (std::string interfaceClass);
    ~CPKDeviceInterfaceEventSource() override;

    bool start (Sink sink) override;
    void stop() override;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    std::string interfaceClass;
    int listenerId = 0;
};
