#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/ValueHandOver.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The "GATE" model: a gated reverb whose tail stops TIME after the input (no level detector). The
// filtered mono input is pre-delayed, diffused by two all-passes and written into a long line; eight
// taps spread over TIME are summed with a flat or rising envelope and split into left and right by
// two more all-passes. Nothing recirculates.
//
// Threads as in the Reverb family: targets designed under the writer lock and handed over whole,
// the lines the audio thread's own, clears asked for by counter and done at the next block.
class CNQFXRvbGateVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXRvbGateVst (audioMasterCallback audioMaster); // [message]
    ~CNQFXRvbGateVst() override;

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    struct Targets
    {
        float hpCoefTarget = 0.0f;
        float lpCoefTarget = 0.0f;
        float weights[8] = {};
        std::int32_t tapDelays[8] = {};
        float wetGain = 0.0f;
        float dryGain = 0.0f;
        float inputGainTarget = 0.0f;
        std::int32_t preDelayLength = 0;
    };

    void loadDefaults() noexcept override;
    Targets designedTargets() const noexcept { return targets.design(); } // [writer]

    static std::size_t clearedBytes() noexcept;

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void clearSignalState() noexcept override;

private:
    struct Network;

    ValueHandOver<Targets> targets;
    std::unique_ptr<Network> net; // [audio]
    std::atomic<std::uint32_t> clearRequests {0};
    std::atomic<std::uint32_t> restartRequests {0};
};
