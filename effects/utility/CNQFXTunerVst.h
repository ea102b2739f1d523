#pragma once

#include "effects/framework/CNQFXVst.h"

#include <atomic>

// A complete tuner in unit form: passes its input (muted on request) and estimates the pitch from
// interpolated zero crossings, answering note and deviation as meters. Nothing in the program
// creates it; the Tuner module uses CNQFXTarnVst.
class CNQFXTunerVst : public CNQFXVst
{
public:
    enum Parameter : VstInt32
    {
        kCalibration = 0,
        kMute,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];
    static constexpr int kRingSize = 64;

    explicit CNQFXTunerVst (audioMasterCallback audioMaster);
    ~CNQFXTunerVst() override = default;

    void processVariantImpl (float** in, float** out, VstInt32 frames) noexcept override;
    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept override;
    void getCount (VstInt32 which, VstInt32* out) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getMeterValue (VstInt32 index, float* out) noexcept override; // [any]
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterLabelImpl (VstInt32 index, char* label) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    void getParameterNameImpl (VstInt32 index, char* name) noexcept override;
    void sampleRateChanged (float rate) noexcept override;

    void setCalibration (VstInt32 hz) noexcept;
    void resetAnalysis() noexcept;

private:
    void clearNote() noexcept;
    void resetCrossing() noexcept;
    void halfWaveEnded (bool positive, double length) noexcept;
    double findPeriod() const noexcept;
    void publish() noexcept;

    double rate = 44100.0;
    double calibration = 440.0;
    bool muted = false;
    double muteGain = 0.0;
    double hpCoefficient = 0.0, lpCoefficient = 0.0;
    double hpMemory[4] = {}, lpMemory[4] = {};
    double longestPeriod = 0.0, shortestPeriod = 0.0, longestHalfWave = 0.0;
    double halfPeriodRing[kRingSize] = {};
    int ringIndex = 0;
    int ringCount = 0;
    double halfWaveCounter = 0.0;
    double previousSample = 0.0;
    int previousSign = 1;
    double positivePeak = 0.0, negativePeak = 0.0;
    int noteIndex = -1;
    double noteDeviation = 0.0;
    double noteValue = 0.0;
    double previousEstimate = 0.0;
    int holdCounter = 0;
    std::atomic<float> meterValue { 0.0f }, meterIndex { -1.0f }, meterDeviation { 0.0f };
};
