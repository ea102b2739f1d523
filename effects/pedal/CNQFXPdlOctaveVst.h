#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

// The OCTAVE pedal: an analogue-style divider. A low-passed copy of the input drives a peak-detecting
// flip-flop whose edges toggle a square at half the input frequency, and that square's rising edges
// toggle a second one at a quarter; the smoothed squares multiply the input, pass a fixed low-pass
// and are mixed with the dry signal. No pitch tracking.
class CNQFXPdlOctaveVst final : public CNQFXPdlBaseVst
{
public:
    enum Parameter : VstInt32
    {
        kDirect = 0,
        kOneOctave,
        kTwoOctave,
        kLpf, // tenths of a hertz
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 3;
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    struct OctaveState
    {
        float inputGain, damping1, freq1, band1, low1;
        float damping2, freq2, band2, low2;
        float peakDecay, positivePeak, negativePeak, setFlag, resetFlag;
        float flipFlop, square1, square2;
        float pole, smoothedSquare1, smoothedSquare2;
        float targets[3];
        float smoothed[3];
    };

    explicit CNQFXPdlOctaveVst (audioMasterCallback audioMaster); // [message]

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const OctaveState& octaveState() const noexcept { return takenLiveState<OctaveState>(); }

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;

private:
    void initialImage (bool keepTargets) noexcept;

    OctaveState* state = nullptr;
};
