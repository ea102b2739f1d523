#pragma once

#include "externals/Kelpie/library/dsp/CFirLpfBase.h"

#include <cstdint>

class COversamplingFilterCoeffs;

// Polyphase filter bank: one long low-pass designed at L times the input rate, split into L + 1 phase
// arrays (array L is array 0 one input sample later, the right-hand neighbour of the last phase), and
// one history ring of 1024 samples per channel. Subclasses choose how positions map to phases.
class CFscBase : public CFirLpfBase
{
public:
    static constexpr unsigned maxChannels = 8;
    static constexpr unsigned maxPhases = 511;
    static constexpr unsigned ringSize = 1024;

    explicit CFscBase (int channels);
    ~CFscBase() override;

    unsigned getUpFactor() const override { return unitsPerInput; }
    unsigned getDownFactor() const override { return step; }
    void reset() override;
    virtual void design (int taps, int inputRate, int cutoffHz, int phases, int step, double gainDb);

    unsigned getChannelCount() const noexcept { return channelCount; }
    unsigned getPhaseCount() const noexcept { return phaseCount; }
    unsigned getCoefficientsPerPhase() const noexcept { return perPhase; }
    // Phase array k (0 .. L), perPhase floats; null before the first design.
    const float* getPhase (unsigned k) const noexcept { return k <= phaseCount ? phases[k] : nullptr; }
    unsigned getCarriedPhase() const noexcept { return carriedPhase; }

protected:
    // Walks the bank over a block: U phase units per input sample, S units per output. With a fraction
    // mask the output interpolates between the two phases that bracket the position. Splits the block
    // so that positions never pass 2^32. Null input channels read silence, null outputs are skipped.
    unsigned runBank (float** input, float** output, unsigned frames);

    COversamplingFilterCoeffs& oversamplingDesigner() noexcept;

    // History layout: the sample pushed at write position w sits at index ringMask - w and again
    // ringSize further on, so the newest P samples (newest first) are the contiguous run windowOf (w)
    // for any P up to ringSize, and a phase's sum is one forward dot product.
    void pushTo (float* ring, uint32_t w, float x) const noexcept
    {
        const uint32_t i = ringMask - w;
        ring[i] = x;
        ring[i + ringSize] = x;
    }
    const float* windowOf (const float* ring, uint32_t w) const noexcept { return ring + (ringMask - w); }
    // Sum of x[j] * h[j] over P (a multiple of 4) taps in four lanes j mod 4, added as
    // (a0 + a1) + (a2 + a3); the vector and scalar forms give the same bits.
    static float dotNewestFirst (const float* x, const float* h, uint32_t P) noexcept;
    // Two histories against two phase arrays at once: sums = x0.h0, x0.h1, x1.h0, x1.h1, each with the
    // bits of dotNewestFirst.
    static void dotPairNewestFirst (const float* x0, const float* x1, const float* h0, const float* h1, uint32_t P,
                                    float* sums) noexcept;

    float* phases[maxPhases + 1] = {};
    float* rings[maxChannels] = {};
    unsigned channelCount = 0;
    uint32_t writePosition = 0;
    uint32_t carriedPhase = 0;
    uint32_t ringMask = ringSize - 1;
    uint32_t perPhase = 0;
    uint32_t unitsPerInput = 1;
    uint32_t step = 1;
    float fractionScale = 1.0f;
    uint32_t fractionMask = 0xFFFFFFFFu;
    unsigned phaseCount = 0;
    unsigned phaseShift = 0;

private:
    unsigned runChunk (float* const* input, float* const* output, unsigned frames);
    void freePhases() noexcept;
};
