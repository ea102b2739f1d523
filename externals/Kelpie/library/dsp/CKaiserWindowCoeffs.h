#pragma once

// Kaiser window of a given length, its shape parameter beta taken from a stop-band attenuation by
// Kaiser's rule. I0 is the truncated power series with a settable number of terms, so the window is
// reproducible to the last bit whatever the platform's Bessel function does.
class CKaiserWindowCoeffs
{
public:
    CKaiserWindowCoeffs();
    virtual ~CKaiserWindowCoeffs() = default;

    virtual void setLength (int n);
    // 0 at or beyond the length; 1 at the centre.
    virtual long double getWindow (int n) const;

    double setAttenuation (double dB);
    int setBesselTerms (int k);
    double besselI0 (double x) const;
    void updateBeta();
    void updateNormalization();

    int getLength() const noexcept { return length; }
    double getBeta() const noexcept { return beta; }
    double getAttenuation() const noexcept { return attenuation; }
    int getBesselTerms() const noexcept { return seriesTerms; }

    // Kaiser's rule: 0 up to 21 dB, the empirical power law below 50 dB, linear above.
    static double betaForAttenuation (double dB) noexcept;

protected:
    long double besselI0Long (long double x) const;

    int length = 48;
    double centre = 23.5;
    double beta = 7.85726;
    double normalization = 1.0;
    double inverseSpan = 1.0 / 47.0;
    double attenuation = 80.0;
    int seriesTerms = 15;
};
