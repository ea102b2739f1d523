#pragma once

// The parameters of a dynamic control, as its owner's users set them.
class CDynamicControlParams
{
public:
    virtual ~CDynamicControlParams() = default;

    virtual float setGainDb (float dB) = 0;
    virtual float setPan (float pan) = 0;
    virtual int setDcCut (unsigned on) = 0;
    virtual void setFade (int fadeInCurve, float fadeInSeconds, int fadeOutCurve, float fadeOutSeconds) = 0;
    virtual float getGainDb() const = 0;
    virtual float getPan() const = 0;
    virtual int isDcCut() const = 0;
    virtual void getFade (int* fadeInCurve, float* fadeInSeconds, int* fadeOutCurve, float* fadeOutSeconds) const = 0;
};
