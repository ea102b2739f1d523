#pragma once

#include <cstdint>

// What a GSIF host gets from the driver: the query routine named by the published
// "GetInterfaceCallback" value, the registration named by "DeviceExtension", and through them a
// reference-counted interface object whose command method reaches a device's GSIF port.
namespace plektra::driver
{
class GsifPort;

constexpr const char* gsifInterfaceId = "{00B253E1-099D-11D5-9A47-00E029095C67}";
constexpr const char* unknownInterfaceId = "{00000000-0000-0000-C000-000000000046}";
constexpr const char* gsifCallbackValueName = "GetInterfaceCallback";
constexpr const char* gsifExtensionValueName = "DeviceExtension";
constexpr std::uint32_t gsifStatusInvalidParameter = 0xC000000D;

// The host's period routine: (playback position in bytes, its context).
using GsifPeriodRoutine = void (*) (std::uint32_t position, void* context);

// The inner unknown: it holds the object's reference count.
class GsifUnknown
{
public:
    virtual std::uint32_t queryInterface (const char* interfaceId, void** result) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~GsifUnknown() = default;
};

// The outer interface; its methods are in the order a host calls them by. The first three are
// forwarded to the inner unknown.
class GsifInterface
{
public:
    // Answers this interface for the GSIF identifier and the unknown's for IID_IUnknown, adding a
    // reference; any other identifier gives no interface and the invalid-parameter status.
    virtual std::uint32_t queryInterface (const char* interfaceId, void** result) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;
    // [passive] The command method: the port index selects the device (registered ports in order,
    // 0 first); one that names no device answers the invalid-parameter status and does nothing.
    virtual std::uint32_t command (std::uint32_t command, std::uint32_t portIndex, std::uint8_t* parameters) = 0;
    // The host's three values; the second is its period routine, the third that routine's context.
    virtual void storeValues (std::uint64_t value1, std::uint64_t value2, std::uint64_t value3) = 0;

protected:
    ~GsifInterface() = default;
};

// The registration record, one per registered port.
struct GsifRegistration
{
    std::uint64_t reserved[2];
    GsifInterface* object;   // +16
    const char* link;        // +24 the registered interface's symbolic link
    std::uint64_t reserved2;
    std::uint64_t value1;    // +40
    std::uint64_t value2;    // +48 the host's period routine
    std::uint64_t value3;    // +56 its context
};
static_assert (sizeof (GsifRegistration) == 64);

// What the query routine fills.
struct GsifQueryRecord
{
    char driverFile[64];     // +0 "Plekdrv.sys"
    GsifInterface* object;   // +64 not referenced for the host: it takes its own with queryInterface
    std::uint32_t value;     // +72 the value given at registration
    std::uint32_t pad;
};
static_assert (sizeof (GsifQueryRecord) == 80);

// The published values are 32-bit words while the routine and records live at 64-bit addresses, so
// they name table entries that the driver resolves and checks: a stale or made-up number names
// nothing instead of pointing anywhere.
using GsifQueryRoutine = std::uint32_t (*) (GsifQueryRecord* output, std::uint32_t deviceExtension);
// The routine a published "GetInterfaceCallback" value names, or null.
GsifQueryRoutine gsifQueryRoutineFor (std::uint32_t published);

// The driver's side of the table.
class GsifRegistry
{
public:
    static constexpr int capacity = 16;
    static constexpr std::uint32_t queryRoutineValue = 1;

    // Creates the registration record and the interface object for `port`; the number to publish as
    // "DeviceExtension", or 0 when the table is full.
    static std::uint32_t publish (GsifPort& port, std::uint32_t value, const char* link);
    // Frees the registration and releases the driver's reference on its object; a host that still
    // holds the object keeps it alive, and its calls then reach no device.
    static void withdraw (std::uint32_t handle);
    // Live interface objects (for checks that the last reference freed them).
    static int liveObjects();
};
} // namespace plektra::driver
