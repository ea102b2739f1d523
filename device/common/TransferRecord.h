#pragma once

#include <cstddef>
#include <cstdint>

// The stream engine's 552-byte transfer record, handed to the driver by address with (5, 3).
namespace plektra::device
{
#pragma pack(push, 4)
struct TransferRecord
{
    std::int32_t position;        // +0
    std::int32_t read;            // +4 1 read, 0 write
    std::int32_t inCount;         // +8
    std::int32_t outCount;        // +12
    std::int32_t inMap[64];       // +16
    std::int32_t outMap[64];      // +272
    std::uint64_t inData;         // +528
    std::uint64_t outData;        // +536
    std::uint64_t zero;           // +544
};
#pragma pack(pop)
static_assert (sizeof (TransferRecord) == 552);
static_assert (offsetof (TransferRecord, inMap) == 16);
static_assert (offsetof (TransferRecord, outMap) == 272);
static_assert (offsetof (TransferRecord, inData) == 528);
static_assert (offsetof (TransferRecord, outData) == 536);
static_assert (offsetof (TransferRecord, zero) == 544);
} // namespace plektra::device
