#pragma once

#include <atomic>
#include <cstdint>

// Constant-power stereo pan (left^2 + right^2 = 2); centre and mono pass unchanged. The two gains are
// published as one word, so the audio thread never pairs a new left with an old right.
class CPanControl
{
public:
    explicit CPanControl (unsigned channels);
    virtual ~CPanControl() = default;

    float setPan (float pan);
    float getPan() const noexcept { return pan.load (std::memory_order_relaxed); }
    float getLeftGain() const noexcept;
    float getRightGain() const noexcept;
    bool isBypassed() const noexcept;
    unsigned process (float** data, unsigned frames) noexcept;
    void reset();

private:
    void publish (float left, float right, bool bypass) noexcept;

    uint16_t channelCount;
    std::atomic<float> pan { 0.0f };
    // Left gain's bits in the low half, right gain's in the high half.
    std::atomic<uint64_t> gains { 0 };
    std::atomic<bool> bypass { true };
};
