#pragma once

#include "device/common/DeviceProtocol.h"

#include <cstdint>

// The buffer protocol's slot ring: 40 blocks of 1024 32-bit samples; block = 4 x slot + record.
// Records 0 and 1 are the driver's output queue, records 2 and 3 the sender's exchange blocks.
namespace plektra::device
{
struct SampleBlockPool
{
    std::int32_t blocks[sampleBlockCount][sampleBlockSamples];

    std::int32_t* block (int slot, int record) noexcept { return blocks[4 * slot + record]; }
};
static_assert (sizeof (SampleBlockPool) == 163840);
} // namespace plektra::device
