#pragma once

#include "common/timepitch/CPKTimeStretcher.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand
{
class RubberBandStretcher;
}

// The player's stretcher over the Rubber Band library in its real-time mode, on the caller's thread
// (no threads of its own). At tempo = pitch = 1 it copies its input until the first other factor
// since the last reset; from then on the library carries the stream until the next reset, so that
// no frame is lost or repeated at the change.
class CPKRubberBandStretcher final : public CPKTimeStretcher
{
public:
    // Allocates everything; `maxBlockFrames` is the largest output block `process` is asked for.
    CPKRubberBandStretcher (int channels, double sampleRate, int maxBlockFrames);
    ~CPKRubberBandStretcher() override;

    void setFactors (float stretchRatio, float pitch) noexcept override;
    int getFramesNeeded (int outFrames) noexcept override;
    int getInputPosition() const noexcept override;
    void process (const float* const* in, int inFrames, float* const* out, int outFrames) noexcept override;
    void reset() noexcept override;
    int getMaxBlockFrames() const noexcept override { return maxBlock; }

    // Output frames that had to be filled with silence because the library had not produced them
    // yet; stays 0 in a healthy stream (tests read it).
    int64_t getShortfallFrames() const noexcept { return shortfall; }
    // Input frames fed beyond the heard position so that every block finds its output ready.
    int getLeadFrames() const noexcept { return lead; }
    // The most frames (silence of the start pad and music) the library was handed within one block,
    // from `getFramesNeeded` to the end of `process`, since construction: what one audio callback
    // asks of the library (tests read it; the time is the benchmark's).
    int getLargestBlockWork() const noexcept { return largestBlockWork; }
    // The library's options, for a benchmark that times the library's own steps.
    static int libraryOptions() noexcept;

private:
    void engage() noexcept;
    void feed (const float* const* in, int frames) noexcept;
    void collect() noexcept;
    void endBlock() noexcept;

    const int channels;
    const int maxBlock;
    const int maxProcess;
    int lead = 0;
    std::unique_ptr<RubberBand::RubberBandStretcher> engine;

    double ratio = 1.0, pitchScale = 1.0;
    bool engaged = false;
    double inputTime = 0.0; // input moment of the next output frame
    int64_t fed = 0;        // input frames taken since reset
    int discard = 0;        // start delay still to be dropped from the library's output
    int64_t shortfall = 0;
    int blockWork = 0, largestBlockWork = 0;

    // Output the library produced ahead of the blocks.
    std::vector<float> fifoStorage;
    float* fifo[maxChannels] {};
    int fifoCapacity = 0, fifoFill = 0;
    std::vector<float> scratchStorage;
    float* scratch[maxChannels] {};
    const float* zeros[maxChannels] {};
    std::vector<float> zeroStorage;
};
