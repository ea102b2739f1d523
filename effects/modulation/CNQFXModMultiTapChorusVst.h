#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct ModMultiTapChorusParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float lfoFilterPole;
    float speedTarget;
    float depthTarget;
    std::int32_t baseDelay;
    float mixTarget;
};

struct ModMultiTapChorusRunning
{
    std::uint32_t seenReset, seenDefaults;
    float tapLfo[3];
    float tapSamples[6];
    float tapFraction[3];
    std::int32_t lfoPhase;
    std::uint32_t writeIndex;
    float speedSmoothed, depthSmoothed, mixSmoothed;
    // What outlives a reset.
    void keepAcrossReset (const ModMultiTapChorusRunning& kept) noexcept
    {
        speedSmoothed = kept.speedSmoothed;
        depthSmoothed = kept.depthSmoothed;
        mixSmoothed = kept.mixSmoothed;
    }
};

struct ModMultiTapChorusState
{
    ModMultiTapChorusParams p;
    ModMultiTapChorusRunning r;
};

// The "MULTI TAP CHORUS" model: three taps on one line, swept by phases of one LFO.
class CNQFXModMultiTapChorusVst final : public CNQFXStatefulModelVst<ModMultiTapChorusState>
{
public:
    explicit CNQFXModMultiTapChorusVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

protected:
    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const ModMultiTapChorusParams& p, ModMultiTapChorusRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    SampleRing memory { 131072, 1 };
};
