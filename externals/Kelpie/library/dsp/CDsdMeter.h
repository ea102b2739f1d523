#pragma once

#include <cstdint>

// Peak level of a DSD stream at 2822400 Hz as a 40 kHz low-pass would show it, without filtering every
// sample: a moving sum over the last 48 one-bit samples marks where each channel swung furthest either
// way, and only a read evaluates the 256-tap low-pass (+6 dB, so half modulation reads about 1.0) at
// the marked byte. A marked place stays exact while at most 224 bytes follow it.
class CDsdMeter
{
public:
    static constexpr unsigned maxChannels = 8;
    static constexpr unsigned ringBytes = 256;

    explicit CDsdMeter (int channels);
    virtual ~CDsdMeter();

    CDsdMeter (const CDsdMeter&) = delete;
    CDsdMeter& operator= (const CDsdMeter&) = delete;

    void process (const unsigned char* const* channels, unsigned bytes) noexcept;
    // Each out array takes one value per channel.
    void readPeak (float* out) noexcept;
    void readPositivePeak (float* out) noexcept;
    void readNegativePeak (float* out) noexcept;
    void readAt (float* out, const int* positions) const noexcept;
    void reset() noexcept;
    void designFilter();

    unsigned getChannelCount() const noexcept { return channelCount; }
    uint32_t getByteCount() const noexcept { return byteCount; }
    // The full symmetric filter is c[i] = c[255 - i] for these 128 values.
    const float* getCoefficients() const noexcept { return coefficients; }

private:
    float valueAt (unsigned channel, uint32_t position) const noexcept;
    void clearExtremes() noexcept;

    alignas (16) float coefficients[128] = {};
    uint8_t* rings[maxChannels] = {};
    float maxima[maxChannels] = {};
    float minima[maxChannels] = {};
    uint32_t maxPositions[maxChannels] = {};
    uint32_t minPositions[maxChannels] = {};
    unsigned channelCount = 0;
    uint32_t byteCount = 0;
};
