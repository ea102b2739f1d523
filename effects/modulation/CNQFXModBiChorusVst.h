#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct ModBiChorusParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float lfoSmoothing;
    float highPassB0, highPassB1, highPassA1;
    float dryGain;
    float mixTarget;
    float minDelaySeconds, sweepSeconds;
    std::int32_t lfo2PhaseOffset;
    std::int32_t parallelMode;
    float lfo1RateTarget, lfo2RateTarget;
    float depthComplementTarget;
    float feedbackTarget;
};

struct ModBiChorusRunning
{
    std::uint32_t seenReset, seenDefaults;
    std::int32_t lfo1Phase, lfo2Phase;
    float readFractionA, readFractionB;
    float sweepPositionA, sweepPositionB;
    float highPassXA, highPassYA, highPassXB, highPassYB;
    float pendingWriteA, pendingWriteB;
    float readNewerA, readOlderA, readNewerB, readOlderB;
    std::uint32_t writeIndex;
    float lfo1Rate, depthComplement, feedbackGain, lfo2Rate, mixGain;
    // What outlives a reset.
    void keepAcrossReset (const ModBiChorusRunning& kept) noexcept
    {
        lfo1Rate = kept.lfo1Rate;
        depthComplement = kept.depthComplement;
        feedbackGain = kept.feedbackGain;
        lfo2Rate = kept.lfo2Rate;
        mixGain = kept.mixGain;
    }
};

struct ModBiChorusState
{
    ModBiChorusParams p;
    ModBiChorusRunning r;
};

// The "BI CHORUS" model: two chorus units in series or in parallel.
class CNQFXModBiChorusVst final : public CNQFXStatefulModelVst<ModBiChorusState>
{
public:
    explicit CNQFXModBiChorusVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    static constexpr VstInt32 kStart = 7;
    static constexpr VstInt32 kEnd = 8;

    void loadDefaults() noexcept override;

protected:
    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const ModBiChorusParams& p, ModBiChorusRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    SampleRing memory { 8192, 2 };
};
