#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

// The COMP MK pedal: a feed-forward compressor whose detector holds the peak of a rectified envelope
// over the current and the previous period (a period ends at a sign change of the input), with a
// stepped, period-synchronous attack, a slow release, fixed make-up gain, a DC blocker and LEVEL.
class CNQFXPdlCompMkVst final : public CNQFXPdlBaseVst
{
public:
    enum Parameter : VstInt32
    {
        kSens = 0,
        kLevel,
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 2;
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    struct CompState
    {
        float levelTarget, sensTarget;
        float envelopeCoefficient;
        std::int32_t shortestPeriod, longestPeriod;
        float threshold, attack, release, outputTrim, dcPole, loudness;
        // running state, cleared by loadDefaults and (but the smoothed values) resetState
        float detector, scaledInput, previousInput, envelope, runningPeak;
        std::int32_t periodCounter;
        float previousPeak, gainReduction, previousTarget, previousStage, previousOutput;
        float sensSmoothed, levelSmoothed;
    };

    explicit CNQFXPdlCompMkVst (audioMasterCallback audioMaster); // [message]

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const CompState& compState() const noexcept { return takenLiveState<CompState>(); }

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

private:
    void writeConstants() noexcept;

    CompState* state = nullptr;
};
