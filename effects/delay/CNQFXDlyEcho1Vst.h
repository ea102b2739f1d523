#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct DlyEcho1Params
{
    std::uint32_t resetSerial;
    std::uint32_t defaultsSerial;
    float inputTarget;
    std::int32_t delaySamples;
    float feedbackTarget;
    float lowCutPoleTarget;
    float depthComplement;
    float toneDamping;
    float toneTarget;
    float mixTarget;
    float dryGain;
    float envelopeDecay;
    std::int32_t lfoIncrementTarget;
    float glideCoefficient;
    float sensitivityTarget;
};

struct DlyEcho1Running
{
    std::uint32_t seenReset, seenDefaults;
    float readSampleNewer, readSampleOlder;
    float recordSample;
    float readFraction;
    float sweepEnvelope;
    std::int32_t lfoPhase;
    float lowCutB0, lowCutB1;
    float lowCutX1, lowCutY1;
    float toneBand, toneLow;
    float toneLowBefore; // the low state a sample earlier, which the next band step starts from
    bool toneLowHeld;    // the low state was held at full scale: the next band step takes it as it is
    float readPosition;
    std::uint32_t writeIndex;
    float inputGain, delaySmoothed, feedbackGain, toneCoefficient, lowCutPole, mixGain, sensitivity, lfoIncrement;
    // What outlives a reset.
    void keepAcrossReset (const DlyEcho1Running& kept) noexcept
    {
        *this = kept;
        lowCutX1 = lowCutY1 = toneBand = toneLow = toneLowBefore = 0.0f;
        toneLowHeld = false;
        readSampleNewer = readSampleOlder = recordSample = readFraction = 0.0f;
        sweepEnvelope = 0.0f;
        lfoPhase = 0;
        readPosition = 0.0f;
        writeIndex = 0;
    }
};

struct DlyEcho1State
{
    DlyEcho1Params p;
    DlyEcho1Running r;
};

// The Echo delay family: one saturating echo line added to both channels; input 3 is the key.
// One block routine; the models differ in their tables and in the constants of EchoVoicing.
class CNQFXDlyEcho1Vst : public CNQFXStatefulModelVst<DlyEcho1State>
{
public:
    static constexpr std::uint32_t kMemorySamples = 131072; // 512 KB

    struct EchoVoicing
    {
        float depthComplement = 1.0f; // 1 - modulation depth x 2^-23
        float toneDamping = 1.0f;
        float envelopeDecay = 0.0f;
        bool fixedLfo = false; // the slow 0.046 Hz triangle
        float glideHz = 1.0f;
        bool lowCutFromLoDamp = false;
        bool lowCutFollowsRate = false; // the 10 Hz low cut is designed again on a rate change
    };

    // The four models of the echo line, as rows of one table (CNQFXDlyEcho1VstModels.cpp).
    enum class Model : std::uint8_t
    {
        echoPlus,
        analogDelay,
        modDelay,
        sweepDelay,
    };
    static const TableModelSpec& modelDescription (Model model) noexcept;
    static const EchoVoicing& modelVoicing (Model model) noexcept;

    void loadDefaults() noexcept override;
    void sampleRateChanged (float rate) noexcept override;

protected:
    CNQFXDlyEcho1Vst (audioMasterCallback audioMaster, const TableModelSpec& spec, const EchoVoicing& voicing);

    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const DlyEcho1Params& p, DlyEcho1Running& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    enum Role : std::uint8_t
    {
        kTime,
        kFeedback,
        kTone,
        kLoDamp,
        kSpeed,
        kSens,
        kMix,
        kFactor,
        kInput,
        kNone
    };
    void applyVoicing() noexcept;
    void updateLowCut() noexcept;
    void setGlideCutoff (float hz) noexcept;

    const EchoVoicing voicing;
    Role roles[kMaxParameters] = {};
    float lowDampNorm = 0.0f;
    SampleRing memory { kMemorySamples, 1 };
};
