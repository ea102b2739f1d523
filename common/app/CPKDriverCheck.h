#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The start-up check that the interface's driver is in place: at least one output device of the
// interface is listed, each of them is served by the system's own audio driver, and the driver
// version the installers recorded is recent enough. Otherwise the program offers the driver
// installer and ends.
class CPKDriverCheck
{
public:
    struct OutputDevice
    {
        juce::String name;
        int manufacturerId = 0;
        int productId = 0;
    };

    // Where the check's facts come from. listOutputDevices answers nullopt while no device stack is
    // there to ask; the check is then skipped (nothing could ever pass it).
    struct Environment
    {
        std::function<std::optional<std::vector<OutputDevice>>()> listOutputDevices;
        // nullopt when the key is missing; 0 when the key exists without the value.
        std::function<std::optional<std::uint32_t>()> readDriverVersion;
    };

    enum class Outcome
    {
        passed,
        skippedWithoutDeviceStack,
        noMatchingDevice,
        foreignDriver,
        registryKeyMissing,
        versionTooOld
    };

    static constexpr const char* deviceNameText = "Plektra";
    static constexpr int systemManufacturerId = 1;
    static constexpr int genericOutputProductId = 100;
    static constexpr std::uint32_t lowestDriverVersion = 0x03010100;
    static constexpr const char* registryKey = "SOFTWARE\\MARLOW\\Plektra";
    static constexpr const char* registryValue = "DriverVersion";
    static constexpr const char* installer64 = "PKInstallDriver64";
    static constexpr const char* installer32 = "PKInstallDriver";

    static Outcome evaluate (const Environment& environment);
    static bool allowsStart (Outcome outcome) noexcept
    {
        return outcome == Outcome::passed || outcome == Outcome::skippedWithoutDeviceStack;
    }

    // The environment of this machine: output devices from the lister the device stack installs,
    // the version from the machine-wide key store.
    static Environment systemEnvironment();

    // The device stack installs its lister here once it exists; empty until then.
    using DeviceLister = std::function<std::vector<OutputDevice>()>;
    static void setOutputDeviceLister (DeviceLister lister);

    // The exit status of a start the check ended.
    static constexpr int exitStatusOnFailure = 3;
};
