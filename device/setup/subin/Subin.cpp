// The class co-installer: the device installation calls it for every request of the interface's
// device class; it steers the choice of driver towards the packages that carry our marker, and
// otherwise only logs. Its log lies in var/log/plektra/ (the folder of the library itself is the
// system's and read-only), is opened when the library is loaded and moved aside there when it grew
// past 128000 bytes.
#include "device/setup/SetupApi.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
constexpr unsigned levelError = 1, levelWarning = 2, levelInfo = 4;

class Logger
{
public:
    bool enableLogging (const std::string& p, long long maximum, bool backupAfterWrite)
    {
        if (stream != nullptr)
            disableLogging();
        path = p;
        maximumSize = maximum;
        backupAfter = backupAfterWrite;
        if (! backupIfRequired())
            return false;
        stream = std::fopen (path.c_str(), "a+e");
        return stream != nullptr;
    }

    bool backupIfRequired()
    {
        struct stat st {};
        if (::stat (path.c_str(), &st) != 0)
            return stream == nullptr;
        if (st.st_size > 0 && st.st_size > maximumSize)
        {
            const bool wasOpen = stream != nullptr;
            if (wasOpen)
            {
                std::fclose (stream);
                stream = nullptr;
            }
            auto backup = path;
            const auto dot = backup.rfind ('.');
            const auto slash = backup.rfind ('/');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                backup.resize (dot);
            backup += ".bak";
            if (::unlink (backup.c_str()) != 0 && errno != ENOENT)
                return false;
            if (std::rename (path.c_str(), backup.c_str()) != 0)
                return false;
            if (wasOpen && (stream = std::fopen (path.c_str(), "a+e")) == nullptr)
                return false;
        }
        return true;
    }

    bool disableLogging()
    {
        if (stream == nullptr)
            return true;
        const bool ok = std::fclose (stream) == 0;
        stream = nullptr;
        path.clear();
        maximumSize = 0;
        backupAfter = false;
        return ok;
    }

    // UTF-8, like the installation library's log: "doesn´t" keeps its accent as two UTF-8 bytes
    // rather than the Windows code page's single byte.
    bool writeEntry (const std::string& line)
    {
        if (stream == nullptr)
            return false;
        const bool ok = std::fwrite (line.data(), 1, line.size(), stream) == line.size() && std::fflush (stream) == 0;
        if (backupAfter)
            backupIfRequired();
        return ok;
    }

    void log (unsigned level, const char* format, ...) __attribute__ ((format (printf, 3, 4)))
    {
        if ((level & mask) == 0 || ! fileSwitch)
            return;
        char message[2048];
        va_list args;
        va_start (args, format);
        std::vsnprintf (message, sizeof message, format, args);
        va_end (args);
        timeval tv {};
        ::gettimeofday (&tv, nullptr);
        std::tm local {};
        ::localtime_r (&tv.tv_sec, &local);
        char stamp[32];
        std::snprintf (stamp, sizeof stamp, "%02i:%02i:%02i:%03u  ", local.tm_hour, local.tm_min, local.tm_sec,
                       static_cast<unsigned> (tv.tv_usec / 1000));
        const char* name = level == levelError ? "ERROR" : level == levelWarning ? "WARNING" : level == levelInfo ? "INFO" : "UNKNOWN TYPE";
        writeEntry (std::string (stamp) + name + ": " + message);
    }

    bool fileSwitch = false;

private:
    std::string path;
    long long maximumSize = 0;
    bool backupAfter = false;
    std::FILE* stream = nullptr;
    unsigned mask = levelError | levelWarning | levelInfo;
};

Logger logger;

std::string marker()
{
    return std::string (plektra::setup::markerDelimiter) + plektra::setup::markerName + plektra::setup::markerDelimiter;
}

// The folder the log goes to: var/log/plektra under the installation's root.
std::string logFolder()
{
    std::string root = "/";
    if (const char* r = std::getenv ("PLEKTRA_SETUP_ROOT"); r != nullptr && r[0] == '/')
        root = r;
    if (root.back() != '/')
        root += '/';
    return root + "var/log/plektra/";
}

void onProcessAttach()
{
    logger.log (levelInfo, "[DllMain: DLL_PROCESS_ATTACH\n");
    Dl_info info {};
    if (::dladdr (reinterpret_cast<void*> (&onProcessAttach), &info) == 0 || info.dli_fname == nullptr)
    {
        logger.log (levelError, "OnProcessAttach: GetModuleName failed with error = 0x%08X.\n", 2u);
        return;
    }
    std::string name = info.dli_fname;
    if (const auto slash = name.rfind ('/'); slash != std::string::npos)
        name = name.substr (slash + 1);
    if (const auto dot = name.find ('.'); dot != std::string::npos)
        name.resize (dot);
    logger.fileSwitch = logger.enableLogging (logFolder() + name + ".log", 128000, false);
    if (! logger.fileSwitch)
        logger.log (levelWarning, "OnProcessAttach: EnableLogFile failed.\n");
    logger.log (levelInfo, "]DllMain: DLL_PROCESS_ATTACH\n");
}

