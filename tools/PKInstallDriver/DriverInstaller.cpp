/*
 * Carries out the driver installation as a fixed order of library calls, writing markers to a step
 * log as it goes. A run first waits for pending installations to end, then either only removes, or
 * picks one of two install branches by the recorded driver version. That version is written once
 * the driver update has succeeded, and the next run chooses its branch from it. The sequence can
 * run whole in one process, or be split: the session's programs and messages here, the system part
 * behind a callback whose marker lines join the same log.
 */
#include "tools/PKInstallDriver/DriverInstaller.h"

#include "device/setup/Harve.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/KeyStore.h"

#include <cctype>

#include <fstream>

namespace plektra::tools
{
namespace
{
// The markers of the steps only a run in the user's session takes.
constexpr const char* afterLauncherCloser = "E2BA713C-7DB9-4506-9A01-D5DE8EF30A10";
constexpr const char* afterInitialiser = "0B9589C1-C8E8-4870-B0C8-E73DF194C125";
constexpr const char* afterProgram = "E588CB43-F387-4fa9-9887-810CE4402E2A";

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

// Entries 110 and 111 share one text. An unknown number gives null, which textIn turns into an
// empty string.
const char* DriverInstaller::textKey (int entry)
{
    switch (entry)
    {
        case 104: return "Common_DriverInstaller_Caption";
        case 105: return "Common_DriverInstaller_InstallationError";
        case 106: return "Common_DriverInstaller_InstallationInProgress";
        case 107: return "Common_DriverInstaller_MonitorNotFound";
        case 108: return "Common_DriverInstaller_InstalledSuccessfully";
        case 109: return "Common_DriverInstaller_InstallationFailed";
        // No dialog of the platform's asks for each driver here; the one question is the password.
        case 110:
        case 111: return "Common_DriverInstaller_SystemSettingsChange";
        case 112: return "Common_DriverInstaller_ConfirmInstallation";
        default: return nullptr;
    }
}

std::string DriverInstaller::textIn (int language, int entry)
{
    const auto* key = textKey (entry);
    if (key == nullptr)
        return {};
    const CMBXResource table (CMBXResource::embeddedFinder (language), true);
    return table.getString (key).toStdString();
}

// Uses the string tables already loaded in the process when there are some. Otherwise, and for an
// entry without a key, it falls through to textIn, which builds a table for the user's language on
// the spot.
std::string DriverInstaller::text (int entry)
{
    if (auto* resources = CMBXResource::instance())
        if (const auto* key = textKey (entry))
            return resources->getString (key).toStdString();
    return textIn (CMBXResource::userInterfaceLanguage(), entry);
}

// Accepts 36 characters with dashes at 8, 13, 18 and 23 and hex digits of either case elsewhere.
// Lower case has to pass because afterProgram contains "4fa9".
bool DriverInstaller::isStepMarker (const std::string& line)
{
    if (line.size() != 36)
        return false;
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters: isxdigit is undefined for a negative char, and the line may hold any
        // byte.
        if (dash ? line[i] != '-' : ! std::isxdigit (static_cast<unsigned char> (line[i])))
            return false;
    }
    return true;
}

// The body reads env because the parameter has already been moved from. The paths are kept as
// members so that the c_str pointers given to the library stay valid throughout a run.
DriverInstaller::DriverInstaller (Library& library, Environment environment) : lib (library), env (std::move (environment))
{
    driverInf = (env.ownFolder / "Plekdrv.inf").string();
    secondInf = (env.ownFolder / "PlekWDM.inf").string();
}

// Reporting and logging are independent, so a run without a log file can still pass its markers
// on.
void DriverInstaller::marker (const char* text)
{
    if (env.reportStep)
        env.reportStep (text);
    if (env.installLog.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories (env.installLog.parent_path(), ec);
    // Opened and closed for each marker, so the lines reached so far are in the file even if the
    // run dies. Append mode keeps earlier runs' lines. A log that cannot be written never stops
    // the installation.
    std::ofstream (env.installLog, std::ios::app) << text << '\n';
}

// Polls about once a second and returns true only if the last query still found something pending.
// The sleep comes before the test, so even an idle system costs one second. A limit of 182 is
// roughly three minutes, 602 roughly ten.
bool DriverInstaller::waitForPending (int maximumQueries)
{
    int pending = 0;
    for (int queries = 0; queries < maximumQueries;)
    {
        // Cleared before each query, so an earlier answer cannot carry over if the call leaves it
        // unwritten.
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
    // Any recorded version that differs counts, a higher one too: 0x03010000 gives true,
    // 0x03010100 false. A key without the value gives false.
    return version.has_value() && *version != currentDriverVersion;
}

// Serves both package removal and the upgrade branch. The library's results are ignored, so a part
// that is already gone does not keep the rest from being removed. The version is deleted last: if
// the run is cut short, the next one still sees the older driver and starts the removal again.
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

void DriverInstaller::show (int entry, Icon icon)
{
    if (env.show)
        env.show (entry, icon);
}

int DriverInstaller::run (Mode mode)
{
    const bool interactive = mode == Mode::interactive;
    // The system steps alone show nothing and start nothing; the markers of the steps they leave
    // out are the user's run's.
    auto show = [&] (int entry, Icon icon) {
        // Here this-> is needed, since plain show would name the lambda being defined.
        if (interactive)
            this->show (entry, icon);
    };
    if (interactive)
    {
        env.start ("PKQuitExec");
        marker (afterLauncherCloser);
    }
    const bool pending = waitForPending (182);
    marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C161");
    if (pending)
    {
        show (106, Icon::error);
        return pendingAtStart;
    }
    // Tested before the version check, so removal runs whatever version is recorded, or none.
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
        // The result is dropped on purpose of the flow: unlike the wait at the start,
        // installations still pending here do not end the run.
        waitForPending (602);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C113");
        lib.killPanel (initialiserName);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C114");
        lib.deleteDevNodes (secondInf.c_str(), 1);
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C115");
        const int updated = lib.updateDriverByHardwareIds (driverInf.c_str());
        marker ("0B9589C1-C8E8-4870-B0C8-E73DF194C116");
        // Zero means failure. finish is then not reached and no version is recorded; as
        // removeOlder has already deleted the old one, the next run takes the else branch.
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
        // A single query without waiting, unlike the other branch: anything pending right after
        // the rescan ends the run with its own status.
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
    {
        env.start ("InitPlek");
        marker (afterInitialiser);
    }
    // Written before Plektra starts, because the program's start-up check reads this record.
    env.machineKeys->setDword (productKey, versionValue, currentDriverVersion);
    if (interactive)
    {
        show (108, Icon::information);
        env.start ("Plektra");
        marker (afterProgram);
    }
    return succeeded;
}

// Mirrors the interactive parts of run and finish around the system step. It does not write the
// version itself; the step's own run records it in finish.
int DriverInstaller::runWithSystemStep (const SystemStep& systemStep)
{
    env.start ("PKQuitExec");
    marker (afterLauncherCloser);
    show (110, Icon::information);
    // Only the step log's markers pass: nothing else the step prints reaches the log.
    const int status = systemStep ([this] (const std::string& line) {
        if (isStepMarker (line))
            marker (line.c_str());
    });
    if (status != succeeded)
    {
        // A refused or failed authorisation, or a system step that failed: the driver is not there.
        const bool pending = status == pendingAtStart || status == pendingAfterRescan;
        show (pending ? 106 : 109, Icon::error);
        return pending ? status : static_cast<int> (updateFailed);
    }
    env.start ("InitPlek");
    marker (afterInitialiser);
    show (108, Icon::information);
    env.start ("Plektra");
    marker (afterProgram);
    return succeeded;
}
} // namespace plektra::tools
