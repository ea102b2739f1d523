#pragma once

#include "device/setup/InfFile.h"
#include "device/setup/InstallLog.h"
#include "device/setup/SetupApi.h"
#include "device/setup/SystemAccess.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plektra::setup
{
// The engine behind the installation library's exports. On Linux the platform's notions map so:
// the INF folder is the driver store var/lib/plektra/driver-store/ under the root, device nodes are
// the records SYSTEM\CurrentControlSet\Enum\<instance ID> of the machine key store (present when
// udev has the device, or always for root-enumerated ones), the system folders are the INF's
// DestinationDirs, and installing a driver copies its files, writes its AddReg values, enables its
// user units and lets udev apply its rule.
class InstallManager : public LogManager
{
public:
    explicit InstallManager (SystemAccess access);
    ~InstallManager() override = default;

    SystemAccess& system() { return access; }

    // Folders under the root.
    std::filesystem::path storeDir() const;       // the INF folder
    std::filesystem::path systemDir() const;      // where co-installers lie
    std::filesystem::path logDir() const;         // var/log/plektra
    // The folder a DestinationDirs entry names, or nullopt when it names none of ours.
    std::optional<std::filesystem::path> destinationDir (const std::string& entry) const;

    // Device nodes.
    bool readInfHardwareIds (const std::string& infPath, std::vector<std::string>& ids);
    struct Node
    {
        std::string instanceId;
        std::vector<std::string> hardwareIds;
        bool present = false;
    };
    std::vector<Node> allNodes();
    bool findDevNodes (const std::string& hardwareId, unsigned scanMode, std::vector<Node>& matches);
    int enumerateDevNodes (const std::string& hardwareId, unsigned scanMode);
    bool deleteDevNodes (const std::string& hardwareId, unsigned scanMode);
    bool findDevice (const std::string& hardwareId);
    bool removeNode (const std::string& instanceId);

    // Root device nodes. Codes as the platform's.
    virtual std::uint32_t createNonPnPDevNode (const char* classGuid, const std::string& name, const std::string& description,
                                               bool generateId, const std::string& hardwareId, bool& rebootRequired,
                                               std::string& instanceId);
    int createNonPnPDevNodeFromInfFile (const std::string& infPath, const std::string& hardwareId);

    // Clean-up.
    std::uint32_t deleteInfCache();
    bool infContainsHardwareId (const std::string& infPath, const std::string& hardwareId);
    bool deleteInfFiles (const std::string& hardwareId, int scanMode);
    int deleteAsio (const std::string& infPath);
    int deletePanel (const std::string& infPath);
    int deleteCopyList (const std::string& infPath);
    bool deleteSystemFile (const std::string& fileName, const std::filesystem::path& folder);

    // Installation services.
    bool copyOemInf (const std::string& infPath);
    bool updateDriver (const std::string& hardwareId, const std::string& infPath, bool quiet = false);
    bool rescan();
    std::uint32_t isInstallationPending (bool& pending);
    std::uint32_t registerClassSubinstaller (const std::string& classGuid, const std::string& pathAndName, const std::string& entryPoint);
    std::uint32_t deregisterClassSubinstaller (const std::string& classGuid, const std::string& name, const std::string& entryPoint);
    // Ends the installed program of that file name wherever it runs, in every user's session; once
    // a driver has been installed again, the start entry of that name brings it back in each.
    bool killPanel (const std::string& programName);

    static bool isPlainFileName (const std::string& name);
    static bool guidFromString (const char* text);

    static constexpr const char* enumKey = "SYSTEM\\CurrentControlSet\\Enum";
    static constexpr const char* coinstallersKey = "System\\CurrentControlSet\\Control\\CoDeviceInstallers";
    static constexpr const char* runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

private:
    struct Candidate
    {
        std::filesystem::path inf;
        std::string description, manufacturer, provider;
        std::uint32_t rank = 0;
    };
    friend struct CandidateSet;

    std::optional<InfFile> openInf (const std::string& path, bool logFailure);
    // Follows Manufacturer, the first model and its install section to the sections its first
    // `key` line lists; false when a step is missing or a line does not fit 260 characters.
    bool walkInstallSection (const InfFile& inf, const std::string& key, std::vector<std::string>& sections);
    std::vector<std::filesystem::path> stagedPackagesFor (const std::string& hardwareId);
    // Calls the class's registered co-installers with `request` over the candidates, which they may
    // rank (DIF_SELECTBESTCOMPATDRV); the candidates come back as they left them.
    std::vector<Candidate> rankCandidates (const std::string& classGuid, std::vector<Candidate> candidates,
                                           std::uint32_t request = 0x17);
    void callCoinstallers (const std::string& classGuid, std::uint32_t request);
    void forEachCoinstaller (const std::string& classGuid, const std::function<void (PKCoinstallerEntry entry)>& call);
    void prepareCoinstallers();
    bool installPackage (const std::filesystem::path& staged, const std::string& hardwareId);
    bool applyAddReg (const InfFile& inf, const std::string& section, std::vector<std::string>& units);
    bool copyFilesSection (const InfFile& inf, const std::string& section, const std::filesystem::path& sourceDir,
                           std::vector<std::string>& units);
    void setUnits (const std::vector<std::string>& units, bool enable);
    std::string freeInstanceId (const std::string& base);
    void restartEndedPrograms();

    SystemAccess access;
    // Programs killPanel ended, by file name, with the users they ran for.
    std::vector<std::pair<std::string, std::vector<unsigned>>> endedPrograms;
};
} // namespace plektra::setup
