#pragma once

// The calls between the device-installation library and the class co-installers it loads. They are
// our own declarations: plain C, so that a co-installer built on its own can be loaded with dlopen.
#include <cstdint>

extern "C"
{
// Device installation request codes.
enum : std::uint32_t
{
    PK_DIF_SELECTDEVICE = 0x01,
    PK_DIF_INSTALLDEVICE = 0x02,
    PK_DIF_REMOVE = 0x05,
    PK_DIF_INSTALLDEVICEFILES = 0x15,
    PK_DIF_SELECTBESTCOMPATDRV = 0x17,
    PK_DIF_ALLOW_INSTALL = 0x18,
    PK_DIF_REGISTERDEVICE = 0x19,
    PK_DIF_INSTALLINTERFACES = 0x20,
    PK_DIF_REGISTER_COINSTALLERS = 0x22
};

enum : std::uint32_t
{
    PK_ERROR_SUCCESS = 0,
    PK_ERROR_INVALID_PARAMETER = 87,
    PK_ERROR_INSUFFICIENT_BUFFER = 122,
    PK_ERROR_NO_MORE_ITEMS = 259,
    PK_ERROR_DI_POSTPROCESSING_REQUIRED = 0xE0000206
};

enum : std::uint32_t
{
    PK_DRIVER_CLASS = 1,
    PK_DRIVER_COMPATIBLE = 2
};

struct PKDeviceRecord
{
    char instanceId[512];
};

struct PKDriverRecord
{
    char description[256];
    char manufacturerName[256];
    char providerName[256];
    std::uint64_t driverVersion;
};

struct PKDriverDetail
{
    char infFileName[260];
};

struct PKDriverInstallParams
{
    std::uint32_t rank; // lower is better; 0 is the best
    std::uint32_t flags;
};

struct PKDeviceInstallParams
{
    std::uint32_t flags;
};

struct PKCoinstallerContext
{
    int postProcessing;
    std::uint32_t installResult;
};

// The set a request works on: the candidate drivers of one installation, reached through the
// installing library's functions. Every function returns a PK_ERROR_ code.
struct PKDeviceSet
{
    void* owner;
    std::uint32_t (*enumDriverInfo) (void* owner, const PKDeviceRecord* device, std::uint32_t type,
                                     std::uint32_t index, PKDriverRecord* out);
    std::uint32_t (*getDriverInfoDetail) (void* owner, const PKDeviceRecord* device, std::uint32_t type,
                                          std::uint32_t index, PKDriverDetail* out);
    std::uint32_t (*getDriverInstallParams) (void* owner, const PKDeviceRecord* device, std::uint32_t type,
                                             std::uint32_t index, PKDriverInstallParams* out);
    std::uint32_t (*setDriverInstallParams) (void* owner, const PKDeviceRecord* device, std::uint32_t type,
                                             std::uint32_t index, const PKDriverInstallParams* in);
    std::uint32_t (*getDeviceInstallParams) (void* owner, const PKDeviceRecord* device, PKDeviceInstallParams* out);
};

typedef std::uint32_t (*PKCoinstallerEntry) (std::uint32_t request, PKDeviceSet* set, PKDeviceRecord* device,
                                              PKCoinstallerContext* context);
}

namespace plektra::setup
{
// The text the driver packages carry in their first line so that the co-installer prefers them.
inline constexpr const char* markerDelimiter = "#~#";
inline constexpr const char* markerName = "PLEKTRA-SUBIN";
} // namespace plektra::setup
