#pragma once

#include "externals/Kelpie/library/dsp/CRingFirFilter.h"

#include <cstdint>

// Symmetric FIR low-pass for DSD taken as +-1.0 samples, without a rate change: 73 taps at 2822400 Hz
// cutting at 68 kHz unless redesigned (any odd length up to 127). The default design sums to about
// 1.0034, so full modulation stays near +-1.0.
class CDsdFilter : public CRingFirFilter
{
public:
    static constexpr unsigned maxTaps = 127;
    static constexpr unsigned ringSize = 128;

    explicit CDsdFilter (int channels);
    ~CDsdFilter() override;

    void reset() override;
    // Answers frames; the output may be the input.
    unsigned process (float** input, float** output, unsigned frames) override;
    // Odd length (the lowest bit set), at most 127; keeps the history.
    void setFilter (int length, int sampleRate, int cutoffHz, double gainDb) override;

    // Filters the bytes' one-bit samples as +-1.0 into output; frames / 8 whole bytes; answers the
    // samples written.
    unsigned processDsdBytes (const unsigned char* const* input, float** output, unsigned frames);

    // getCoefficients: c[0] .. c[taps / 2], the first half and the centre of the symmetric design
    // (64 and padding, zero beyond the centre).
};
