#pragma once

#include <cstdint>

// The interface a kernel-mode audio driver on our child device obtains with a query-interface
// request: one command routine with numbered commands over its parameter record, and the
// notification routines the driver calls at every period.
namespace plektra::driver
{
class DeviceState;
class FunctionDevice;

constexpr const char* kernelClientInterfaceGuid = "{24186016-6708-4D1F-8460-07055C251AAF}";

struct KernelClientRecord
{
    std::uint16_t size;       // +0 56
    std::uint16_t version;    // +2 1
    std::uint32_t pad;
    void* context;            // +8 the function device
    void (*reference) (void* context);     // +16
    void (*dereference) (void* context);   // +24
    void (*command) (DeviceState* state, std::uint32_t command, std::uint8_t* parameters);   // +32
    DeviceState* deviceState; // +40
    std::uint32_t instance;   // +48 the child device's instance number
    std::uint32_t pad2;
};
static_assert (sizeof (KernelClientRecord) == 56);

class KernelClientInterface
{
public:
    // Fills the record for one start of the device.
    static void fill (KernelClientRecord& record, FunctionDevice& device, DeviceState* state);

    // [passive] The command routine. A device state of an earlier start of the device (stopped or
    // removed since) is recognised and the call does nothing.
    static void command (DeviceState* state, std::uint32_t command, std::uint8_t* parameters);

    // Device states that are alive, for that check.
    static void registerState (DeviceState* state);
    static void unregisterState (DeviceState* state);
};
} // namespace plektra::driver
