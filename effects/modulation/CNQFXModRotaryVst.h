#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// The "ROTARY" model: one rotor with two speeds and inertia, a Doppler delay and two pick-ups.
class CNQFXModRotaryVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModRotaryVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    struct RotaryParams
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
    struct RotaryRunning
    {
        std::uint32_t seenReset, seenDefaults;
        float rotorSpeed[3];
        float lfoFilteredLeft, lfoFilteredRight;
        float tapsLeft[2], tapsRight[2];
        float fractionLeft, fractionRight;
        std::int32_t rotorPhase;
        std::uint32_t writeIndex;
        float speed1Smoothed, depthSmoothed, speed2Smoothed, accelSmoothed;
    };
    struct RotaryState
    {
        RotaryParams p;
        RotaryRunning r;
    };
    const RotaryState& inspectState() const noexcept { return takenLiveState<RotaryState>(); }

    void loadDefaults() noexcept override;

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override;
    void clearSignalState() noexcept override { ++params->resetSerial; }
    bool resetRunsOnLiveBlock() const noexcept override { return false; }

private:
    RotaryParams* params = nullptr;
    SampleRing memory { 131072, 1 };
};
