#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

#include <cstdint>

// The "DUO PHASE" model: two six-stage phasers in series or in parallel.
class CNQFXModDuoPhaseVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModDuoPhaseVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    static constexpr float kDryGain = 0.70645148f;     // 0x3F34DA01
    static constexpr float kAllPassBase = 0.99218762f; // 0x3F7E0002

    struct DuoParams
    {
        std::uint32_t resetSerial, defaultsSerial;
        float dryGain, wetGain, lfoTop, lfoFilterPole, allPassBase, allPassSweep;
        std::int32_t lfoBPhaseOffset;
        std::int32_t parallel;
        float depthTarget, speed1Target, speed2Target, resonanceTarget;
    };
    struct DuoRunning
    {
        std::uint32_t seenReset, seenDefaults;
        float inputA, inputB;
        std::int32_t phaseA, phaseB;
        float lfoA, lfoB;
        float chainA[7], chainB[7];
        float speed1Smoothed, depthSmoothed, resonanceSmoothed, speed2Smoothed;
    };
    struct DuoState
    {
        DuoParams p;
        DuoRunning r;
    };
    const DuoState& inspectState() const noexcept { return takenLiveState<DuoState>(); }

    void loadDefaults() noexcept override;

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override;
    void clearSignalState() noexcept override { ++params->resetSerial; }
    bool resetRunsOnLiveBlock() const noexcept override { return false; }

private:
    void writeConstants() noexcept;
    DuoParams* params = nullptr;
};
