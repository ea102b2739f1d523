#pragma once

// The oversampled gain, clip and decimation stage of the drives and METAL DIST over a run of input
// samples, one input sample to a lane: four lanes with SSE2 on every x86-64 processor, eight with
// AVX2 where the processor has it. Both forms do each sample's arithmetic as the one-sample form
// did it (the same operations in the same order), so they give the same bits.

#include <cstdint>

struct CNQFXPdlClipLanes
{
    static constexpr int kRun = 64;    // input samples a run takes at most
    static constexpr int kBefore = 3;  // samples of history in front of a run
    static constexpr int kSpare = 8;   // lanes a last, partial vector reads or writes past the run
    static constexpr int kLength = kBefore + kRun + kSpare;

    // tap[k][j]: sub-sample k's tap for the input j samples back (u, u1, u2, u3).
    float interpolation[4][4];
    // decimation[q][j]: the tap for sub-sample 3 - q of the sample j back.
    float decimation[4][4];
    float boost; // 16 x 2^(shift + 1), a power of two
    alignas (32) float inputs[kLength];     // the run's inputs, the three before in front
    alignas (32) float clipped[4][kLength]; // sub-sample k of each input, the three before in front
};

// y[i] = the decimated sample for inputs[kBefore + i] at gain g[i], times scale, times level[i], for
// i below n (n <= kRun). g, level and y hold kRun + kSpare floats: a last, partial vector reads g and
// level past n and writes y there.
void clipLanesNarrow (CNQFXPdlClipLanes& d, const float* g, float scale, const float* level, float* y, int n) noexcept;
// The same eight lanes to a vector; only where the processor has AVX2.
void clipLanesWide (CNQFXPdlClipLanes& d, const float* g, float scale, const float* level, float* y, int n) noexcept;

// Whether this processor runs the eight-lane form.
bool clipLanesWideAvailable() noexcept;

// A unit's choice of form: the eight-lane one where the processor has it. Tests turn it off to
// compare both forms. [between blocks]
class CNQFXPdlClipLanesChoice
{
public:
    [[nodiscard]] bool runsWideLanes() const noexcept { return wideLanes; }
    void setWideLanes (bool on) noexcept { wideLanes = on && clipLanesWideAvailable(); }

protected:
    bool wideLanes = clipLanesWideAvailable();
};
