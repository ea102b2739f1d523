#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// The "MULTI TAP CHORUS" model: three taps on one line, swept by phases of one LFO.
class CNQFXModMultiTapChorusVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModMultiTapChorusVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    struct TapParams
    {
        std::uint32_t resetSerial, defaultsSerial;
        float lfoFilterPole;
        float speedTarget;
        float depthTarget;
        std::int32_t baseDelay;
        float mixTarget;
    };
    struct TapRunning
    {
        std::uint32_t seenReset, seenDefaults;
        float tapLfo[3];
        float tapSamples[6];
        float tapFraction[3];
        std::int32_t lfoPhase;
        std::uint32_t writeIndex;
        float speedSmoothed, depthSmoothed, mixSmoothed;
    };
    struct TapState
    {
        TapParams p;
        TapRunning r;
    };
    const TapState& inspectState() const noexcept { return takenLiveState<TapState>(); }

    void loadDefaults() noexcept override;

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override;
    void clearSignalState() noexcept override { ++params->resetSerial; }
    bool resetRunsOnLiveBlock() const noexcept override { return false; }

private:
    TapParams* params = nullptr;
    SampleRing memory { 131072, 1 };
};
