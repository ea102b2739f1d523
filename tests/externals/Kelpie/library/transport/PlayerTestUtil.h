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

// Renders blocks until `want` frames came from the file or `seconds` pass; the frames of channel 0
// (and 1) that render answered as real, in order.
struct Rendered
{
    std::vector<float> left, right;
    int blocksWithData = 0;
};
Rendered renderFrames (CAudioFilePlayerPcmOutput& p, size_t want, int block = 512, double seconds = 20.0);
// Waits until the priming gate opens (or the time runs out).
bool waitPrimed (CAudioFilePlayerPcmOutput& p, double seconds = 20.0);
} // namespace kelpie::test
