#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

#include <atomic>

// The Tuner module's unit: passes the guitar through a smoothed mute and measures its pitch by
// timing falling zero crossings of a low-passed copy; publishes note class and deviation relative to
// a reference A of 410..480 Hz.
//
// Threads: processBlock [audio] writes the meters; getMeterValue [any] reads them (atomics).
class CNQFXTarnVst : public CNQFXRecordUnitVst
{
public:
    enum Parameter : VstInt32
    {
        kCalibration = 0,
        kMute,
        kLpfFc,
        kHpfFc,
        kDbUpdateTime,
        kShelfFc,
        kShelfGain, // tenths of a dB
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];

    struct TarnPitchState
    {
        VstInt32 minSpan;
        VstInt32 maxSpan;
        float toleranceRatio;
        float calibrationRatio;
        float lowPassPole;
        VstInt32 hypothesis;
        VstInt32 jitterLimit;
        VstInt32 confirmTolerance;
        VstInt32 samplesSinceCrossing;
        float filterState;
        VstInt32 previousSign;
        VstInt32 lastPeriod;
        VstInt32 consistentCount;
        VstInt32 requiredConsistent;
        VstInt32 failureCount;
        VstInt32 newPeriodFlag;
        VstInt32 failureLimit;
        float measuredSpan;
        float effectiveSpan;
        float noteNumber;
        VstInt32 noteClass;
        float deviation;
        FilterCoefficients shelf;    // designed, not applied (see the debug window)
        FilterCoefficients highPass; // designed, not applied
        float updateInterval;
        VstInt32 crossingIntervals[16];
        VstInt32 periodHistory[32];
        VstInt32 muted;       // MUTE as last stored
        float sampleRate;     // the rate the schedule and the note are counted in
        VstInt32 noteSerial;  // raised when the published note must be computed again
    };
    static const TarnPitchState kPitchTemplate;

    explicit CNQFXTarnVst (audioMasterCallback audioMaster);
    ~CNQFXTarnVst() override = default;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void getMeterValue (VstInt32 index, float* out) noexcept override; // [any]
    void loadDefaults() noexcept override;
    void resetState() noexcept override {}
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    void sampleRateChanged (float rate) noexcept override;

    // [audio] The analysis as the last block left it; read between blocks.
    const TarnPitchState& getPitchState() const noexcept { return *liveState<TarnPitchState>(); }
    double getMuteGain() const noexcept { return muteGain; }

private:
    void storeParameter (VstInt32 index, float value) noexcept;
    void designFilters() noexcept;
    // [audio] The analysis steps, on the live state.
    static void testHypothesis (TarnPitchState& p, VstInt32 n) noexcept;
    static void acceptPeriod (TarnPitchState& p, VstInt32 period) noexcept;
    static void confirmSpan (TarnPitchState& p) noexcept;
    void updateNote (TarnPitchState& p) noexcept;

    TarnPitchState* pitch = nullptr;
    VstInt32 values[kNumParameters] = {};
    float shelfGainDb = 0.0f;
    std::uint32_t updateCounter = 0;
    double muteGain = 0.0;
    // [audio] The span and rate the published note was computed from, and the serial it honoured.
    float lastNoteSpan = -2.0f;
    float lastNoteRate = 0.0f;
    VstInt32 seenNoteSerial = 0;
    std::atomic<float> meterNote { 0.0f };
    std::atomic<float> meterClass { -1.0f };
    std::atomic<float> meterDeviation { -0.5f };
};
