#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The 56-byte status record the driver shares with its senders. The driver writes it from its
// completion paths while a sender reads it from its own thread or process, so every access goes
// through an atomic reference.
namespace plektra::device
{
#pragma pack(push, 4)
struct StatusArea
{
    std::uint32_t bufferSize;        // +0 samples per period
    std::uint32_t readIndex;         // +4 the slot the sender processes next (0..8)
    std::uint32_t sampleRate;        // +8 Hz
    std::uint32_t zero12[2];         // +12
    std::uint32_t requestsInFlight;  // +20
    std::uint32_t zero24[2];         // +24
    std::uint32_t periodsReady;      // +32
    std::uint32_t clientFlag;        // +36 kernel client's multichannel buffer present
    std::uint32_t clientValue;       // +40 kernel client's value
    std::uint32_t pad44;             // +44
    std::uint32_t reserved48[2];     // +48 the driver's own
};
#pragma pack(pop)
static_assert (sizeof (StatusArea) == 56);
static_assert (offsetof (StatusArea, readIndex) == 4);
static_assert (offsetof (StatusArea, sampleRate) == 8);
static_assert (offsetof (StatusArea, requestsInFlight) == 20);
static_assert (offsetof (StatusArea, periodsReady) == 32);
static_assert (offsetof (StatusArea, clientFlag) == 36);
static_assert (offsetof (StatusArea, clientValue) == 40);
static_assert (offsetof (StatusArea, reserved48) == 48);

inline std::uint32_t loadStatus (const std::uint32_t& field) noexcept
{
    return std::atomic_ref<std::uint32_t> (const_cast<std::uint32_t&> (field)).load (std::memory_order_acquire);
}
inline void storeStatus (std::uint32_t& field, std::uint32_t v) noexcept
{
    std::atomic_ref<std::uint32_t> (field).store (v, std::memory_order_release);
}
} // namespace plektra::device