void onProcessDetach()
{
    logger.log (levelInfo, "DllMain: DLL_PROCESS_DETACH\n");
    if (logger.fileSwitch)
    {
        logger.fileSwitch = false;
        logger.disableLogging();
    }
}

// Load and unload of the library: declared after the logger, so it exists before the attach and
// after the detach.
struct Attachment
{
    Attachment() { onProcessAttach(); }
    ~Attachment() { onProcessDetach(); }
} attachment;

std::uint32_t getSpecificSubinstInfos (const char* infPath, bool& found)
{
    found = false;
    std::FILE* f = std::fopen (infPath, "re");
    if (f == nullptr)
    {
        logger.log (levelError, "GetSpecificSubinstInfos: opening \"%s\" failed.\n", infPath);
        return 1;
    }
    char line[1024];
    if (std::fgets (line, sizeof line, f) != nullptr)
    {
        found = std::strstr (line, marker().c_str()) != nullptr;
    }
    else if (std::ferror (f))
    {
        logger.log (levelError, "GetSpecificSubinstInfos: fgets failed with run time error %d.\n", errno);
        std::fclose (f);
        return 1;
    }
    if (std::fclose (f) != 0)
    {
        logger.log (levelError, "GetSpecificSubinstInfos: closing \"%s\" failed.\n", infPath);
        return 1;
    }
    return 0;
}

void logDriver (std::uint32_t index, const PKDriverRecord& d)
{
    logger.log (levelInfo, "driver with index %d:\n\tDescription: %s,\n\tMfgName: %s,\n\tProviderName: %s,\n\tDriverVersion: 0x%08X\n",
                static_cast<int> (index), d.description, d.manufacturerName, d.providerName, static_cast<unsigned> (d.driverVersion));
}

std::uint32_t makeBest (PKDeviceSet* set, PKDeviceRecord* device, std::uint32_t type, std::uint32_t index)
{
    PKDriverInstallParams params {};
    if (const auto e = set->getDriverInstallParams (set->owner, device, type, index, &params); e != 0)
    {
        logger.log (levelError, "SelectBestDriver: SetupDiGetDriverInstallParams failed with error = 0x%08X\n", e);
        return e;
    }
    params.rank = 0;
    if (const auto e = set->setDriverInstallParams (set->owner, device, type, index, &params); e != 0)
    {
        logger.log (levelError, "SelectBestDriver: SetupDiSetDriverInstallParams failed with error = 0x%08X\n", e);
        return e;
    }
    logger.log (levelInfo, "Driver installation parameters changed so that it will be selected as the best matching driver.\n");
    return 0;
}

std::uint32_t selectBestDriver (PKDeviceSet* set, PKDeviceRecord* device, std::uint32_t type, bool& changed)
{
    changed = false;
    if (type == PK_DRIVER_COMPATIBLE && device == nullptr)
    {
        logger.log (levelError, "SelectBestDriver: DeviceInfoData must not be NULL to enumerate compatible drivers.\n");
        return 1;
    }
    logger.log (levelInfo, "Enumerating %s drivers selected by the calling setup ...\n", type == PK_DRIVER_COMPATIBLE ? "compatible device" : "class");
    std::uint32_t index = 0;
    for (;; ++index)
    {
        PKDriverRecord record {};
        const auto e = set->enumDriverInfo (set->owner, device, type, index, &record);
        if (e == PK_ERROR_NO_MORE_ITEMS)
            break;
        if (e != 0)
        {
            logger.log (levelError, "SelectBestDriver: SetupDiEnumDriverInfo failed for device driver (index %d) with error = 0x%08X\n",
                        static_cast<int> (index), e);
            return e;
        }
        logDriver (index, record);
        PKDriverDetail detail {};
        if (const auto d = set->getDriverInfoDetail (set->owner, device, type, index, &detail); d != 0 && d != PK_ERROR_INSUFFICIENT_BUFFER)
        {
            logger.log (levelError, "SelectBestDriver: SetupDiGetDriverInfoDetail failed with error = 0x%08X\n", d);
            continue;
        }
        logger.log (levelInfo, "Looking in file \"%s\" for Co-installer specific informations...\n", detail.infFileName);
        bool found = false;
        if (const auto g = getSpecificSubinstInfos (detail.infFileName, found); g != 0)
        {
            logger.log (levelError, "SelectBestDriver: GetSpecificSubinstInfos failed with error = 0x%08X\n", g);
            continue;
        }
        if (found)
        {
            logger.log (levelInfo, "File contains Co-installer specific informations...\n");
            if (const auto m = makeBest (set, device, type, index); m != 0)
                return m;
            changed = true;
            break;
        }
        logger.log (levelInfo, "File doesn´t contain Co-installer specific informations. Continue...\n");
    }
    if (! changed && index > 0)
    {
        PKDriverRecord record {};
        const auto e = set->enumDriverInfo (set->owner, device, type, 0, &record);
        if (e != PK_ERROR_NO_MORE_ITEMS)
        {
            if (e != 0)
            {
                logger.log (levelError, "SelectBestDriver: SetupDiEnumDriverInfo failed for device driver (index %d) with error = 0x%08X\n", 0, e);
                return e;
            }
            logDriver (0, record);
            // The first candidate wins even when its details cannot be read: its rank is all that changes.
            PKDriverDetail detail {};
            set->getDriverInfoDetail (set->owner, device, type, 0, &detail);
            if (const auto m = makeBest (set, device, type, 0); m != 0)
                return m;
            changed = true;
        }
    }
    logger.log (levelInfo, "Enumeration finished.\n");
    return 0;
}

