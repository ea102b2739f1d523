#pragma once

#include "common/timepitch/CPKTimeStretcher.h"

#include <cstdint>
#include <vector>

// A stretcher whose every frame can be worked out by hand: it resamples its input by linear
// interpolation at the tempo (ignoring pitch), with no delay and no lead. Tests of the player use it
// so that positions, ring reads and loop wraps have exact expected values; it also records the
// factors and calls it was given.
class CPKFakeTimeStretcher final : public CPKTimeStretcher
{
public:
    explicit CPKFakeTimeStretcher (int maxBlockFrames = 512);

    void setFactors (float stretchRatio, float pitch) noexcept override;
    int getFramesNeeded (int outFrames) noexcept override;
    int getInputPosition() const noexcept override;
    void process (const float* const* in, int inFrames, float* const* out, int outFrames) noexcept override;
    void reset() noexcept override;
    int getMaxBlockFrames() const noexcept override { return maxBlock; }

    float lastRatio = 1.0f, lastPitch = 1.0f;
    int resets = 0, processCalls = 0;
    int64_t framesFed = 0;

private:
    const int maxBlock;
    double ratio = 1.0;
    double inputTime = 0.0; // input moment of the next output frame
    // Input frames kept for interpolation: frame (fed - kept.size / 2 + i).
    std::vector<float> history[maxChannels];
    int64_t historyStart = 0;
};
