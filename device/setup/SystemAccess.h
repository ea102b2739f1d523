#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plektra::platform
{
class KeyStore;
}

namespace plektra::setup
{
// Everything the installation library touches outside its own memory, so that tests run it on a
// temporary root with a recording command runner and no password prompt.
struct SystemAccess
{
    // Every system path is taken under this folder: "/" on a real system.
    std::filesystem::path root = "/";
    // The machine key store (the registry's HKLM).
    std::shared_ptr<platform::KeyStore> machineKeys;
    // Runs a program with its arguments (never through a shell) and gives its exit status, -1 when
    // it could not be started.
    std::function<int (const std::vector<std::string>& argv)> run;
    // The hardware IDs ("USB\VID_2E7A&PID_0300") of the devices plugged in now, one per device.
    std::function<std::vector<std::string>()> presentHardwareIds;
    // True while udev still works through its event queue.
    std::function<bool()> deviceEventsPending;
    // Ends every process, of any user, that runs the program file at that path (also when the file
    // has been replaced since the process started); the users whose processes it ended, or nullopt
    // when the processes cannot be listed.
    std::function<std::optional<std::vector<unsigned>> (const std::filesystem::path& program)> endProgram;
    // Where the installation puts the programs (the initialiser among them), under the root.
    std::filesystem::path programDir;
    // Whether system folders, the machine key store and udev are ours to change (root).
    bool privileged = false;
    // Whether udev is asked to reload and replay its rules: only for the real root, never for a
    // folder standing in for it.
    bool triggerUdev = false;
    // Where user units go when the system's are out of reach.
    std::filesystem::path userHome;

    // The real system: "/" (or $PLEKTRA_SETUP_ROOT), udev, systemctl and /proc.
    static SystemAccess real();
    // A key store over <root>/etc/plektra/MachineRegistry.xml, or the process's machine hive for "/".
    static std::shared_ptr<platform::KeyStore> machineKeysUnder (const std::filesystem::path& root);
};
} // namespace plektra::setup
