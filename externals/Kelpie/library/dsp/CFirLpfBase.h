#pragma once

#include "externals/Kelpie/library/dsp/CFirLpfCoeffs.h"

#include <memory>

// Common base of the FIR filters: owns one designer and forwards the design parameters to it. The
// subclasses build their own coefficient tables from it in their set-up operations.
class CFirLpfBase
{
public:
    CFirLpfBase() = default;
    virtual ~CFirLpfBase() = default;

    CFirLpfBase (const CFirLpfBase&) = delete;
    CFirLpfBase& operator= (const CFirLpfBase&) = delete;

    virtual unsigned getUpFactor() const { return 1; }
    virtual unsigned getDownFactor() const { return 1; }
    virtual void reset() = 0;
    // Returns the frames written to each output channel.
    virtual unsigned process (float** input, float** output, unsigned frames) = 0;
    virtual void setFilter (int length, int sampleRate, int cutoffHz, double gainDb);

    unsigned getDelay() const;
    double setAttenuation (double dB);
    int setBesselTerms (int k);
    const CFirLpfCoeffs* getDesigner() const noexcept { return designer.get(); }

protected:
    std::unique_ptr<CFirLpfCoeffs> designer;
};
