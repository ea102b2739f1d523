#pragma once

#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/SampleRing.h"

#include <cstdint>

// What the engine's threads design and hand over (p), and what the block routine runs on (r).
struct ModPitchShifterParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float trackingSeconds;
    float effectTarget, directTarget, pitchTarget, fineTarget;
};

struct ModPitchShifterRunning
{
    std::uint32_t seenReset, seenDefaults;
    std::int32_t lfoPhase;
    std::uint32_t writeIndex;
    float pitchSmoothed, fineSmoothed, directSmoothed, effectSmoothed;
    // What outlives a reset.
    void keepAcrossReset (const ModPitchShifterRunning& kept) noexcept
    {
        *this = kept;
        lfoPhase = 0;
        writeIndex = 0;
    }
};

struct ModPitchShifterState
{
    ModPitchShifterParams p;
    ModPitchShifterRunning r;
};

// The "PITCH SHIFTER" model: two crossfaded taps drifting through a short line.
class CNQFXModPitchShifterVst final : public CNQFXStatefulModelVst<ModPitchShifterState>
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

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (const ModPitchShifterParams& p, ModPitchShifterRunning& r, float** in, float** out, VstInt32 frames) noexcept override;

private:
    // Unison to an octave up until the engine names a pair (the stored pair would start beyond
    // the table).
    VstInt32 fromStep = 24;
    VstInt32 toStep = 36;
    bool constructing = true;
    SampleRing memory { 8192, 1 };
};
