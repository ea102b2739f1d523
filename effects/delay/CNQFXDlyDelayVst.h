#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct DlyDelayParams
{
    std::uint32_t resetSerial;    // resetState: the running state and the memory start again
    std::uint32_t defaultsSerial; // loadDefaults: the smoothed values start again from 0 too
    float tapRatio;
    std::int32_t tapMode;
    std::int32_t tapMixOn;
    float inputTarget;
    std::int32_t crossFeed;
    float keyB0, keyB1, keyA1;
    float envelopeDecay;
    float envelopeCoefficient;
    float mixTarget;
    std::int32_t delaySamples;
    float feedbackTarget;
    float toneTarget;
    float duckingTarget;
    float tap2Level;
    float tap1Level;
    std::int32_t doubleRatio;
};

struct DlyDelayRunning
{
    std::uint32_t seenReset, seenDefaults;
    float toneStateL, toneStateR;
    float duckEnvelope;
    float keyX1, keyY1;
    float peakEnvelope;
    float inputGain;
    float tap1Sample, tap2Sample;
    float writeL, writeR;
    float tapMixOut;
    std::uint32_t writeIndex;
    float inputSmoothed, feedbackSmoothed, toneSmoothed, duckingSmoothed, mixSmoothed;
    // What outlives a reset.
    void keepAcrossReset (const DlyDelayRunning& kept) noexcept
    {
        *this = kept;
        toneStateL = toneStateR = duckEnvelope = keyX1 = keyY1 = peakEnvelope = 0.0f;
        tap1Sample = tap2Sample = writeL = writeR = tapMixOut = 0.0f;
        writeIndex = 0;
    }
};

struct DlyDelayState
{
    DlyDelayParams p;
    DlyDelayRunning r;
};

// The Delay family: stereo, cross, two-tap and rhythm delays with ducking on the key input (input 3).
// One block routine; the models differ in their tables and in the structural values of DelayVoicing.
class CNQFXDlyDelayVst : public CNQFXStatefulModelVst<DlyDelayState>
{
public:
    static constexpr std::uint32_t kMemoryFrames = 262144; // two floats a frame, 2 MB

    // What the model's template fixes: how the two read points are placed and routed.
    struct DelayVoicing
    {
        float tapRatio = 0.0f;
        std::int32_t tapMode = 0; // 0 two lines; 1 second read point at tapRatio; -1 one mono line
        std::int32_t tapMixOn = 0;
        std::int32_t crossFeed = 0;
        std::int32_t doubleRatio = 0;
        std::int32_t extraParameter = 0; // 0 none, 1 TAP TIME, 2 RHYTHM (at index 4)
    };

    // The four models of the family, as rows of one table (CNQFXDlyDelayVstModels.cpp).
    enum class Model : std::uint8_t
    {
        stereo,
        cross,
        twoTap,
        rhythm,
    };
    static const TableModelSpec& modelDescription (Model model) noexcept;
    static const DelayVoicing& modelVoicing (Model model) noexcept;

    void loadDefaults() noexcept override;

protected:
    CNQFXDlyDelayVst (audioMasterCallback audioMaster, const TableModelSpec& spec, const DelayVoicing& voicing);

    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (const DlyDelayParams& p, DlyDelayRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    enum Role
    {
        kTime,
        kFeedback,
        kTone,
        kDucking,
        kExtra,
        kMix,
        kFactor,
        kInput,
        kHpf,
        kEnvInt,
        kNone
    };
    Role roleOf (VstInt32 index) const noexcept;
    void applyStructure (bool keepTapValues) noexcept;
    void applyRhythmPattern (std::int32_t pattern) noexcept;

    const DelayVoicing voicing;
    SampleRing memory { kMemoryFrames, 2 };
};
