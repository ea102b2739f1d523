#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The device's kept settings (412 bytes), saved as the driver key's "Mixer" value. The driver gives
// meaning to +0, +4 and +8; the rest belongs to the senders and is kept unchanged.
namespace plektra::device
{
#pragma pack(push, 1)
struct SettingsRecord
{
    std::uint32_t zero;
    std::uint32_t level;   // 126
    std::uint8_t reserved[16];
};

struct SettingsBlock
{
    std::uint32_t sampleRate;
    std::uint32_t bufferSize;
    std::uint32_t requestsInFlight;
    std::uint32_t keep12;
    std::uint32_t keep16;
    std::uint32_t keep20;
    SettingsRecord records[4];
    std::uint8_t tail[292];

    static SettingsBlock defaults() noexcept
    {
        SettingsBlock b;
        std::memset (&b, 0, sizeof b);
        b.sampleRate = 44100;
        b.bufferSize = 128;
        b.requestsInFlight = 2;
        b.keep12 = 1;
        b.keep16 = 1;
        for (auto& r : b.records)
            r.level = 126;
        return b;
    }
};
#pragma pack(pop)

static_assert (sizeof (SettingsRecord) == 24);
static_assert (sizeof (SettingsBlock) == 412);
static_assert (offsetof (SettingsBlock, sampleRate) == 0);
static_assert (offsetof (SettingsBlock, bufferSize) == 4);
static_assert (offsetof (SettingsBlock, requestsInFlight) == 8);
static_assert (offsetof (SettingsBlock, keep20) == 20);
static_assert (offsetof (SettingsBlock, records) == 24);
static_assert (offsetof (SettingsBlock, tail) == 120);
} // namespace plektra::device
