#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// The "PITCH SHIFTER" model: two crossfaded taps drifting through a short line.
class CNQFXModPitchShifterVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModPitchShifterVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    // [message] The PITCH steps that PEDAL PITCH 0 and 127 stand for; a step outside the ratio
    // table keeps the pair as it was.
    void setAuxPair (VstInt32 first, VstInt32 second) noexcept override;
    VstInt32 pedalFromStep() const noexcept { return fromStep; }
    VstInt32 pedalToStep() const noexcept { return toStep; }

    // The pitch ratio of PITCH step k, divided by 4.
    static float ratioOf (std::int32_t step) noexcept;

    struct PitchParams
    {
        std::uint32_t resetSerial, defaultsSerial;
        float trackingSeconds;
        float effectTarget, directTarget, pitchTarget, fineTarget;
    };
    struct PitchRunning
    {
        std::uint32_t seenReset, seenDefaults;
        std::int32_t lfoPhase;
        std::uint32_t writeIndex;
        float pitchSmoothed, fineSmoothed, directSmoothed, effectSmoothed;
    };
    struct PitchState
    {
        PitchParams p;
        PitchRunning r;
    };
    const PitchState& inspectState() const noexcept { return takenLiveState<PitchState>(); }

    void loadDefaults() noexcept override;

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override;
    void clearSignalState() noexcept override { ++params->resetSerial; }
    bool resetRunsOnLiveBlock() const noexcept override { return false; }

private:
    // Unison to an octave up until the engine names a pair (the stored pair would start beyond
    // the table).
    VstInt32 fromStep = 24;
    VstInt32 toStep = 36;
    bool constructing = true;
    PitchParams* params = nullptr;
    SampleRing memory { 8192, 1 };
};
