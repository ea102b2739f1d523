#pragma once

#include <cstdint>

// A one-shot player of signed 16-bit mono samples; the count-in unit's click source. It only refers
// to the samples; the owner keeps them.
class Osc
{
public:
    virtual ~Osc() = default;

    // [audio] restarts the sound from its first sample
    virtual void trigger (std::uint32_t velocity) noexcept { position = 0; }

    void setLevel (float v) noexcept { level = v < 0.0f ? 0.0f : (v > 10.0f ? 10.0f : v); }
    float getLevel() const noexcept { return level; }

    // [audio] next sample as −1..1; past the end the last sample is held; 0 without samples.
    float nextSample() noexcept
    {
        if (samples == nullptr || count <= 0)
            return 0.0f;
        std::int32_t index = count - 1;
        if (position >= 0 && position < count)
            index = position++;
        return static_cast<float> (samples[index]) / 32767.0f;
    }

    std::int32_t getPosition() const noexcept { return position; }
    std::int32_t getCount() const noexcept { return count; }
    const std::int16_t* getSamples() const noexcept { return samples; }

protected:
    const std::int16_t* samples = nullptr;
    std::int32_t position = 0;
    std::int32_t count = 0;
    float level = 0.8f;
};
