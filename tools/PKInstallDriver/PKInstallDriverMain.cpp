// PKInstallDriver: puts the interface's driver in place and records its version.
//   PKInstallDriver            the whole sequence, then the initialiser and Plektra are started
//   PKInstallDriver --system   the system steps alone (package scripts: no messages, nothing started)
//   PKInstallDriver --remove   removal of the installed driver (package removal)
// Exit status 0 on success; 2 when installations stayed pending, 3 when one was pending right after
// the rescan, 4 when the driver could not be installed.
#include "platform/Folders.h"
#include "platform/KeyStore.h"
#include "platform/Processes.h"
#include "tools/PKInstallDriver/DriverInstaller.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

using plektra::tools::DriverInstaller;
namespace fs = std::filesystem;

namespace
{
fs::path ownFolder()
{
    std::error_code ec;
    const auto exe = fs::read_symlink ("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}
} // namespace

// The package's version packed as the installers' records keep it: (a*256+b)<<16 | (c*256+d).
static std::uint32_t packageVersion()
{
    unsigned parts[4] {};
    std::sscanf (PLEKTRA_PACKAGE_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    return (((parts[0] * 256 + parts[1]) & 0xFFFFu) << 16) | ((parts[2] * 256 + parts[3]) & 0xFFFFu);
}

int main (int argc, char** argv)
{
    auto mode = DriverInstaller::Mode::interactive;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--system") == 0)
            mode = DriverInstaller::Mode::system;
        else if (std::strcmp (argv[i], "--remove") == 0)
            mode = DriverInstaller::Mode::remove;
        else
        {
            std::fprintf (stderr, "usage: PKInstallDriver [--system | --remove]\n");
            return 64;
        }
    }

    DriverInstaller::Environment env;
    env.ownFolder = ownFolder();
    // The machine key store the library writes: under the installation root when one is given.
    using plektra::platform::KeyStore;
    if (const char* root = std::getenv ("PLEKTRA_SETUP_ROOT"); root != nullptr && root[0] == '/' && std::strcmp (root, "/") != 0)
        env.machineKeys = std::make_shared<KeyStore> (juce::File (juce::String (root)).getChildFile ("etc/plektra/MachineRegistry.xml"), 0644);
    else
        env.machineKeys = std::shared_ptr<KeyStore> (&KeyStore::forHive (KeyStore::Hive::localMachine), [] (KeyStore*) {});
    if (mode == DriverInstaller::Mode::interactive)
    {
        const auto appData = plektra::platform::folders::get (plektra::platform::folders::Kind::userApplicationData, true);
        if (appData != juce::File())
            env.installLog = fs::path (appData.getFullPathName().toStdString()) / "ALDOR" / "Plektra" / "Install.log";
    }
    env.sleep = [] (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); };
    env.show = [] (int entry, DriverInstaller::Icon icon) {
        std::fprintf (stderr, "%s: %s%s\n", DriverInstaller::text (104).c_str(), icon == DriverInstaller::Icon::error ? "error: " : "",
                      DriverInstaller::text (entry).c_str());
    };
    const auto folder = env.ownFolder;
    env.start = [folder] (const std::string& program) {
        namespace processes = plektra::platform::processes;
        if (program == "InitPlek")
        {
            // The initialiser belongs to the user's session; without a user manager it runs on its own.
            const auto r = processes::start ("systemctl", { "--user", "start", "initplek.service" }, processes::Wait::yes);
            if (r.exitCode == 0)
                return;
        }
        const auto path = folder / program;
        if (::access (path.c_str(), X_OK) == 0)
            processes::start (path.string(), {}, processes::Wait::no, juce::File (folder.string()));
    };

    // A user's run asks for the system's rights once, through pkexec (the polkit action shipped with
    // the program names it): the system steps run in that second instance, the user's own steps here.
    if (mode == DriverInstaller::Mode::interactive && ::geteuid() != 0)
    {
        namespace processes = plektra::platform::processes;
        env.start ("PKQuitExec");
        env.show (110, DriverInstaller::Icon::information);
        const auto self = (env.ownFolder / "PKInstallDriver").string();
        const auto elevated = processes::start ("pkexec", { self, "--system" }, processes::Wait::yes);
        const int status = elevated.exitCode.value_or (127);
        if (status != 0)
        {
            const bool pending = status == DriverInstaller::pendingAtStart || status == DriverInstaller::pendingAfterRescan;
            env.show (pending ? 106 : 109, DriverInstaller::Icon::error);
            return pending ? status : static_cast<int> (DriverInstaller::updateFailed);
        }
        env.start ("InitPlek");
        env.show (108, DriverInstaller::Icon::information);
        env.start ("Plektra");
        return DriverInstaller::succeeded;
    }

    auto library = DriverInstaller::harve();
    DriverInstaller installer (*library, env);
    const int status = installer.run (mode);
    // The package's own record of the version it installed, which the application installer reads
    // before it offers the package again; it goes with the package.
    if (mode == DriverInstaller::Mode::system && status == DriverInstaller::succeeded)
        env.machineKeys->setDword (DriverInstaller::productKey, "Version", packageVersion());
    else if (mode == DriverInstaller::Mode::remove)
        env.machineKeys->deleteValue (DriverInstaller::productKey, "Version");
    return status;
}
