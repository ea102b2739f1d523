#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// The Echo delay family: one saturating echo line added to both channels; input 3 is the key.
// One block routine; the models differ in their tables and in the constants of EchoVoicing.
class CNQFXDlyEcho1Vst : public CNQFXTableModelVst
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

    struct EchoParams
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

    struct EchoRunning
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
        float readPosition;
        std::uint32_t writeIndex;
        float inputGain, delaySmoothed, feedbackGain, toneCoefficient, lowCutPole, mixGain, sensitivity, lfoIncrement;
    };

    struct EchoState
    {
        EchoParams p;
        EchoRunning r;
    };

    const EchoState& inspectState() const noexcept { return takenLiveState<EchoState>(); }

    void loadDefaults() noexcept override;
    void sampleRateChanged (float rate) noexcept override;

protected:
    CNQFXDlyEcho1Vst (audioMasterCallback audioMaster, const TableModelSpec& spec, const EchoVoicing& voicing);

    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override;
    void clearSignalState() noexcept override;
    bool resetRunsOnLiveBlock() const noexcept override { return false; }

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
    EchoParams* params = nullptr;
    Role roles[kMaxParameters] = {};
    float lowDampNorm = 0.0f;
    SampleRing memory { kMemorySamples, 1 };
};
