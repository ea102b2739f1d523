#pragma once

#include <cstdint>

// Fixed values of the driver's private control channel, shared by the driver and every sender.
namespace plektra::device
{
constexpr const char* interfaceClassGuid = "{24186016-6708-4D1F-8460-07055C251AAF}";
constexpr const char* gsifInterfaceClassGuid = "{1A1DD540-0BD5-11D5-9A47-00E029095C67}";
constexpr const char* busInterfaceGuid = "{496B8280-6F25-11D0-BEAF-08002BE2092F}";
constexpr std::uint32_t controlCode = 0x2A3BB8;   // device type 0x2A, function 0xEEE, buffered, any access
constexpr std::uint32_t commandBlockBytes = 128;

// The driver's identity answer to (1, 1): "PLKX" and the protocol generation.
constexpr std::uint32_t identitySignatureLow = 0x584B4C50;
constexpr std::uint32_t identitySignatureHigh = 0x00020834;

constexpr std::uint32_t bufferProtocolLevel = 2100;
constexpr std::uint32_t driverVersionMajor = 2;
constexpr std::uint32_t driverVersionMinor = 7;

// The interface's USB identity: the maker's vendor ID and the interface's product ID.
constexpr std::uint16_t usbVendorId = 0x2E7A;
constexpr std::uint16_t usbProductId = 0x0300;

constexpr int sampleBlockCount = 40;
constexpr int sampleBlockBytes = 4096;
constexpr int sampleBlockSamples = 1024;
constexpr int slotRingSlots = 9;   // slots 0..8 carry periods; slot 9's exchange blocks stay unused

enum Group : std::uint32_t { groupIdentity = 1, groupStreaming = 2, groupSettings = 3, groupBuffer = 5 };
} // namespace plektra::device
