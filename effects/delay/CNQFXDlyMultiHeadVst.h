#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct DlyMultiHeadParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float inputTarget;
    std::int32_t delaySamples;
    float feedbackTarget;
    float lowCutB0, lowCutB1, lowCutPole;
    float toneDamping;
    float toneTarget;
    float headEnable[3];
    float mixTarget;
    float dryGain;
    float headRatio1, headRatio2;
};

struct DlyMultiHeadRunning
{
    std::uint32_t seenReset, seenDefaults;
    float headTap[3];
    float recordSample;
    float toneBand, toneLow;
    float lowCutX1, lowCutY1;
    std::int32_t writeIndex;
    float inputGain, feedbackGain, toneCoefficient, mixGain;
    // What outlives a reset.
    void keepAcrossReset (const DlyMultiHeadRunning& kept) noexcept
    {
        inputGain = kept.inputGain;
        feedbackGain = kept.feedbackGain;
        toneCoefficient = kept.toneCoefficient;
        mixGain = kept.mixGain;
    }
};

struct DlyMultiHeadState
{
    DlyMultiHeadParams p;
    DlyMultiHeadRunning r;
};

// The "MULTI HEAD" model: three playback heads on one line; MODE chooses which sound.
class CNQFXDlyMultiHeadVst final : public CNQFXStatefulModelVst<DlyMultiHeadState>
{
public:
    explicit CNQFXDlyMultiHeadVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    static constexpr std::uint32_t kMemorySamples = 393216; // 1.5 MB, taken modulo

        // The read distances of the three heads at the current TIME.
    void headDistances (std::int32_t out[3]) const noexcept;

    void loadDefaults() noexcept override;

protected:
    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const DlyMultiHeadParams& p, DlyMultiHeadRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    void writeVoicing() noexcept;
    SampleRing memory { kMemorySamples, 1 };
};
