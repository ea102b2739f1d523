#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct ModChorusParams
{
    std::uint32_t resetSerial;
    std::uint32_t defaultsSerial;
    std::uint32_t retriggerSerial; // each TRIGGER restarts the LFO once
    float feedB0, feedB1, feedB2, feedA1, feedA2;
    float lfoSmoothing;
    float dryGain;
    float mixTarget;
    float dryGainRight, wetGainRight;
    float minDelaySeconds;
    float sweepSeconds;
    std::int32_t cubicSweep;
    std::int32_t outputMode;
    float startPhase;
    float wetHighPassB0, wetHighPassB1, wetHighPassA1;
    float feedbackTarget;
    float lfoRateTarget;
    float manualTarget;
    float depthComplementTarget;
};

struct ModChorusRunning
{
    std::uint32_t seenReset, seenDefaults, seenRetrigger;
    std::int32_t lfoPhase;
    float sweepPosition;
    float highPassX1, highPassY1;
    float feedX1, feedX2, feedU1, feedU2;
    float readSampleNewer, readSampleOlder, readFraction;
    float pendingWrite;
    std::uint32_t writeIndex;
    float lfoRate, depthComplement, feedbackGain, manualPosition, mixGain;
    // What outlives a reset.
    void keepAcrossReset (const ModChorusRunning& kept) noexcept
    {
        *this = kept;
        lfoPhase = 0;
        sweepPosition = 0.0f;
        highPassX1 = highPassY1 = 0.0f;
        feedX1 = feedX2 = feedU1 = feedU2 = 0.0f;
        readSampleNewer = readSampleOlder = readFraction = pendingWrite = 0.0f;
        writeIndex = 0;
    }
};

struct ModChorusState
{
    ModChorusParams p;
    ModChorusRunning r;
};

// The Chorus family: one modulated mono delay line; the models differ only in data (ChorusVoicing
// and their tables).
class CNQFXModChorusVst : public CNQFXStatefulModelVst<ModChorusState>
{
public:
    static constexpr std::uint32_t kMemorySamples = 131072; // 512 KB

    enum class ModeMapping : std::uint8_t
    {
        none,
        classicGains,  // MODE sets the dry and wet gains of the two sides
        outputRouting, // MODE sets the output routing
    };

    struct ChorusVoicing
    {
        float minDelaySeconds;
        float sweepSeconds;
        std::int32_t cubicSweep;
        std::int32_t outputMode;
        float dryGain;
        float feedB0, feedB1, feedB2, feedA1, feedA2;
        float wetHighPassB0, wetHighPassB1, wetHighPassA1;
        ModeMapping mode;
        bool squaredDepth; // DEPTH narrows the sweep from the TIME position (the modulated delay)
        bool keepsRetrigger; // loadDefaults leaves the trigger and its offset as they are
    };

    void loadDefaults() noexcept override;

protected:
    CNQFXModChorusVst (audioMasterCallback audioMaster, const TableModelSpec& spec, const ChorusVoicing& voicing);

    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const ModChorusParams& p, ModChorusRunning& r, float** in, float** out, VstInt32 frames) noexcept override;
    // Restored defaults restart the LFO at the next trigger, unless the voicing keeps the trigger.
    void defaultsRestored (const ModChorusRunning& before, const ModChorusParams& p, ModChorusRunning& r) const noexcept override;

private:
    enum Role : std::uint8_t
    {
        kSpeed,
        kDepth,
        kManual,
        kTime,
        kResonance,
        kFeedback,
        kOffset,
        kMix,
        kMode,
        kTrigger,
        kFactor,
        kLfoLpfFc,
        kNone
    };
    void applyVoicing (bool keepRetrigger) noexcept;

    const ChorusVoicing voicing;
    Role roles[kMaxParameters] = {};
    SampleRing memory { kMemorySamples, 1 };
};
