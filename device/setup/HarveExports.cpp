// The installation library's exported functions: one lock around every call, enter and leave lines
// in the log, and the engine behind them.
#include "device/setup/Harve.h"
#include "device/setup/InstallManager.h"

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace plektra::setup
{
namespace
{
std::mutex& globalLock()
{
    static std::mutex m;
    return m;
}

std::unique_ptr<InstallManager>& holder()
{
    static std::unique_ptr<InstallManager> manager;
    return manager;
}

// Null texts are logged as "(null)", as printf would.
const char* s (const char* text) { return text != nullptr ? text : "(null)"; }
std::string str (const char* text) { return text != nullptr ? text : ""; }
unsigned ptr (const void* p) { return static_cast<unsigned> (reinterpret_cast<std::uintptr_t> (p)); }

// The loop of the exports that work through every hardware ID an INF file names: a start and a done
// line around each, a failure line naming the ID. 1 when every ID went well, 0 when one failed or
// the INF cannot be read.
int forEachHardwareId (const char* infPath, const std::string& activity, const char* failedCall,
                       const std::function<bool (const std::string& id)>& work)
{
    auto& e = engine();
    std::vector<std::string> ids;
    if (! e.readInfHardwareIds (str (infPath), ids))
    {
        e.log (LogEntry::error, "couldn´t open INF file \"%s\"\n", s (infPath));
        return 0;
    }
    int result = 1;
    for (const auto& id : ids)
    {
        e.log (LogEntry::info, "start %s \"%s\" ...\n", activity.c_str(), id.c_str());
        if (! work (id))
        {
            e.log (LogEntry::error, "%s failed for %s, error=0x%08X\n", failedCall, id.c_str(), 0u);
            result = 0;
        }
        e.log (LogEntry::info, "done  %s \"%s\" ...\n", activity.c_str(), id.c_str());
    }
    return result;
}
} // namespace

InstallManager& engine()
{
    static std::mutex creation;
    std::lock_guard<std::mutex> lock (creation);
    auto& m = holder();
    if (m == nullptr)
        m = std::make_unique<InstallManager> (SystemAccess::real());
    return *m;
}

void useSystem (const SystemAccess& access)
{
    std::lock_guard<std::mutex> lock (globalLock());
    holder() = std::make_unique<InstallManager> (access);
}
} // namespace plektra::setup

using plektra::setup::engine;
using plektra::setup::globalLock;
using plektra::setup::LogEntry;
using plektra::setup::ptr;
using plektra::setup::s;
using plektra::setup::str;

#define PK_EXPORT extern "C" __attribute__ ((visibility ("default")))
#define INFO(...) engine().log (LogEntry::info, __VA_ARGS__)

PK_EXPORT int ZIVORID_GetVersion()
{
    return 0x20000;
}

