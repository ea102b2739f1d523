#pragma once

#include <cstdint>
#include <mutex>

// The GSIF port: registered and withdrawn by (1, 2) and (1, 3); a host reaches the device through
// its command method, and its channels are client slot 3.
namespace plektra::driver
{
class DeviceState;

class GsifPort
{
public:
    explicit GsifPort (DeviceState*& state) : state (state) {}

    void registerPort (std::uint32_t value);
    void withdraw();
    bool isRegistered() const;
    std::uint32_t hostValue() const;

    // The interface object's command method (command, port index, parameter record).
    std::uint32_t command (std::uint32_t command, int portIndex, std::uint8_t* parameters);
    // The interface object's fifth method: the host's values, of which the second is its period
    // routine and the third that routine's context.
    void storeValues (std::uint64_t value1, void (*routine) (std::uint32_t, void*), void* context);

private:
    DeviceState*& state;
    mutable std::mutex lock;
    bool registered = false;
    std::uint32_t value = 0;
    bool started = false;
    std::uint32_t lastPosition = 0;
    std::uint8_t bufferRecord[1032] {};
    std::uint64_t stored1 = 0;
    void (*hostRoutine) (std::uint32_t, void*) = nullptr;
    void* hostContext = nullptr;
};
} // namespace plektra::driver
