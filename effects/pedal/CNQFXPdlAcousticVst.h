#pragma once

#include "effects/pedal/CNQFXPdlAcousticMkVst.h"
#include "effects/pedal/CNQFXPdlVariantVst.h"

// The ACOUSTIC pedal, the earlier acoustic simulator beside ACOUSTIC MK: BODY, BASS and TREBLE and
// no TYPE. No body comb, no EQ and no smoothing: BODY moves the corner of a first-order high-pass
// in front of the low path, and the knobs act at once. No engine category offers it; the pedal
// family's factory function makes it.
class CNQFXPdlAcousticVst final : public CNQFXPdlVariantVst
{
public:
    enum Parameter : VstInt32
    {
        kBody = 0,
        kBass,
        kTreble,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    using Section = CNQFXPdlAcousticMkVst::QuarterSection;

    struct AcousticState
    {
        float inputScale, bodyCoefficient, differenceScale;
        Section sectionA;
        float highInputScale;
        Section sectionB, sectionC;
        float peakDecay, levelSmoothing, gainStep, trebleScale, trebleGain, bassGain;
        // running state
        float bodyLowPass, levelPeak;
        float aX1, aX2, aY1, aY2;
        float bX1, bX2, bY1, bY2, cY1, cY2; // C reads B's outputs as its inputs
        float levelSmoothed, autoGain;
    };

    explicit CNQFXPdlAcousticVst (audioMasterCallback audioMaster); // [message]

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;

    const AcousticState& acousticState() const noexcept { return takenLiveState<AcousticState>(); }

protected:
    void applyPosition (VstInt32 index, float t, VstInt32 rampLength) noexcept override;

private:
    void writeConstants() noexcept;

    AcousticState* state = nullptr;
};
