/*
 * Keeps a sliding window of input for each channel and reads it at fractional input times, 1 /
 * ratio apart. A block runs as getFramesNeeded, then process with that many frames. Both rely on
 * inputTime, framesFed and historyStart, which count input frames from the last reset and must
 * move together.
 */
#include "common/timepitch/CPKFakeTimeStretcher.h"

#include <algorithm>
#include <cmath>

CPKFakeTimeStretcher::CPKFakeTimeStretcher (int maxBlockFrames) : maxBlock (std::max (1, maxBlockFrames))
{
    // Room for eight blocks, so that inserting need not allocate: at ratio 0.5 a block takes about
    // two blocks of input.
    for (auto& h : history)
        h.reserve (static_cast<size_t> (8 * maxBlock + 16));
}

void CPKFakeTimeStretcher::setFactors (float stretchRatio, float pitch) noexcept
{
    if (std::isfinite (stretchRatio))
        ratio = std::clamp (static_cast<double> (stretchRatio), 0.5, 2.0);
    // Recorded as given, before clamping and even when not finite.
    lastRatio = stretchRatio;
    lastPitch = pitch;
}

int CPKFakeTimeStretcher::getFramesNeeded (int outFrames) noexcept
{
    // Enough input that the last output frame's right neighbour is there.
    const double lastTime = inputTime + (outFrames - 1) / ratio;
    // At ratio 1 a first block of 4 ends at time 3, so until is 5 and 5 frames are needed; the
    // next block needs 4, because the extra neighbour is already held.
    const int64_t until = static_cast<int64_t> (std::floor (lastTime)) + 2;
    return static_cast<int> (std::max<int64_t> (0, until - framesFed));
}

int CPKFakeTimeStretcher::getInputPosition() const noexcept { return static_cast<int> (std::floor (inputTime)); }

void CPKFakeTimeStretcher::process (const float* const* in, int inFrames, float* const* out, int outFrames) noexcept
{
    ++processCalls;
    for (int c = 0; c < maxChannels; ++c)
        history[c].insert (history[c].end(), in[c], in[c] + inFrames);
    framesFed += inFrames;
    const auto size = static_cast<int64_t> (history[0].size());
    for (int k = 0; k < outFrames; ++k)
    {
        const double t = inputTime + k / ratio;
        // Input time counts from the reset, the window from historyStart, hence the subtraction; a
        // frame outside the window reads as silence.
        const int64_t i = static_cast<int64_t> (std::floor (t)) - historyStart;
        const float frac = static_cast<float> (t - std::floor (t));
        for (int c = 0; c < maxChannels; ++c)
        {
            const float a = i >= 0 && i < size ? history[c][static_cast<size_t> (i)] : 0.0f;
            const float b = i + 1 >= 0 && i + 1 < size ? history[c][static_cast<size_t> (i + 1)] : 0.0f;
            out[c][k] = a + frac * (b - a);
        }
    }
    inputTime += outFrames / ratio;
    // Keep only what the next block may still interpolate from.
    const int64_t keepFrom = std::min<int64_t> (static_cast<int64_t> (std::floor (inputTime)) - historyStart, size);
    // With 5 frames held and inputTime at 4, four are dropped and frame 4 stays as the next left
    // neighbour. The limit to size keeps the erase inside the window when too little was fed.
    if (keepFrom > 0)
    {
        for (auto& h : history)
            h.erase (h.begin(), h.begin() + static_cast<std::ptrdiff_t> (keepFrom));
        historyStart += keepFrom;
    }
}

void CPKFakeTimeStretcher::reset() noexcept
{
    ++resets;
    // The clock, the fed count and the window restart together; the ratio and the recorded factors
    // stay.
    inputTime = 0.0;
    framesFed = 0;
    historyStart = 0;
    for (auto& h : history)
        h.clear();
}
