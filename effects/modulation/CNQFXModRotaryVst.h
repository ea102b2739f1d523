#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct ModRotaryParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float rightPhaseOffset;
    float mixScale;
    float lfoFilterPole;
    std::int32_t speedSelect;
    float speed1Increment, speed2Increment;
    float accelCoefficient;
    float depthSeconds;
};

struct ModRotaryRunning
{
    std::uint32_t seenReset, seenDefaults;
    float rotorSpeed[3];
    float lfoFilteredLeft, lfoFilteredRight;
    float tapsLeft[2], tapsRight[2];
    float fractionLeft, fractionRight;
    std::int32_t rotorPhase;
    std::uint32_t writeIndex;
    float speed1Smoothed, depthSmoothed, speed2Smoothed, accelSmoothed;
    // What outlives a reset.
    void keepAcrossReset (const ModRotaryRunning& kept) noexcept
    {
        speed1Smoothed = kept.speed1Smoothed;
        depthSmoothed = kept.depthSmoothed;
        speed2Smoothed = kept.speed2Smoothed;
        accelSmoothed = kept.accelSmoothed;
    }
};

struct ModRotaryState
{
    ModRotaryParams p;
    ModRotaryRunning r;
};

// The "ROTARY" model: one rotor with two speeds and inertia, a Doppler delay and two pick-ups.
class CNQFXModRotaryVst final : public CNQFXStatefulModelVst<ModRotaryState>
{
public:
    explicit CNQFXModRotaryVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    void loadDefaults() noexcept override;

protected:
    void stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept override;
    void processAudio (const ModRotaryParams& p, ModRotaryRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    SampleRing memory { 131072, 1 };
};
