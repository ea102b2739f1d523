#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

#include <cstdint>

// The "TEXTREM" model: a stereo tremolo with a pulse-shaped LFO.
class CNQFXModTextremVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModTextremVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    struct TextremParams
    {
        std::uint32_t resetSerial, defaultsSerial;
        float lfoFilterPole;
        float speedIncrement;
        float spreadPhase;
        float pulseThreshold;
        float depthComplement;
        float levelGain;
    };
    struct TextremRunning
    {
        std::uint32_t seenReset, seenDefaults;
        float depthFloor;
        float pulseFilteredLeft, pulseFilteredRight;
        std::int32_t lfoPhase;
        float speedSmoothed, depthSmoothed, levelSmoothed;
    };
    struct TextremState
    {
        TextremParams p;
        TextremRunning r;
    };
    const TextremState& inspectState() const noexcept { return takenLiveState<TextremState>(); }

    void loadDefaults() noexcept override;

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override;
    void clearSignalState() noexcept override { ++params->resetSerial; }
    bool resetRunsOnLiveBlock() const noexcept override { return false; }

private:
    TextremParams* params = nullptr;
};
