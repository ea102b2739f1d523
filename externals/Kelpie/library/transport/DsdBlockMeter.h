#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class CDecimationFilter;
class CSimpleBufferPcm;

// Peak meter of the DSD player and recorder: expands blocks of DSD bytes to +-1 samples, decimates them
// by 64 to 44.1 kHz (193 taps, 60 dB) and raises each channel's peak to the block's level in half-dB
// steps, relative to half modulation. Allocates only when built, so the audio thread may measure.
class DsdBlockMeter
{
public:
    DsdBlockMeter (unsigned channels, unsigned sliceFrames);
    ~DsdBlockMeter();

    DsdBlockMeter (const DsdBlockMeter&) = delete;
    DsdBlockMeter& operator= (const DsdBlockMeter&) = delete;

    void reset() noexcept;
    // Null channels are skipped; peaks holds one value per channel.
    void measure (const uint8_t* const* bytes, unsigned count, std::atomic<float>* peaks) noexcept;

private:
    unsigned channels;
    unsigned sliceFrames;
    std::unique_ptr<CSimpleBufferPcm> buffer;
    std::unique_ptr<CDecimationFilter> filter;
};
