#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

// The RING MODULATOR pedal: the guitar times a fixed-frequency internal oscillator (MANUAL), low-passed
// by a state-variable filter (FILTER), scaled (EFFECT) and mixed with the dry signal (DIRECT).
class CNQFXPdlRingModulatorVst final : public CNQFXPdlBaseVst
{
public:
    enum Parameter : VstInt32
    {
        kDirect = 0,
        kEffect,
        kFilter,
        kManual,
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 4;
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    struct RingState
    {
        float cutoffBase, cutoffSpan, effectGainInUse, damping, frequencyScale;
        float filterTarget, directTarget, effectTarget, manualTarget;
        float frequencyFactor;
        float directSmoothed, effectSmoothed, filterSmoothed, manualSmoothed;
        std::uint32_t phase;
        float band, low;
    };

    explicit CNQFXPdlRingModulatorVst (audioMasterCallback audioMaster); // [message]

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const RingState& ringState() const noexcept { return takenLiveState<RingState>(); }

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

private:
    void writeConstants() noexcept;

    RingState* state = nullptr;
    float normalized[kNumParameters] = {};
};
