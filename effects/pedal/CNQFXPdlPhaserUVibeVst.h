#pragma once

#include "effects/pedal/CNQFXPdlPhaserVst.h"

// The U-VIBE pedal: the phaser engine with a fixed voicing (wet stage 2, no feedback, a fixed manual
// position) and a MIX that trades dry against wet.
class CNQFXPdlPhaserUVibeVst final : public CNQFXPdlPhaserVst
{
public:
    enum Parameter : VstInt32
    {
        kSpeed = 0,
        kDepth,
        kMix,
        kLfoLpfFc, // hundredths of a hertz
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 3;
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    explicit CNQFXPdlPhaserUVibeVst (audioMasterCallback audioMaster); // [message]

    void loadDefaults() noexcept override;

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

private:
    void writeVoicing() noexcept;
};
