#pragma once

#include "platform/wdm/NtStatus.h"
#include "platform/wdm/UserProcess.h"

#include <cstdint>
#include <string>
#include <vector>

// One I/O request as a driver's dispatch routine receives it. Only the parameters the driver's own
// requests use are carried.
namespace plektra::wdm
{
struct DeviceObject;

enum class IrpMajor
{
    create,
    close,
    deviceControl,
    pnp,
    power
};

namespace pnp
{
enum Minor : std::uint8_t
{
    start = 0, queryRemove = 1, remove = 2, cancelRemove = 3, stop = 4, queryStop = 5, cancelStop = 6,
    queryDeviceRelations = 7, queryInterface = 8, queryCapabilities = 9, queryResources = 10,
    queryResourceRequirements = 11, queryDeviceText = 12, filterResourceRequirements = 13, code14 = 14,
    readConfig = 15, writeConfig = 16, eject = 17, setLock = 18, queryId = 19, queryPnpDeviceState = 20,
    queryBusInformation = 21, deviceUsageNotification = 22, surpriseRemoval = 23,
    queryLegacyBusInformation = 24
};
enum Relation : std::uint32_t { busRelations = 0, targetDeviceRelation = 4 };
enum IdType : std::uint32_t { deviceId = 0, hardwareIds = 1, compatibleIds = 2, instanceId = 3 };
enum TextType : std::uint32_t { textDescription = 0, textLocationInformation = 1 };
} // namespace pnp

namespace power
{
enum Minor : std::uint8_t { waitWake = 0, powerSequence = 1, setPower = 2, queryPower = 3 };
enum Type : std::uint32_t { systemPowerState = 0, devicePowerState = 1 };
} // namespace power

struct Irp
{
    IrpMajor major = IrpMajor::create;
    std::uint8_t minor = 0;
    NTSTATUS status = STATUS_NOT_SUPPORTED;
    std::uint64_t information = 0;

    // device control: one buffer for input and output (buffered transfer)
    std::uint32_t ioControlCode = 0;
    std::uint8_t* systemBuffer = nullptr;
    std::uint32_t inputLength = 0;
    std::uint32_t outputLength = 0;
    UserProcessPtr requestor;

    // Plug and Play
    std::uint32_t relationType = 0;
    std::vector<DeviceObject*>* relations = nullptr;
    std::uint32_t idOrTextType = 0;
    std::string answer;                  // query-id / query-device-text, with its terminating zeros
    bool hasAnswer = false;
    const char* interfaceType = nullptr; // query-interface: the interface GUID as text
    std::uint16_t interfaceSize = 0;
    std::uint16_t interfaceVersion = 0;
    void* interfaceRecord = nullptr;
    std::uint8_t* capabilities = nullptr; // 64 bytes, version at +2 (u16), size at +0 (u16)

    // power
    std::uint32_t powerType = 0;
    std::uint32_t powerState = 0;
};
} // namespace plektra::wdm
