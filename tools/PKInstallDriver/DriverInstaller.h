#pragma once

#include "common/app/CPKDriverCheck.h"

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
        // Hears every step marker as it is reached (the system step tells the user's run).
        std::function<void (const std::string& marker)> reportStep;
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
    // The record the program's start-up check reads: one name for both sides.
    static constexpr const char* productKey = CPKDriverCheck::registryKey;
    static constexpr const char* versionValue = CPKDriverCheck::registryValue;
    static constexpr const char* initialiserName = "InitPlek";

    DriverInstaller (Library& library, Environment environment);
    int run (Mode mode);

    // The system step as a user's run has it done with the system's rights: it gives the step's
    // exit status and hands each line the step reports to `report`.
    using SystemStep = std::function<int (const std::function<void (const std::string& line)>& report)>;
    // A user's run: the steps of the user's session here (the launcher-closer, the messages, the
    // initialiser and the program), the system steps through `systemStep`; the step log holds
    // both, in the order they were reached.
    int runWithSystemStep (const SystemStep& systemStep);

    // The installer's messages, by entry, in the user's interface language or the one given
    // (1033 English, 1031 German, 1036 French, 1041 Japanese, 3082 Spanish).
    static std::string text (int entry);
    static std::string textIn (int language, int entry);
    // The key of an entry in the string tables; null for an entry the installer does not have.
    static const char* textKey (int entry);
    // True for a line that is one of the step log's markers.
    static bool isStepMarker (const std::string& line);

private:
    void marker (const char* text);
    void show (int entry, Icon icon);
    bool waitForPending (int maximumQueries);
    bool olderDriverInstalled();
    void removeOlder();
    int finish (Mode mode);

    Library& lib;
    Environment env;
    std::string driverInf, secondInf;
};
} // namespace plektra::tools
