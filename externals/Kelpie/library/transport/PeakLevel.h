#pragma once

#include <atomic>

namespace kelpie
{
// Raises a meter's peak (dB) that another thread reads and resets with exchange(-200); lock-free, so
// the audio thread may meter.
inline void raisePeak (std::atomic<float>& peak, float level) noexcept
{
    float old = peak.load (std::memory_order_relaxed);
    while (level > old && ! peak.compare_exchange_weak (old, level, std::memory_order_relaxed))
    {
    }
}
} // namespace kelpie
