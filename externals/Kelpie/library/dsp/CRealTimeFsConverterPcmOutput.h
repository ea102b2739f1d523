#pragma once

#include <cstdint>
#include <memory>

class CDecimationFilter;
class CFsCwInterpolation;

// The file player's rate converter: an optional decimation stage for PCM at DSD rates, then a
// polyphase interpolator to the output rate. Equal rates copy the block with no delay.
class CRealTimeFsConverterPcmOutput
{
public:
    explicit CRealTimeFsConverterPcmOutput (int channels);
    virtual ~CRealTimeFsConverterPcmOutput();

    CRealTimeFsConverterPcmOutput (const CRealTimeFsConverterPcmOutput&) = delete;
    CRealTimeFsConverterPcmOutput& operator= (const CRealTimeFsConverterPcmOutput&) = delete;

    // True when the pair changed and the stages were designed anew; false for the same pair and for a
    // rate of 0, which is refused and leaves the converter as it was.
    bool setSampleRates (unsigned inputRate, unsigned outputRate);
    bool isConverting() const noexcept { return inputRate != outputRate; }
    // Output buffers hold ceil(frames * U / S) + 1 frames when interpolating, ceil(frames / F) when
    // only decimating. The decimation stage runs in place on the input.
    unsigned process (float** input, float** output, unsigned frames);
    // Delay of the stages in use, in seconds.
    double getLatency() const;
    void reset();
    void replan();

    bool isInterpolating() const noexcept { return interpolating; }
    bool isDecimating() const noexcept { return decimating; }
    unsigned getInputRate() const noexcept { return inputRate; }
    unsigned getOutputRate() const noexcept { return outputRate; }
    const CFsCwInterpolation& getInterpolator() const noexcept { return *interpolator; }
    const CDecimationFilter& getDecimator() const noexcept { return *decimator; }

private:
    std::unique_ptr<CFsCwInterpolation> interpolator;
    std::unique_ptr<CDecimationFilter> decimator;
    bool interpolating = false;
    bool decimating = false;
    unsigned inputRate = 44100;
    unsigned outputRate = 44100;
    int channels = 0;
};
