#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The start-up check that the interface's driver is in place. The device stack lists the
// interfaces its driver serves; a real interface on the USB bus needs the driver version the
// installers recorded to be recent enough, otherwise the program offers the driver installer and
// ends. The virtual interface, or none at all, lets the program start: it then plays through the
// computer's sound system or silently.
class CPKDriverCheck
{
public:
    struct OutputDevice
    {
        juce::String name;
        int manufacturerId = 0;
        int productId = 0;
        // The virtual interface the device daemon serves in place of hardware: it has no driver
        // installation of its own to check.
        bool virtualInterface = false;
    };

    // Where the check's facts come from.
    struct Environment
    {
        std::function<std::vector<OutputDevice>()> listOutputDevices;
        // nullopt when the key is missing; 0 when the key exists without the value.
        std::function<std::optional<std::uint32_t>()> readDriverVersion;
    };

    enum class Outcome
    {
        passed,
        noInterfaceAttached,   // none, or only the virtual one: the program starts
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
        return outcome == Outcome::passed || outcome == Outcome::noInterfaceAttached;
    }

    // The environment of this machine: the interfaces from the device stack's channel to the
    // driver, the version from the machine-wide key store.
    static Environment systemEnvironment();

    // The output device an interface link of the device stack stands for. Links read
    // "\\?\plektra#<location>#<instance>#<class>"; the simulated bus names its ports "simbus-...".
    static OutputDevice deviceForInterfaceLink (const std::string& link);

    // The exit status of a start the check ended: the user was told and offered the installer,
    // which is no failure of the program itself.
    static constexpr int exitStatusOnFailure = 0;
};
