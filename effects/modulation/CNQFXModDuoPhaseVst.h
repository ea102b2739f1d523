#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct ModDuoPhaseParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float dryGain, wetGain, lfoTop, lfoFilterPole, allPassBase, allPassSweep;
    std::int32_t lfoBPhaseOffset;
    std::int32_t parallel;
    float depthTarget, speed1Target, speed2Target, resonanceTarget;
};

struct ModDuoPhaseRunning
{
    std::uint32_t seenReset, seenDefaults;
    float inputA, inputB;
    std::int32_t phaseA, phaseB;
    float lfoA, lfoB;
    float chainA[7], chainB[7];
    float speed1Smoothed, depthSmoothed, resonanceSmoothed, speed2Smoothed;
    // What outlives a reset.
    void keepAcrossReset (const ModDuoPhaseRunning& kept) noexcept
    {
        speed1Smoothed = kept.speed1Smoothed;
        depthSmoothed = kept.depthSmoothed;
        resonanceSmoothed = kept.resonanceSmoothed;
        speed2Smoothed = kept.speed2Smoothed;
    }
};

struct ModDuoPhaseState
{
    ModDuoPhaseParams p;
    ModDuoPhaseRunning r;
};

// The "DUO PHASE" model: two six-stage phasers in series or in parallel.
class CNQFXModDuoPhaseVst final : public CNQFXStatefulModelVst<ModDuoPhaseState>
{
public:
    explicit CNQFXModDuoPhaseVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    static constexpr float kDryGain = 0.70645148f;     // 0x3F34DA01
    static constexpr float kAllPassBase = 0.99218762f; // 0x3F7E0002

    void loadDefaults() noexcept override;

protected:
    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const ModDuoPhaseParams& p, ModDuoPhaseRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    void writeConstants() noexcept;
};
