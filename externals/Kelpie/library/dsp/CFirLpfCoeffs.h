#pragma once

#include "externals/Kelpie/library/dsp/CKaiserWindowCoeffs.h"

// Kaiser-windowed sinc low-pass: h[n] = g * (2 fc / fs) * sinc(2 pi fc (n - (N - 1) / 2) / fs) * w(n).
// Coefficients are computed on demand from the current parameters, in extended precision.
class CFirLpfCoeffs : public CKaiserWindowCoeffs
{
public:
    CFirLpfCoeffs();

    virtual long double getCoefficient (int n) const;
    virtual int setSampleRate (int fs);
    // Group delay of an odd-length design, in samples.
    virtual unsigned getDelay() const;

    void setCutoff (int fc);
    double setGainDb (double dB);
    void updateCutoff();

    int getSampleRate() const noexcept { return sampleRate; }
    int getCutoff() const noexcept { return cutoff; }
    double getGain() const noexcept { return gain; }

protected:
    long double lowpassCoefficient (int n) const;

    double normalizedCutoff = 0.11196145124716553;
    double angularCutoff = 0.35173727272334704;
    int sampleRate = 2822400;
    double samplePeriod = 1.0 / 2822400.0;
    int cutoff = 158000;
    double gain = 1.0;
};

// The designer of every polyphase bank: designs at factor x base rate and scales the coefficients by
// the factor, so that zero-stuffed interpolation keeps unit gain.
class COversamplingFilterCoeffs : public CFirLpfCoeffs
{
public:
    COversamplingFilterCoeffs() = default;

    int setFactor (int factor);
    long double getCoefficient (int n) const override;
    int setSampleRate (int rate) override;
    // Group delay in samples of the base rate.
    unsigned getDelay() const override;

    int getFactor() const noexcept { return static_cast<int> (oversamplingFactor); }

private:
    double oversamplingFactor = 1.0;
    int baseRate = 44100;
};
