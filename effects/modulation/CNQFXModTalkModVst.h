#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct ModTalkModParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float keyB0, keyB1, keyA1;
    float envelopeDecay;
    float stageInputGain[4];
    float stageCoefficient1;
    float leftDirectGain, rightDirectGain;
    float bandPassGain, lowPassGain;
    float sweepEnd[4], sweepStart[4];
    float dampingTarget, sensitivityTarget, attackCoefficient;
    std::int32_t polarityMask;
    float depthComplement, manualTarget;
};

struct ModTalkModRunning
{
    std::uint32_t seenReset, seenDefaults;
    float keyX1, keyY1;
    float keyPeak, keyEnvelope;
    float band[4], low[4];
    float stageCoefficient[4];
    float attackSmoothed, depthSmoothed, dampingSmoothed, manualSmoothed, sensitivitySmoothed;
    // What outlives a reset.
    void keepAcrossReset (const ModTalkModRunning& kept) noexcept
    {
        *this = kept;
        keyX1 = keyY1 = keyPeak = keyEnvelope = 0.0f;
        for (int k = 0; k < 4; ++k)
            band[k] = low[k] = 0.0f;
    }
};

struct ModTalkModState
{
    ModTalkModParams p;
    ModTalkModRunning r;
};

// The talk-modulation family: filters swept by the envelope of the key input (input 3). FILTRON is
// a pair of resonant low-passes, TALK MOD four band-passes morphing between two vowels.
class CNQFXModTalkModVst : public CNQFXStatefulModelVst<ModTalkModState>
{
public:
    void loadDefaults() noexcept override;

    // The four stage coefficients of the vowels A, E, I, O, U.
    static const float kVowelCoefficients[5][4];

    // The two models, as rows of one table (CNQFXModTalkModVstModels.cpp).
    enum class Model : std::uint8_t
    {
        filtron,
        talk,
    };
    static const TableModelSpec& modelDescription (Model model) noexcept;

protected:
    CNQFXModTalkModVst (audioMasterCallback audioMaster, const TableModelSpec& spec, bool talk);

    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const ModTalkModParams& p, ModTalkModRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    void writeVoicing (bool withSweep) noexcept;
    void applyVowelPair (std::int32_t type) noexcept;

    const bool isTalk;
};
