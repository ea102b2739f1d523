#pragma once

#include "device/driver/GsifInterface.h"

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace plektra::wdm
{
struct DeviceObject;
}

// The GSIF port: registered and withdrawn by (1, 2) and (1, 3), and offered with every started
// device; a host reaches the device through the interface object's command method, and its
// channels are client slot 3.
namespace plektra::driver
{
class DeviceState;

class GsifPort
{
public:
    explicit GsifPort (DeviceState*& state) : state (state) {}
    ~GsifPort();

    // The physical device the GSIF device interface is registered on.
    void attach (wdm::DeviceObject& physicalDevice) { physical = &physicalDevice; }

    // Registers the device interface, creates the interface object and publishes
    // "GetInterfaceCallback" and "DeviceExtension" under the interface's key in the machine key
    // store. A failed registration enables nothing and leaves no value written. Ignored while
    // registered.
    void registerPort (std::uint32_t value);
    // Disables the interface, writes 0 into both values and releases the driver's reference on the
    // object. Ignored when not registered.
    void withdraw();
    // The device goes: withdraws and removes the interface's key.
    void deviceGone();
    bool isRegistered() const;
    std::uint32_t hostValue() const;
    std::string interfaceLink() const;

    // The key a host reads the published values from, for an interface link.
    static std::string interfaceKeyPath (const std::string& link);

    // Held while the device state pointer changes, so that no command runs on a state being freed.
    std::unique_lock<std::shared_mutex> excludeCommands() { return std::unique_lock (stateLock); }

    // The interface object's command method (command, port index, parameter record).
    std::uint32_t command (std::uint32_t command, int portIndex, std::uint8_t* parameters);
    // The interface object's fifth method: the host's values, of which the second is its period
    // routine and the third that routine's context.
    void storeValues (std::uint64_t value1, void (*routine) (std::uint32_t, void*), void* context);

private:
    DeviceState*& state;
    wdm::DeviceObject* physical = nullptr;
    std::shared_mutex stateLock;
    // Registration state; never taken inside a command, which runs under the registry's lock.
    mutable std::mutex registrationLock;
    bool registered = false;
    std::uint32_t value = 0;
    std::uint32_t handle = 0;
    std::string link;
    mutable std::mutex lock;
    bool started = false;
    std::uint32_t lastPosition = 0;
    std::uint8_t bufferRecord[1032] {};
    std::uint64_t stored1 = 0;
    void (*hostRoutine) (std::uint32_t, void*) = nullptr;
    void* hostContext = nullptr;
};
} // namespace plektra::driver
