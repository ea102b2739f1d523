#pragma once

#include "platform/wdm/NtStatus.h"

#include <cstdint>
#include <functional>
#include <vector>

// The USB request types a function driver sends to its lower device: descriptors, configuration,
// alternate settings, pipe resets, class requests and isochronous transfers.
namespace plektra::usb
{
using wdm::NTSTATUS;

// USBD status words carried in a URB and its packets.
using USBD_STATUS = std::uint32_t;
constexpr USBD_STATUS USBD_STATUS_SUCCESS = 0;
constexpr USBD_STATUS USBD_STATUS_DEV_NOT_RESPONDING = 0xC0000005;
constexpr USBD_STATUS USBD_STATUS_ISO_NOT_ACCESSED = 0xC0020000;
constexpr USBD_STATUS USBD_STATUS_DEVICE_GONE = 0xC0007000;
constexpr USBD_STATUS USBD_STATUS_CANCELED = 0xC0010000;

constexpr std::uint8_t descriptorDevice = 1;
constexpr std::uint8_t descriptorConfiguration = 2;
constexpr std::uint8_t descriptorString = 3;
constexpr std::uint8_t descriptorInterface = 4;
constexpr std::uint8_t descriptorEndpoint = 5;
constexpr std::uint8_t descriptorCsInterface = 0x24;

constexpr std::uint32_t transferDirectionIn = 0x01;
constexpr std::uint32_t startIsoTransferAsap = 0x04;

enum class PipeType : std::uint8_t { control = 0, isochronous = 1, bulk = 2, interrupt = 3 };

struct PipeInfo
{
    std::uint8_t endpointAddress = 0;
    PipeType type = PipeType::control;
    std::uint16_t maximumPacketSize = 0;
    std::uint32_t maximumTransferSize = 0;
    std::uint64_t handle = 0;
};

struct InterfaceInfo
{
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;
    std::vector<PipeInfo> pipes;
};

// The pipe handles a lower device gives out carry their endpoint address over this base, so that a
// handle names its endpoint without a table.
constexpr std::uint64_t pipeHandleBase = 0x50000;
inline std::uint8_t endpointOfHandle (std::uint64_t handle) { return static_cast<std::uint8_t> (handle - pipeHandleBase); }

// The pipes of one alternate setting of an interface, as a configuration descriptor lists them.
InterfaceInfo interfacePipes (const std::vector<std::uint8_t>& configuration, std::uint8_t interfaceNumber,
                              std::uint8_t alternateSetting, std::uint32_t maximumTransferSize);

struct IsoPacket
{
    std::uint32_t offset = 0;
    std::uint32_t length = 0;   // filled by the bus for IN transfers
    USBD_STATUS status = 0;
};

// One isochronous transfer request. The completion runs on the bus's completion context; the
// driver rebuilds and resubmits the same object, so nothing is allocated while streaming.
struct IsoTransfer
{
    std::uint64_t pipeHandle = 0;
    std::uint32_t flags = 0;
    std::uint8_t* buffer = nullptr;
    std::uint32_t length = 0;
    std::uint32_t numberOfPackets = 0;
    std::vector<IsoPacket> packets;   // sized once, numberOfPackets of them in use
    USBD_STATUS urbStatus = 0;
    std::uint32_t errorCount = 0;
    NTSTATUS status = 0;              // the request's completion status
    std::function<void (IsoTransfer&)> completion;
    bool cancelRequested = false;
};

struct SetupPacket
{
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};
} // namespace plektra::usb
