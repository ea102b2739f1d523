#include "common/app/CPKDriverCheck.h"

#include "platform/KeyStore.h"

#include <mutex>

namespace
{
std::mutex listerLock;
CPKDriverCheck::DeviceLister installedLister;
} // namespace

void CPKDriverCheck::setOutputDeviceLister (DeviceLister lister)
{
    std::lock_guard<std::mutex> guard (listerLock);
    installedLister = std::move (lister);
}

CPKDriverCheck::Environment CPKDriverCheck::systemEnvironment()
{
    Environment env;
    env.listOutputDevices = []() -> std::optional<std::vector<OutputDevice>> {
        DeviceLister lister;
        {
            std::lock_guard<std::mutex> guard (listerLock);
            lister = installedLister;
        }
        if (! lister)
            return std::nullopt;
        return lister();
    };
    env.readDriverVersion = []() -> std::optional<std::uint32_t> {
        using plektra::platform::KeyStore;
        auto& store = KeyStore::forHive (KeyStore::Hive::localMachine);
        if (! store.keyExists (registryKey))
            return std::nullopt;
        return store.getDword (registryKey, registryValue).value_or (0);
    };
    return env;
}

CPKDriverCheck::Outcome CPKDriverCheck::evaluate (const Environment& environment)
{
    const auto devices = environment.listOutputDevices ? environment.listOutputDevices() : std::nullopt;
    if (! devices.has_value())
        return Outcome::skippedWithoutDeviceStack;

    int matching = 0;
    for (const auto& d : *devices)
    {
        if (! d.name.contains (deviceNameText)) // case counts
            continue;
        ++matching;
        // Either identifier of the system's own driver will do; a device with neither is served by
        // a foreign driver, and the walk stops there.
        if (d.manufacturerId != systemManufacturerId && d.productId != genericOutputProductId)
            return Outcome::foreignDriver;
    }
    if (matching == 0)
        return Outcome::noMatchingDevice;

    const auto version = environment.readDriverVersion ? environment.readDriverVersion() : std::nullopt;
    if (! version.has_value())
        return Outcome::registryKeyMissing;
    if (*version < lowestDriverVersion)
        return Outcome::versionTooOld;
    return Outcome::passed;
}
