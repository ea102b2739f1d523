#pragma once

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/transport/CAudioFilePlayerPcmOutput.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace kelpie::test
{
// An open input whose sample k of every channel is (k + 1) * 2^-24 (channel c adds c * 0.25), so
// a rendered sample tells the frame it came from. Thread-safe, as the player reads it on its thread.
class RampInput : public CAudioPlayerInput
{
public:
    RampInput (uint32_t rate, uint16_t channels, int64_t frames) : rate (rate), channels (channels), frames (frames) {}

    bool isOpen() const override { return open.load(); }
    uint32_t getSampleRate() const override { return rate; }
    uint16_t getBitsPerSample() const override { return 32; }
    uint16_t getNumChannels() const override { return channels; }
    int64_t getLengthFrames() const override { return frames; }
    int64_t getPositionFrames() const override { return position.load(); }
    int64_t setPositionFrames (int64_t f) override
    {
        position.store (f < 0 ? 0 : (f > frames ? frames : f));
        return position.load();
    }
    uint32_t readFloat (float* const* ch, uint32_t count, uint32_t offset) override;

    static float valueAt (int64_t frame, int channel = 0)
    {
        return static_cast<float> (frame + 1) * 5.9604644775390625e-08f + 0.25f * channel;
    }
    static int64_t frameOf (float v) { return static_cast<int64_t> (v / 5.9604644775390625e-08f + 0.5f) - 1; }

    std::atomic<bool> open { true };

private:
    uint32_t rate;
    uint16_t channels;
    int64_t frames;
    std::atomic<int64_t> position { 0 };
};

// An open 1-bit input whose byte k of channel c is patternByte (k, c) and whose length is `bytes`
// bytes (8 samples each) per channel. Thread-safe.
class DsdPatternInput : public CAudioPlayerInput
{
public:
    DsdPatternInput (uint16_t channels, int64_t bytes, uint8_t constant = 0, bool useConstant = false)
        : channels (channels), bytes (bytes), constant (constant), useConstant (useConstant)
    {
    }

    bool isOpen() const override { return true; }
    uint32_t getSampleRate() const override { return 2822400; }
    uint16_t getBitsPerSample() const override { return 1; }
    uint16_t getNumChannels() const override { return channels; }
    int64_t getLengthFrames() const override { return bytes * 8; }
    int64_t getPositionFrames() const override { return position.load(); }
    int64_t setPositionFrames (int64_t f) override
    {
        f = (f < 0 ? 0 : (f > bytes * 8 ? bytes * 8 : f)) & ~int64_t { 7 };
        position.store (f);
        return f;
    }
    uint32_t readDsd (uint8_t* const* ch, uint32_t bitCount, uint32_t bitOffset) override;

    static uint8_t patternByte (int64_t k, int c) { return static_cast<uint8_t> ((k * 37 + c * 101 + (k >> 8)) & 0xFF); }

private:
    uint16_t channels;
    int64_t bytes;
    uint8_t constant;
    bool useConstant;
    std::atomic<int64_t> position { 0 };
};

// Renders blocks until `want` frames came from the file or `seconds` pass; the frames of channel 0
// (and 1) that render answered as real, in order.
struct Rendered
{
    std::vector<float> left, right;
    int blocksWithData = 0;
};
Rendered renderFrames (CAudioFilePlayerPcmOutput& p, size_t want, int block = 512, double seconds = 20.0);
// Preemptions and page faults of the calling thread: time the kernel took, not time render spent.
long kernelInterruptions();
// Waits until the priming gate opens (or the time runs out).
bool waitPrimed (CAudioFilePlayerBase& p, double seconds = 20.0);
} // namespace kelpie::test
