// PKInstallDriver: puts the interface's driver in place and records its version.
//   PKInstallDriver            the whole sequence, then the initialiser and Plektra are started
//   PKInstallDriver --system   the system steps alone (package scripts: no messages, nothing started)
//   PKInstallDriver --system --report-steps
//                              the same, each step marker on standard output as it is reached (the
//                              user's run reads them into its step log)
//   PKInstallDriver --remove   removal of the installed driver (package removal)
// Exit status 0 on success; 2 when installations stayed pending, 3 when one was pending right after
// the rescan, 4 when the driver could not be installed.
#include "platform/Folders.h"
#include "platform/KeyStore.h"
#include "platform/Processes.h"
#include "tools/PKInstallDriver/DriverInstaller.h"
#include "tools/plektra/MessageFrame.h"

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
    bool reportSteps = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--system") == 0)
            mode = DriverInstaller::Mode::system;
        else if (std::strcmp (argv[i], "--remove") == 0)
            mode = DriverInstaller::Mode::remove;
        else if (std::strcmp (argv[i], "--report-steps") == 0)
            reportSteps = true;
        else
        {
            std::fprintf (stderr, "usage: PKInstallDriver [--system [--report-steps] | --remove]\n");
            return 64;
        }
    }
    if (reportSteps && mode != DriverInstaller::Mode::system)
    {
        std::fprintf (stderr, "usage: PKInstallDriver [--system [--report-steps] | --remove]\n");
        return 64;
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
        // Both folder levels are made at the start, whether or not a step is logged.
        const auto appData = plektra::platform::folders::get (plektra::platform::folders::Kind::userApplicationData, true);
        if (appData != juce::File())
        {
            const auto folder = fs::path (appData.getFullPathName().toStdString()) / "ALDOR" / "Plektra";
            std::error_code ec;
            fs::create_directories (folder, ec);
            env.installLog = folder / "Install.log";
        }
    }
    if (reportSteps)
        env.reportStep = [] (const std::string& marker) {
            std::printf ("%s\n", marker.c_str());
            std::fflush (stdout);
        };
    env.sleep = [] (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); };
    // The program is started with no terminal: the message is a box on the user's display, and
    // goes to standard error as well for a run from a terminal or without a display.
    env.show = [] (int entry, DriverInstaller::Icon icon) {
        const auto caption = DriverInstaller::text (104);
        const auto text = DriverInstaller::text (entry);
        std::fprintf (stderr, "%s: %s%s\n", caption.c_str(), icon == DriverInstaller::Icon::error ? "error: " : "", text.c_str());
        if (const char* display = std::getenv ("DISPLAY"); display != nullptr && *display != '\0')
            plektra::tools::applauncher::tell (caption, text,
                                               icon == DriverInstaller::Icon::error ? plektra::tools::applauncher::Icon::error
                                                                                    : plektra::tools::applauncher::Icon::information);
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
    auto library = DriverInstaller::harve();
    DriverInstaller installer (*library, env);
    if (mode == DriverInstaller::Mode::interactive && ::geteuid() != 0)
    {
        const auto self = (env.ownFolder / "PKInstallDriver").string();
        return installer.runWithSystemStep ([&] (const std::function<void (const std::string&)>& report) {
            juce::ChildProcess elevated;
            if (! elevated.start (juce::StringArray { "pkexec", juce::String (self), "--system", "--report-steps" },
                                  juce::ChildProcess::wantStdOut))
                return 127; // as pkexec answers when it cannot run the step
            std::string line;
            char c = 0;
            while (elevated.readProcessOutput (&c, 1) == 1)
            {
                if (c != '\n')
                {
                    if (line.size() < 256)
                        line += c;
                    continue;
                }
                report (line);
                line.clear();
            }
            if (! line.empty())
                report (line);
            elevated.waitForProcessToFinish (-1);
            return static_cast<int> (elevated.getExitCode());
        });
    }
    const int status = installer.run (mode);
    // The package's own record of the version it installed, which the application installer reads
    // before it offers the package again; it goes with the package.
    if (mode == DriverInstaller::Mode::system && status == DriverInstaller::succeeded)
        env.machineKeys->setDword (DriverInstaller::productKey, "Version", packageVersion());
    else if (mode == DriverInstaller::Mode::remove)
        env.machineKeys->deleteValue (DriverInstaller::productKey, "Version");
    return status;
}
