#include "tools/PKInstallDriver/DriverInstaller.h"

#include "device/setup/Harve.h"
#include "platform/KeyStore.h"

#include <fstream>

namespace plektra::tools
{
namespace
{
struct HarveLibrary : DriverInstaller::Library
{
    int isPnPInstallationPending (int* pending) override { return ZIVORID_IsPnPInstallationPending (pending); }
    int killPanel (const char* name) override { return ZIVORID_KillPanel (name); }
    int deleteAsio (const char* inf) override { return ZIVORID_DeleteAsioByHardwareIDs (inf); }
    int deletePanel (const char* inf) override { return ZIVORID_DeletePanelByHardwareIDs (inf); }
    int deleteDevNodes (const char* inf, unsigned mode) override { return ZIVORID_DeleteDevNodesByHardwareIDs (inf, mode); }
    int deleteInfFiles (const char* inf, int mode) override { return ZIVORID_DeleteInfFilesByHardwareIDs (inf, mode); }
    int deleteCopyList (const char* inf) override { return ZIVORID_DeleteCopyListByHardwareIDs (inf); }
    int copyOemInf (const char* inf) override { return ZIVORID_CopyOEMInf (inf); }
    int rescan() override { return ZIVORID_Rescan(); }
    int updateDriverByHardwareIds (const char* inf) override { return ZIVORID_UpdateDriverByHardwareIDs (inf); }
};
} // namespace

std::unique_ptr<DriverInstaller::Library> DriverInstaller::harve()
{
    return std::make_unique<HarveLibrary>();
}

std::string DriverInstaller::text (int entry)
{
    switch (entry)
    {
        case 104: return "Plektra USB Driver Installer";
        case 105: return "Installation Error.";
        case 106: return "Another device installation is in progress. After another installation is finished, please launch the Plektra again and perform the installation.";
        case 107: return "The Plektra monitor cannot be found. Please confirm that the Plektra monitor is connected to the USB connector of your computer and click [Try Again]. If the Plektra monitor cannot be found again, please abort the installation by clicking [Cancel], launch the Plektra again and perform the installation.";
        case 108: return "The Plektra USB Driver has been installed successfully.";
        case 109: return "The Plektra USB Driver installation failed. Reconnect the Plektra Monitor to your computer and relaunch the Plektra Software.";
        case 110:
        case 111: return "The driver installation changes system settings, so your password may be asked for.";
        case 112: return "A dialog box asking you to confirm the driver installation may appear several times, but you should click [Continue Anyway].";
        default: return {};
    }
}

DriverInstaller::DriverInstaller (Library& library, Environment environment) : lib (library), env (std::move (environment))
{
    driverInf = (env.ownFolder / "Plekdrv.inf").string();
    secondInf = (env.ownFolder / "PlekWDM.inf").string();
}

void DriverInstaller::marker (const char* text)
{
    if (env.installLog.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories (env.installLog.parent_path(), ec);
    std::ofstream (env.installLog, std::ios::app) << text << '\n';
}

bool DriverInstaller::waitForPending (int maximumQueries)
{
    int pending = 0;
    for (int queries = 0; queries < maximumQueries;)
    {
        pending = 0;
        lib.isPnPInstallationPending (&pending);
        ++queries;
        env.sleep (1000);
        if (pending == 0)
            break;
    }
    return pending != 0;
}

bool DriverInstaller::olderDriverInstalled()
{
    auto& keys = *env.machineKeys;
    if (! keys.keyExists (productKey))
        return false; // no generic audio driver serves the interface on Linux
    const auto version = keys.getDword (productKey, versionValue);
    return version.has_value() && *version != currentDriverVersion;
}

void DriverInstaller::removeOlder()
{
    lib.killPanel (initialiserName);
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C162");
    lib.deleteAsio (driverInf.c_str());
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C163");
    lib.deletePanel (driverInf.c_str());
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C164");
    lib.deleteDevNodes (secondInf.c_str(), 0);
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C165");
    lib.deleteDevNodes (driverInf.c_str(), 0);
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C166");
    lib.deleteInfFiles (secondInf.c_str(), 1);
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C167");
    lib.deleteInfFiles (driverInf.c_str(), 1);
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C168");
    lib.deleteCopyList (secondInf.c_str());
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C169");
    lib.deleteCopyList (driverInf.c_str());
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C110");
    // Only the version goes: the ASIO settings in the same key are the user's.
    env.machineKeys->deleteValue (productKey, versionValue);
}

int DriverInstaller::run (Mode mode)
{
    const bool interactive = mode == Mode::interactive;
    auto show = [&] (int entry, Icon icon) {
        if (interactive && env.show)
            env.show (entry, icon);
    };
    if (interactive)
        env.start ("PKQuitExec");
    marker ("E2BA713C-7DB9-4506-9A01-D5DE8EF30A10");
    const bool pending = waitForPending (182);
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C161");
    if (pending)
    {
        show (106, Icon::error);
        return pendingAtStart;
    }
    if (mode == Mode::remove)
    {
        removeOlder();
        return succeeded;
    }

    if (olderDriverInstalled())
    {
        removeOlder();
        show (110, Icon::information);
        lib.copyOemInf (driverInf.c_str());
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C111");
        lib.copyOemInf (secondInf.c_str());
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C112");
        lib.rescan();
        env.sleep (5000);
        waitForPending (602);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C113");
        lib.killPanel (initialiserName);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C114");
        lib.deleteDevNodes (secondInf.c_str(), 1);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C115");
        const int updated = lib.updateDriverByHardwareIds (driverInf.c_str());
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C116");
        if (updated == 0)
        {
            show (109, Icon::error);
            return updateFailed;
        }
    }
    else
    {
        lib.killPanel (initialiserName);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C117");
        show (110, Icon::information);
        lib.copyOemInf (driverInf.c_str());
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C118");
        lib.deleteInfFiles (secondInf.c_str(), 1);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C119");
        lib.copyOemInf (secondInf.c_str());
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C120");
        lib.rescan();
        int stillPending = 0;
        lib.isPnPInstallationPending (&stillPending);
        if (stillPending != 0)
        {
            show (106, Icon::error);
            return pendingAfterRescan;
        }
        lib.killPanel (initialiserName);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C121");
        lib.deleteDevNodes (secondInf.c_str(), 1);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C122");
        const int updated = lib.updateDriverByHardwareIds (driverInf.c_str());
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C123");
        if (updated == 0)
        {
            show (109, Icon::error);
            return updateFailed;
        }
    }
    return finish (mode);
}

int DriverInstaller::finish (Mode mode)
{
    const bool interactive = mode == Mode::interactive;
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C124");
    waitForPending (182);
    if (interactive)
        env.start ("InitPlek");
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C125");
    env.machineKeys->setDword (productKey, versionValue, currentDriverVersion);
    if (interactive && env.show)
        env.show (108, Icon::information);
    if (interactive)
        env.start ("Plektra");
    marker ("E588CB43-F387-4fa9-9887-810CE4402E2A");
    return succeeded;
}
} // namespace plektra::tools
