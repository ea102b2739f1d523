#pragma once

#include <cstdint>

class CSdm5thCIFB;

// Root of the offline converters: a chain of filter stages (and, for DSD output, a modulator) built for
// one pair of rates and one channel count. Output rate = input rate x up factor / down factor.
class CConverterDspBase
{
public:
    explicit CConverterDspBase (int channels) : numChannels (channels) {}
    virtual ~CConverterDspBase() = default;

    CConverterDspBase (const CConverterDspBase&) = delete;
    CConverterDspBase& operator= (const CConverterDspBase&) = delete;

    virtual unsigned getDownFactor() const = 0;
    virtual unsigned getUpFactor() const = 0;
    // The chain's delay in input frames.
    virtual unsigned getLatency() const = 0;
    // Clears every stage's history; the designs stay.
    virtual void reset() = 0;

    int getNumChannels() const noexcept { return numChannels; }
    // False for a chain that cannot run as built (a channel count its buffers cannot hold, or a
    // chunk of no frames); such a chain processes nothing.
    bool isUsable() const noexcept { return usable; }

protected:
    int numChannels;
    bool usable = true;
};

class CConverterPcmOutputDspBase : public CConverterDspBase
{
public:
    using CConverterDspBase::CConverterDspBase;
    // Answers the output frames per channel.
    virtual unsigned process (float** input, float** output, unsigned frames) = 0;
};

// DSD output: process writes packed bytes and answers one-bit samples per channel. The modulator
// calls reach the modulator alone, outside the filter stages, and give neutral answers without one.
class CConverterDsdOutputDspBase : public CConverterDspBase
{
public:
    using CConverterDspBase::CConverterDspBase;
    virtual unsigned process (float** input, unsigned char** output, unsigned frames) = 0;

    // The plain fifth-order modulation of the input at the input rate, skipping a front end's filter
    // or interpolator. Without a modulator, idle bytes and 0.
    unsigned modulate (float** input, unsigned char** output, unsigned frames);
    float getSdmIntegratorValue (int stage, int channel) const;
    bool setSdmDither (bool on);
    bool isSdmOverloaded();
    float getSdmInputLevelDb (int channel);
    void resetSdm();

    CSdm5thCIFB* getSdm() const noexcept { return sdm; }

protected:
    CSdm5thCIFB* sdm = nullptr;
};
