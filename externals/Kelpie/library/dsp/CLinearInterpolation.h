#pragma once

// Upsampler by a small integer factor (1 to 32) that draws straight lines between consecutive input
// samples; the output lags the input by one input sample.
class CLinearInterpolation
{
public:
    static constexpr int maxChannels = 8;
    static constexpr int maxFactor = 32;

    explicit CLinearInterpolation (int channels);
    virtual ~CLinearInterpolation();

    CLinearInterpolation (const CLinearInterpolation&) = delete;
    CLinearInterpolation& operator= (const CLinearInterpolation&) = delete;

    // Cut to 1 .. 32; clears the last samples; returns the factor in force.
    int setFactor (int factor);
    int getFactor() const noexcept { return factor; }
    void reset();
    // Writes frames * factor samples per channel; null channels are skipped.
    int process (float** input, float** output, int frames);

private:
    float* weights = nullptr;
    float* lastSamples = nullptr;
    int channelCount = 0;
    int factor = 1;
};