PK_EXPORT int ZIVORID_IsPnPInstallationPending (int* pending)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_IsPnPInstallationPending(0x%08X)\n", ptr (pending));
    if (pending == nullptr)
    {
        engine().log (LogEntry::error, "ZIVORID_IsPnPInstallationPending failed: parameter 'Is' is NULL\n");
        return 0;
    }
    bool busy = false;
    const auto code = engine().isInstallationPending (busy);
    *pending = code == 0 && busy ? 1 : 0;
    const int result = code == 0 ? 1 : 0;
    INFO ("leave ZIVORID_IsPnPInstallationPending returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_DeleteInfFiles (const char* hardwareId, int infScanMode)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_DeleteInfFiles('%s',%d)\n", s (hardwareId), infScanMode);
    const int result = engine().deleteInfFiles (str (hardwareId), infScanMode) ? 1 : 0;
    INFO ("leave ZIVORID_DeleteInfFiles returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_DeleteInfFilesByHardwareIDs (const char* infPath, int infScanMode)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_DeleteInfFilesByHardwareIDs('%s')\n", s (infPath));
    const int result = plektra::setup::forEachHardwareId (infPath, "searching for INF files with hardware ID", "deleteInfFiles",
                                                          [&] (const std::string& id) { return engine().deleteInfFiles (id, infScanMode); });
    INFO ("leave ZIVORID_DeleteInfFilesByHardwareIDs returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_DeleteDevNodes (const char* hardwareId, unsigned scanMode)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_DeleteDevNodes('%s',%d)\n", s (hardwareId), static_cast<int> (scanMode));
    const int result = engine().deleteDevNodes (str (hardwareId), scanMode) ? 1 : 0;
    INFO ("leave ZIVORID_DeleteDevNodes returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_DeleteDevNodesByHardwareIDs (const char* infPath, unsigned scanMode)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_DeleteDevNodesByHardwareIDs('%s',%d)\n", s (infPath), static_cast<int> (scanMode));
    const int result = plektra::setup::forEachHardwareId (infPath, "searching for device nodes with hardware ID", "deleteDevNodes",
                                                          [&] (const std::string& id) { return engine().deleteDevNodes (id, scanMode); });
    INFO ("leave ZIVORID_DeleteDevNodesByHardwareIDs returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_CopyOEMInf (const char* infPath)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_CopyOEMInf('%s')\n", s (infPath));
    const int result = engine().copyOemInf (str (infPath)) ? 1 : 0;
    INFO ("leave ZIVORID_CopyOEMInf returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_UpdateDriver (const char* hardwareId, const char* infPath)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_UpdateDriver('%s','%s')\n", s (hardwareId), s (infPath));
    const int result = engine().updateDriver (str (hardwareId), str (infPath)) ? 1 : 0;
    INFO ("leave ZIVORID_UpdateDriver returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_UpdateDriverByHardwareIDs (const char* infPath)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_UpdateDriverByHardwareIDs('%s')\n", s (infPath));
    const int result = plektra::setup::forEachHardwareId (infPath, "updating drivers for hardware ID", "UpdateDriverForPlugAndPlayDevices",
                                                          [&] (const std::string& id) { return engine().updateDriver (id, str (infPath), true); });
    INFO ("leave ZIVORID_UpdateDriverByHardwareIDs returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_Rescan()
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_Rescan()\n");
    const int result = engine().rescan() ? 1 : 0;
    INFO ("leave ZIVORID_Rescan returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_EnableLogging (const char* logPath)
{
    std::lock_guard<std::mutex> lock (globalLock());
    auto& e = engine();
    INFO ("enter ZIVORID_EnableLogging('%s')\n", s (logPath));
    const int result = logPath != nullptr && e.file().open (logPath) ? 1 : 0;
    INFO ("leave ZIVORID_EnableLogging returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_EnumerateDevNodes (const char* hardwareId, unsigned scanMode)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_EnumerateDevNodes('%s','%d')\n", s (hardwareId), static_cast<int> (scanMode));
    const int result = engine().enumerateDevNodes (str (hardwareId), scanMode);
    INFO ("leave ZIVORID_EnumerateDevNodes returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_EnumerateDevNodesByHardwareIDs (const char* infPath, unsigned scanMode)
{
    std::lock_guard<std::mutex> lock (globalLock());
    auto& e = engine();
    INFO ("enter ZIVORID_EnumerateDevNodesByHardwareIDs('%s','%d')\n", s (infPath), static_cast<int> (scanMode));
    std::vector<std::string> ids;
    int result = -1;
    if (! e.readInfHardwareIds (str (infPath), ids))
        e.log (LogEntry::error, "couldn´t open INF file \"%s\"\n", s (infPath));
    else
        for (const auto& id : ids)
        {
            INFO ("start enumerating device nodes with hardware ID \"%s\" ...\n", id.c_str());
            const int n = e.enumerateDevNodes (id, scanMode);
            if (n < 0)
                e.log (LogEntry::error, "enumerating device nodes failed for %s, error=0x%08X\n", id.c_str(), 0u);
            else
            {
                INFO ("%d device nodes found for %s\n", n, id.c_str());
                result = result < 0 ? n : result + n;
            }
        }
    INFO ("leave ZIVORID_EnumerateDevNodesByHardwareIDs returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_RegisterClassSubinstaller (const char* classGuid, const char* pathAndName, const char* entryPoint)
{
    std::lock_guard<std::mutex> lock (globalLock());
    auto& e = engine();
    for (auto [value, name] : { std::pair { classGuid, "ClassGuid" }, { pathAndName, "PathAndName" }, { entryPoint, "EntryPoint" } })
        if (value == nullptr)
        {
            e.log (LogEntry::error, "ZIVORID_RegisterClassSubinstaller failed: parameter '%s' is NULL\n", name);
            return 0;
        }
    INFO ("enter ZIVORID_RegisterClassSubinstaller('%s','%s','%s')\n", classGuid, pathAndName, entryPoint);
    const int result = e.registerClassSubinstaller (classGuid, pathAndName, entryPoint) == 0 ? 1 : 0;
    INFO ("leave ZIVORID_RegisterClassSubinstaller returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_DeregisterClassSubinstaller (const char* classGuid, const char* name, const char* entryPoint)
{
    std::lock_guard<std::mutex> lock (globalLock());
    auto& e = engine();
    for (auto [value, label] : { std::pair { classGuid, "ClassGuid" }, { name, "Name" }, { entryPoint, "EntryPoint" } })
        if (value == nullptr)
        {
            e.log (LogEntry::error, "ZIVORID_DeregisterClassSubinstaller failed: parameter '%s' is NULL\n", label);
            return 0;
        }
    INFO ("enter ZIVORID_DeregisterClassSubinstaller('%s','%s','%s')\n", classGuid, name, entryPoint);
    const int result = e.deregisterClassSubinstaller (classGuid, name, entryPoint) == 0 ? 1 : 0;
    INFO ("leave ZIVORID_DeregisterClassSubinstaller returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_CreateNonPnPDevNode (const char* classGuid, const char* name, const char* description, unsigned generateId,
                                           const char* hardwareId, int* rebootRequired, char* instanceId)
{
    std::lock_guard<std::mutex> lock (globalLock());
    auto& e = engine();
    if (rebootRequired == nullptr)
    {
        e.log (LogEntry::error, "ZIVORID_CreateNonPnPDevNode failed: parameter 'RebootRequired' is NULL\n");
        return 0;
    }
    for (auto [value, label] : { std::pair { name, "Name" }, { description, "Description" }, { hardwareId, "HardwareID" } })
        if (value == nullptr)
        {
            e.log (LogEntry::error, "ZIVORID_CreateNonPnPDevNode failed: parameter '%s' is NULL\n", label);
            *rebootRequired = 0;
            if (instanceId != nullptr)
                instanceId[0] = '\0';
            return 0;
        }
    INFO ("enter ZIVORID_CreateNonPnPDevNode('%s','%s','%s',%u,'%s',0x%08X,0x%08X)\n", s (classGuid), name, description, generateId,
          hardwareId, ptr (rebootRequired), ptr (instanceId));
    bool reboot = false;
    std::string id;
    const auto code = e.createNonPnPDevNode (classGuid, name, description, generateId != 0, hardwareId, reboot, id);
    *rebootRequired = reboot ? 1 : 0;
    if (instanceId != nullptr)
    {
        if (id.size() + 1 > 512)
        {
            e.log (LogEntry::error, "ZIVORID_CreateNonPnPDevNode: buffer to return current device instance ID is to small.given size: %u, required size: %u",
                   512u, static_cast<unsigned> (id.size() + 1));
            // The caller cannot learn the node's name, so it would stay behind unknown: take it back.
            e.removeNode (id);
            return 0;
        }
        std::memcpy (instanceId, id.c_str(), id.size() + 1);
    }
    const int result = code == 0 ? 1 : 0;
    INFO ("leave ZIVORID_CreateNonPnPDevNode returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_FindDevice (const char* hardwareId)
{
    std::lock_guard<std::mutex> lock (globalLock());
    INFO ("enter ZIVORID_FindDevice('%s')\n", s (hardwareId));
    const int result = engine().findDevice (str (hardwareId)) ? 1 : 0;
    INFO ("leave ZIVORID_FindDevice returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_GetSystemVersion()
{
    INFO ("enter ZIVORID_GetSystemVersion()\n");
    std::lock_guard<std::mutex> lock (globalLock());
    // None of the old platform classes: the installers take the current platform's path.
    const int result = 0;
    INFO ("leave ZIVORID_GetSystemVersion returning %d\n", result);
    return result;
}

PK_EXPORT int ZIVORID_DeleteAsioByHardwareIDs (const char* infPath)
{
    INFO ("enter ZIVORID_DeleteAsioByHardwareIDs('%s')\n", s (infPath));
    std::lock_guard<std::mutex> lock (globalLock());
    const int raw = engine().deleteAsio (str (infPath));
    INFO ("leave ZIVORID_DeleteAsioByHardwareIDs returning %d\n", raw);
    return raw != 0 ? 1 : 0;
}

PK_EXPORT int ZIVORID_DeletePanelByHardwareIDs (const char* infPath)
{
    INFO ("enter ZIVORID_DeletePanelByHardwareIDs('%s')\n", s (infPath));
    std::lock_guard<std::mutex> lock (globalLock());
    const int raw = engine().deletePanel (str (infPath));
    INFO ("leave ZIVORID_DeletePanelByHardwareIDs returning %d\n", raw);
    return raw != 0 ? 1 : 0;
}

PK_EXPORT int ZIVORID_DeleteCopyListByHardwareIDs (const char* infPath)
{
    INFO ("enter ZIVORID_DeleteCopyListByHardwareIDs('%s')\n", s (infPath));
    std::lock_guard<std::mutex> lock (globalLock());
    const int raw = engine().deleteCopyList (str (infPath));
    INFO ("leave ZIVORID_DeleteCopyListByHardwareIDs returning %d\n", raw);
    return raw != 0 ? 1 : 0;
}

PK_EXPORT int ZIVORID_KillPanel (const char* programName)
{
    INFO ("enter ZIVORID_KillPanel('%s')\n", s (programName));
    std::lock_guard<std::mutex> lock (globalLock());
    const int result = engine().killPanel (str (programName)) ? 1 : 0;
    INFO ("leave ZIVORID_KillPanel returning\n");
    return result;
}

__attribute__ ((visibility ("default"))) int ZIVORID_CreateNonPnPDevNodeFromInfFile (const char* infPath, const char* hardwareId)
{
    return engine().createNonPnPDevNodeFromInfFile (str (infPath), str (hardwareId));
}
