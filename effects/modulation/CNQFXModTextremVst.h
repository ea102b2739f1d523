#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct ModTextremParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float lfoFilterPole;
    float speedIncrement;
    float spreadPhase;
    float pulseThreshold;
    float depthComplement;
    float levelGain;
};

struct ModTextremRunning
{
    std::uint32_t seenReset, seenDefaults;
    float depthFloor;
    float pulseFilteredLeft, pulseFilteredRight;
    std::int32_t lfoPhase;
    float speedSmoothed, depthSmoothed, levelSmoothed;
    // What outlives a reset.
    void keepAcrossReset (const ModTextremRunning& kept) noexcept
    {
        *this = kept;
        depthFloor = pulseFilteredLeft = pulseFilteredRight = 0.0f;
        lfoPhase = 0;
    }
};

struct ModTextremState
{
    ModTextremParams p;
    ModTextremRunning r;
};

// The "TEXTREM" model: a stereo tremolo with a pulse-shaped LFO.
class CNQFXModTextremVst final : public CNQFXStatefulModelVst<ModTextremState>
{
public:
    explicit CNQFXModTextremVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    void loadDefaults() noexcept override;

protected:
    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const ModTextremParams& p, ModTextremRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
};
