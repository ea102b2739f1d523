#pragma once

// The device-installation library's exports: 1 for success and 0 for failure unless told otherwise.
// Every export but ZIVORID_GetVersion and ZIVORID_CreateNonPnPDevNodeFromInfFile runs under the
// library's one lock and writes enter and leave lines to its log once ZIVORID_EnableLogging opened one.
extern "C"
{
int ZIVORID_GetVersion();
int ZIVORID_IsPnPInstallationPending (int* pending);
int ZIVORID_DeleteInfFiles (const char* hardwareId, int infScanMode);
int ZIVORID_DeleteInfFilesByHardwareIDs (const char* infPath, int infScanMode);
int ZIVORID_DeleteDevNodes (const char* hardwareId, unsigned scanMode);
int ZIVORID_DeleteDevNodesByHardwareIDs (const char* infPath, unsigned scanMode);
int ZIVORID_CopyOEMInf (const char* infPath);
int ZIVORID_UpdateDriver (const char* hardwareId, const char* infPath);
int ZIVORID_UpdateDriverByHardwareIDs (const char* infPath);
int ZIVORID_Rescan();
int ZIVORID_EnableLogging (const char* logPath);
int ZIVORID_EnumerateDevNodes (const char* hardwareId, unsigned scanMode);
int ZIVORID_EnumerateDevNodesByHardwareIDs (const char* infPath, unsigned scanMode);
int ZIVORID_RegisterClassSubinstaller (const char* classGuid, const char* pathAndName, const char* entryPoint);
int ZIVORID_DeregisterClassSubinstaller (const char* classGuid, const char* name, const char* entryPoint);
int ZIVORID_CreateNonPnPDevNode (const char* classGuid, const char* name, const char* description, unsigned generateId,
                                 const char* hardwareId, int* rebootRequired, char* instanceId);
int ZIVORID_FindDevice (const char* hardwareId);
int ZIVORID_GetSystemVersion();
int ZIVORID_DeleteAsioByHardwareIDs (const char* infPath);
int ZIVORID_DeletePanelByHardwareIDs (const char* infPath);
int ZIVORID_DeleteCopyListByHardwareIDs (const char* infPath);
int ZIVORID_KillPanel (const char* programName);
}
// Exported under its C++ name, as the installers have always called it: 0, 2 or 3.
int ZIVORID_CreateNonPnPDevNodeFromInfFile (const char* infPath, const char* hardwareId);

namespace plektra::setup
{
struct SystemAccess;
class InstallManager;
// Replaces the system the library works on (tests: a temporary root, a recording runner). Not
// exported from the shared library, which always works on the real system.
void useSystem (const SystemAccess& access);
InstallManager& engine();
} // namespace plektra::setup
