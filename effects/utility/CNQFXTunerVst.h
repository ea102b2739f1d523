#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

#include <atomic>
#include <cstdint>

// A complete tuner in unit form: passes its input (muted on request) and estimates the pitch from
// interpolated zero crossings, answering note and deviation as meters. Nothing in the program
// creates it; the Tuner module uses CNQFXTarnVst.
//
// Threads: calibration and mute are designed on the engine's threads and reach the block routine
// whole at the start of its next block; the analysis belongs to the audio thread, its results
// are atomics.
class CNQFXTunerVst : public CNQFXRecordUnitVst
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
    void getCount (VstInt32 which, VstInt32* out) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getMeterValue (VstInt32 index, float* out) noexcept override; // [any]
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterLabelImpl (VstInt32 index, char* label) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    void sampleRateChanged (float rate) noexcept override;

    void setCalibration (VstInt32 hz) noexcept;  // [message]
    void resetAnalysis() noexcept;                // [message] done at the start of the next block

    // What the block routine runs on: the designed half travels with every change, the analysis
    // behind it stays with the audio thread.
    struct TunerState
    {
        double rate;
        double calibration;
        double hpCoefficient, lpCoefficient;
        double longestPeriod, shortestPeriod, longestHalfWave;
        std::uint32_t muted;
        std::uint32_t analysisResets; // raised by resetAnalysis
        // [audio] only from here on.
        double muteGain;
        double hpMemory[4], lpMemory[4];
        double halfPeriodRing[kRingSize];
        double halfWaveCounter;
        double previousSample;
        double positivePeak, negativePeak;
        double noteDeviation;
        double noteValue;
        double previousEstimate;
        int ringIndex;
        int ringCount;
        int previousSign;
        int noteIndex;
        int holdCounter;
        std::uint32_t analysisResetsSeen;
    };

private:
    static void clearAnalysis (TunerState& s) noexcept;
    static void clearNote (TunerState& s) noexcept;
    static void resetCrossing (TunerState& s) noexcept;
    static void halfWaveEnded (TunerState& s, bool positive, double length) noexcept;
    static double findPeriod (const TunerState& s) noexcept;
    void publish (const TunerState& s) noexcept;

    TunerState* design = nullptr; // [writer]
    std::atomic<float> meterValue { 0.0f }, meterIndex { -1.0f }, meterDeviation { 0.0f };
};
