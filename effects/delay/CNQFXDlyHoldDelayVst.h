#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct DlyHoldDelayParams
{
    std::uint32_t resetSerial, defaultsSerial;
    std::int32_t reverseMode;
    std::int32_t holdSign;
    float holdCoefficient;
    float dryGain;
    float mixTarget;
    float delaySamples;
    float feedbackTarget;
    float toneTarget;
    float inputTarget;
};

struct DlyHoldDelayRunning
{
    std::uint32_t seenReset, seenDefaults;
    float loopGain, toneState, loopGainGlide, reverseEnvelope;
    float recordSample, outputTap, feedbackTap;
    std::int32_t outputReadIndex, feedbackReadIndex;
    float inputGain, feedbackGain, toneCoefficient, mixGain;
    std::int32_t writeIndex;
    std::int32_t holdCounter;
    float gate; // the reverse segments' gate of the last sample
    // What outlives a reset.
    void keepAcrossReset (const DlyHoldDelayRunning& kept) noexcept
    {
        inputGain = kept.inputGain;
        feedbackGain = kept.feedbackGain;
        toneCoefficient = kept.toneCoefficient;
        mixGain = kept.mixGain;
        holdCounter = kept.holdCounter;
    }
};

struct DlyHoldDelayState
{
    DlyHoldDelayParams p;
    DlyHoldDelayRunning r;
};

// The hold and reverse delays: one mono line of up to 8 s with feedback, a HOLD switch that sets
// the loop gain to exactly 1, and (REVERSE DELAY) output segments read backwards.
class CNQFXDlyHoldDelayVst : public CNQFXStatefulModelVst<DlyHoldDelayState>
{
public:
    static constexpr std::uint32_t kMemorySamples = 524288; // 2 MB

    void loadDefaults() noexcept override;

protected:
    CNQFXDlyHoldDelayVst (audioMasterCallback audioMaster, const TableModelSpec& spec, bool reverse);

    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const DlyHoldDelayParams& p, DlyHoldDelayRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    enum Role : std::uint8_t
    {
        kTime,
        kFeedback,
        kTone,
        kMix,
        kHold,
        kFactor,
        kInput,
        kHoldInt,
        kNone
    };
    const bool reverse;
    Role roles[kMaxParameters] = {};
    SampleRing memory { kMemorySamples, 1 };
};
