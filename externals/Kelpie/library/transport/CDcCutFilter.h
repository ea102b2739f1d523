#pragma once

#include <atomic>
#include <cstdint>

// One-pole DC blocker, off by default. The switch and the rate may change while the audio thread
// runs it: they are atomics, and the history is cleared by the audio thread itself on its next block.
class CDcCutFilter
{
public:
    static constexpr unsigned maxChannels = 4;

    explicit CDcCutFilter (unsigned channels);
    virtual ~CDcCutFilter() = default;

    int setEnabled (unsigned on);
    int isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }
    void setSampleRate (unsigned rate);
    void updateCoefficient();
    unsigned process (float** data, unsigned frames) noexcept;
    void reset();
    // The pole for the current switch and rate.
    float getCoefficient() const noexcept;

private:
    std::atomic<int> sampleRate { 44100 };
    std::atomic<int> enabled { 0 };
    std::atomic<bool> clearRequested { true };
    float x1[maxChannels] = {};
    float y1[maxChannels] = {};
    unsigned channelCount = 0;
};
