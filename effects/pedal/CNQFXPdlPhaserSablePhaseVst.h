#pragma once

#include "effects/pedal/CNQFXPdlPhaserVst.h"

// The SABLE PHASE pedal: a phaser with resonance (feedback), a manual sweep position and three
// voicings (TYPE) that set the coefficient span, the wet stage and the LFO filter.
class CNQFXPdlPhaserSablePhaseVst final : public CNQFXPdlPhaserVst
{
public:
    enum Parameter : VstInt32
    {
        kSpeed = 0,
        kDepth,
        kResonance,
        kManual,
        kType,
        kLfoLpfFc, // hundredths of a hertz
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 5;
    static constexpr float kMixGain = 0.707916319f;
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const char* const kTypeTexts[3];

    explicit CNQFXPdlPhaserSablePhaseVst (audioMasterCallback audioMaster); // [message]

    void loadDefaults() noexcept override;

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;
};
