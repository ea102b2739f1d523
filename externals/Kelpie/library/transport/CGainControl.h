/*
 * Keeps one gain in two forms, the decibels to report and the factor to multiply by.
 */
#pragma once

#include <atomic>
#include <cstdint>

// Static gain in dB; unity touches nothing.
class CGainControl
{
public:
    // A negative count becomes 0 rather than wrapping to a large unsigned value.
    explicit CGainControl (int channels) : channelCount (static_cast<uint16_t> (channels < 0 ? 0 : channels)) {}
    virtual ~CGainControl() = default;

    float setGainDb (float dB);
    float getGainDb() const noexcept { return gainDb.load (std::memory_order_relaxed); }
    float getLinearGain() const noexcept { return linearGain.load (std::memory_order_relaxed); }
    unsigned process (float** data, unsigned frames) noexcept;

private:
    std::atomic<float> gainDb { 0.0f };
    std::atomic<float> linearGain { 1.0f };
    uint16_t channelCount;
};
