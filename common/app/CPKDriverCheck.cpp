#include "common/app/CPKDriverCheck.h"

#include "device/common/DeviceIo.h"
#include "device/common/DeviceProtocol.h"
#include "platform/KeyStore.h"

CPKDriverCheck::OutputDevice CPKDriverCheck::deviceForInterfaceLink (const std::string& link)
{
    // Every interface the stack lists is served by its own driver, which answers with the
    // system's identifiers.
    OutputDevice d;
    d.manufacturerId = systemManufacturerId;
    d.productId = genericOutputProductId;
    const auto first = link.find ('#');
    const auto second = first == std::string::npos ? std::string::npos : link.find ('#', first + 1);
    const auto location = first == std::string::npos ? std::string()
                                                     : link.substr (first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    d.name = juce::String (deviceNameText) + " (" + juce::String (location) + ")";
    d.virtualInterface = location.rfind ("simbus", 0) == 0;
    return d;
}

CPKDriverCheck::Environment CPKDriverCheck::systemEnvironment()
{
    Environment env;
    env.listOutputDevices = [] {
        std::vector<OutputDevice> devices;
        const auto io = plektra::device::DeviceIo::current();
        for (const auto& link : io->interfaces (plektra::device::interfaceClassGuid))
            devices.push_back (deviceForInterfaceLink (link));
        return devices;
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
    const auto devices = environment.listOutputDevices ? environment.listOutputDevices() : std::vector<OutputDevice>();

    int matching = 0;
    for (const auto& d : devices)
    {
        if (! d.name.contains (deviceNameText) || d.virtualInterface) // case counts
            continue;
        ++matching;
        // Either identifier of the system's own driver will do; a device with neither is served by
        // a foreign driver, and the walk stops there.
        if (d.manufacturerId != systemManufacturerId && d.productId != genericOutputProductId)
            return Outcome::foreignDriver;
    }
    // Without a real interface the program still runs (the virtual interface or the null port
    // play for it); there is no driver installation to judge.
    if (matching == 0)
        return Outcome::noInterfaceAttached;

    const auto version = environment.readDriverVersion ? environment.readDriverVersion() : std::nullopt;
    if (! version.has_value())
        return Outcome::registryKeyMissing;
    if (*version < lowestDriverVersion)
        return Outcome::versionTooOld;
    return Outcome::passed;
}
