#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

// The VOLUME pedal: the signal times a smoothed gain that follows the square of the pedal position.
class CNQFXPdlVolumeVst final : public CNQFXPdlBaseVst
{
public:
    enum Parameter : VstInt32
    {
        kVolume = 0,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    struct VolumeState
    {
        float target, smoothed;
    };

    explicit CNQFXPdlVolumeVst (audioMasterCallback audioMaster); // [message]

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    // Writes the gain of the stored position again; nothing is written with a ramp length of 1 or more.
    void reapplyVolume (VstInt32 rampLength) noexcept;

    // [audio, between blocks] The live state, every change made so far taken.
    const VolumeState& volumeState() const noexcept { return takenLiveState<VolumeState>(); }

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;

private:
    VolumeState* state = nullptr;
    float normalizedVolume = 0.0f;
};
