#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plektra::platform
{
class KeyStore;
}

namespace plektra::tools
{
// The driver installer's sequence: remove an older driver, stage the two packages, install the
// driver, record its version, then start the initialiser and the program. The library, the clock,
// the messages and the programs it starts are handed in, so the sequence runs the same in tests.
class DriverInstaller
{
public:
    // The device-installation library's calls the sequence makes.
    struct Library
    {
        virtual ~Library() = default;
        virtual int isPnPInstallationPending (int* pending) = 0;
        virtual int killPanel (const char* name) = 0;
        virtual int deleteAsio (const char* inf) = 0;
        virtual int deletePanel (const char* inf) = 0;
        virtual int deleteDevNodes (const char* inf, unsigned scanMode) = 0;
        virtual int deleteInfFiles (const char* inf, int scanMode) = 0;
        virtual int deleteCopyList (const char* inf) = 0;
        virtual int copyOemInf (const char* inf) = 0;
        virtual int rescan() = 0;
        virtual int updateDriverByHardwareIds (const char* inf) = 0;
    };

    // The library itself (libHarve.so).
    static std::unique_ptr<Library> harve();

    enum class Icon
    {
        information,
        error
    };

    struct Environment
    {
        std::filesystem::path ownFolder;             // Plekdrv.inf, PlekWDM.inf, PKQuitExec and Plektra lie here
        std::shared_ptr<platform::KeyStore> machineKeys;
        std::filesystem::path installLog;            // empty: no step log
        std::function<void (int milliseconds)> sleep;
        std::function<void (int entry, Icon icon)> show;
        // Starts a program (not waited for): "PKQuitExec", "InitPlek" or "Plektra".
        std::function<void (const std::string& program)> start;
    };

    enum class Mode
    {
        interactive, // the whole sequence with its messages and programs
        system,      // package scripts: the system steps alone, no messages, no programs started
        remove       // package removal: the removal steps R1 to R10 only
    };

    // Exit statuses: 0 only after the success message (or a finished removal).
    enum Status
    {
        succeeded = 0,
        pendingAtStart = 2,   // S6
        pendingAfterRescan = 3, // F6
        updateFailed = 4      // R18, F10
    };

    static constexpr std::uint32_t currentDriverVersion = 0x03010100;
    static constexpr const char* productKey = "SOFTWARE\\MARLOW\\Plektra";
    static constexpr const char* versionValue = "DriverVersion";
    static constexpr const char* initialiserName = "InitPlek";

    DriverInstaller (Library& library, Environment environment);
    int run (Mode mode);

    // The English texts of the installer's messages, by entry.
    static std::string text (int entry);

private:
    void marker (const char* text);
    bool waitForPending (int maximumQueries);
    bool olderDriverInstalled();
    void removeOlder();
    int finish (Mode mode);

    Library& lib;
    Environment env;
    std::string driverInf, secondInf;
};
} // namespace plektra::tools