std::uint32_t onSelectBestCompatDrv (PKDeviceSet* set, PKDeviceRecord* device, PKCoinstallerContext* context)
{
    const bool post = context != nullptr && context->postProcessing != 0;
    const auto installResult = context != nullptr ? context->installResult : 0;
    logger.log (levelInfo, "CONTEXT: %s, InstallResult = 0x%08X (only relevant for PostProcessing)\n", post ? "PostProcessing" : "PreProcessing",
                installResult);
    if (post && installResult != 0 && installResult != PK_ERROR_DI_POSTPROCESSING_REQUIRED)
    {
        logger.log (levelInfo, "Doing necessary clean-up and passing the previous installation result ...\n");
        return installResult;
    }
    PKDeviceInstallParams params {};
    if (const auto e = set->getDeviceInstallParams (set->owner, device, &params); e != 0)
        logger.log (levelError, "OnSelectBestCompatDrv: SetupDiGetDeviceInstallParams failed with error = 0x%08X\n", e);
    bool changed = false;
    if (device != nullptr)
    {
        if (const auto e = selectBestDriver (set, device, PK_DRIVER_COMPATIBLE, changed); e != 0)
            logger.log (levelError, "OnSelectBestCompatDrv: Select best compatible device driver failed with error = 0x%08X\n", e);
        if (changed)
            return 0;
    }
    const auto e = selectBestDriver (set, device, PK_DRIVER_CLASS, changed);
    if (e == 0)
        return 0;
    logger.log (levelError, "OnSelectBestCompatDrv: Select best class driver failed with error = 0x%08X\n", e);
    return e;
}

const char* difName (std::uint32_t code)
{
    switch (code)
    {
        case 0x01: return "DIF_SELECTDEVICE";
        case 0x02: return "DIF_INSTALLDEVICE";
        case 0x05: return "DIF_REMOVE";
        case 0x0C: return "DIF_DESTROYPRIVATEDATA";
        case 0x0F: return "DIF_DETECT";
        case 0x12: return "DIF_PROPERTYCHANGE";
        case 0x15: return "DIF_INSTALLDEVICEFILES";
        case 0x16: return "DIF_UNREMOVE";
        case 0x18: return "DIF_ALLOW_INSTALL";
        case 0x19: return "DIF_REGISTERDEVICE";
        case 0x1A: return "DIF_NEWDEVICEWIZARD_PRESELECT";
        case 0x1B: return "DIF_NEWDEVICEWIZARD_SELECT";
        case 0x1C: return "DIF_NEWDEVICEWIZARD_PREANALYZE";
        case 0x1D: return "DIF_NEWDEVICEWIZARD_POSTANALYZE";
        case 0x1E: return "DIF_NEWDEVICEWIZARD_FINISHINSTALL";
        case 0x20: return "DIF_INSTALLINTERFACES";
        case 0x22: return "DIF_REGISTER_COINSTALLERS";
        case 0x23: return "DIF_ADDPROPERTYPAGE_ADVANCED";
        case 0x26: return "DIF_TROUBLESHOOTER";
        case 0x27: return "DIF_POWERMESSAGEWAKE";
        default: return nullptr;
    }
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) std::uint32_t ZivoridSubinstaller (std::uint32_t request, PKDeviceSet* set,
                                                                                        PKDeviceRecord* device, PKCoinstallerContext* context)
{
    if (request == PK_DIF_SELECTBESTCOMPATDRV)
    {
        logger.log (levelInfo, "[DIF_SELECTBESTCOMPATDRV\n");
        const auto status = set != nullptr ? onSelectBestCompatDrv (set, device, context) : static_cast<std::uint32_t> (PK_ERROR_INVALID_PARAMETER);
        logger.log (levelInfo, "]DIF_SELECTBESTCOMPATDRV: Return status = 0x%08X\n", status);
        return status;
    }
    if (const char* name = difName (request))
        logger.log (levelInfo, "%s\n", name);
    else
        logger.log (levelInfo, "unrecognized DIF code 0x%08X\n", request);
    return 0;
}
