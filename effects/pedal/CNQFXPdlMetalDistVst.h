#pragma once

#include "effects/framework/PostEqualiserIndex.h"
#include "effects/pedal/CNQFXPdlDriveVst.h"

// The METAL DIST pedal: high-pass, low-pass and band-pass pre-filters, a fixed large gain into a soft
// clipper at four times the rate, three peaking equalisers and a three-band tone stack whose bands
// are removed and added back with the TREBLE, MIDDLE and BASS weights.
class CNQFXPdlMetalDistVst final : public CNQFXPdlBaseVst, public PostEqualiserIndex<9>, public CNQFXPdlClipLanesChoice
{
public:
    enum Parameter : VstInt32
    {
        kDrive = 0,
        kLevel,
        kTreble,
        kMiddle,
        kBass,
        kHpfFc,
        kLpfFc,
        kBpfFc,
        kBpfQ
    };
    static_assert (kBpfQ + 1 == kPstEq1Fc, "the post equalisers follow");
    enum : VstInt32
    {
        kBassBpfFc = kAfterPostEqualisers,
        kBassBpfQ,
        kMidBpfFc,
        kMidBpfQ,
        kTrebHpfFc,
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 5;
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    // A band-pass with its zero pair at DC and Nyquist: y = b0 (x - x2) + a1 y1 + a2 y2.
    struct BandPass
    {
        float b0, a1, a2, x1, x2, y1, y2;
    };

    struct MetalState
    {
        float hpB0, hpB1, hpA1, hpX1, hpY1;
        float lpB0, lpA1, lpY1;
        BandPass pre;
        float interpolationFir[16];
        float interpolatorHistory[3];
        std::int32_t gainShift;
        float decimationFir[16];
        float clipHistory[12];
        float trim;
        CNQFXPdlEqCascade eq;
        BandPass mid, bass;
        float trebB0, trebB1, trebA1, trebX1, trebY1;
        float targets[5]; // drive, level, treble, middle, bass
        float smoothed[5];
    };

    explicit CNQFXPdlMetalDistVst (audioMasterCallback audioMaster); // [message]

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const MetalState& metalState() const noexcept { return takenLiveState<MetalState>(); }

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

private:
    void initialImage() noexcept;
    void designBandPass (VstInt32 fcIndex, VstInt32 qIndex, BandPass& bp) noexcept;
    void designEq (int n) noexcept;

    MetalState* state = nullptr;
};
