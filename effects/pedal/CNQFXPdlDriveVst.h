#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

#include <bit>
#include <cmath>

// The drive engine of the eight drive and fuzz models: input high-pass, a peaking pre-EQ that the
// drive amount blends in, a gain stage and soft clipper at four times the rate, the output level,
// three peaking post-EQs, an optional clean blend and a tone crossfade toward a high-shelved copy.
// A model contributes its table (the voicing is the defaults of parameters 3 to 17), its state
// constants and its drive curve.
class CNQFXPdlDriveVst : public CNQFXPdlBaseVst
{
public:
    enum Parameter : VstInt32
    {
        kDrive = 0,
        kLevel,
        kTone,
        kHpfFc,
        kPreEqFc,
        kPreEqGain,
        kPreEqQ,
        kPstEq1Fc,
        kPstEq1Gain,
        kPstEq1Q,
        kPstEq2Fc,
        kPstEq2Gain,
        kPstEq2Q,
        kPstEq3Fc,
        kPstEq3Gain,
        kPstEq3Q,
        kToneFc,
        kToneGain,
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 3;
    static constexpr VstInt32 kModuleCode = makeFourCC ('e', 'h', 'p', 'l');

    // The model's constants beside its table.
    struct Voicing
    {
        float driveFloor;    // drive gain at DRIVE 0
        bool linearCurve;    // gain rises with DRIVE rather than with its square
        VstInt32 driveShift; // the oversampled stage multiplies by 16 x 2^(shift + 1)
        float postGain;
        float cleanBlend;
        const float* preFilter; // five fixed pre-filter coefficients, or null
    };

    // Interpolator and decimator taps 0..7 (tap 15 - k equals tap k).
    static const float kInterpolationTaps[8];
    static const float kDecimationTaps[8];

    // The oversampled gain, clip and decimation stage, shared with METAL DIST, whose state carries
    // the same four fields: u through the interpolator at four times the rate, each sub-sample
    // scaled by g x 16 x 2^(shift + 1) and soft-clipped, then decimated. Returns the decimated sample.
    template <typename State>
    static float overdrive (State& s, float u, float g, std::int32_t shift) noexcept;

    struct DriveState
    {
        float hpB0, hpB1, hpA1, hpX1, hpY1;
        float preX1, preX2, preY1, preY2;
        float preB0, preB1, preB2, preA1, preA2;
        std::int32_t driveShift;
        float interpolationFir[16];
        float interpolatorHistory[3];
        float decimationFir[16];
        float clipHistory[16];
        float postGain;
        float post[3][5]; // b0, b1, b2, a1, a2 of post EQs 1..3
        float post1X1, post1X2, post1Y1, post1Y2, post2Y1, post2Y2, post3Y1, post3Y2;
        float cleanBlend;
        float shelfB0, shelfB1, shelfA1, shelfX1, shelfY1;
        float toneWeightTarget, levelTarget, driveTarget;
        float toneWeightSmoothed, levelSmoothed, driveSmoothed;
    };

    CNQFXPdlDriveVst (audioMasterCallback audioMaster, const Identity& identity, const Voicing& voicing);

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const DriveState& driveState() const noexcept { return takenLiveState<DriveState>(); }
    float driveNormalizedValue() const noexcept { return driveNormalized; }

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void applyDriveCurve (VstInt32 v) noexcept;
    void fillTemplate (bool keepTargets) noexcept;

    void updateHighPass() noexcept;
    void updatePreEq() noexcept;
    void updatePostEq (int n) noexcept;
    void updateToneShelf() noexcept;

    static float postEqs (DriveState& s, float v) noexcept;

    const Voicing& voicing;
    DriveState* state = nullptr;
    float driveNormalized = 0.0f, levelNormalized = 0.0f, toneNormalized = 0.0f;
    VstInt32 hpfHz = 0, preEqHz = 0, toneHz = 0;
    float preEqGainDb = 0.0f, preEqQ = 1.0f, toneGainDb = 0.0f;
    VstInt32 postEqHz[3] = {};
    float postEqGainDb[3] = {}, postEqQ[3] = {1.0f, 1.0f, 1.0f};
};

template <typename State>
[[gnu::always_inline]] inline float CNQFXPdlDriveVst::overdrive (State& s, float u, float g, std::int32_t shift) noexcept
{
    const float* f = s.interpolationFir;
    const float u1 = s.interpolatorHistory[0], u2 = s.interpolatorHistory[1], u3 = s.interpolatorHistory[2];
    // Doubling shift + 1 times (none for a negative shift) and then times 16 is one multiplication
    // by a power of two: exact, and no chain of additions per sub-sample.
    const std::int32_t doublings = shift < 0 ? 0 : (shift > 100 ? 101 : shift + 1);
    const float boost = std::bit_cast<float> (static_cast<std::uint32_t> (127 + 4 + doublings) << 23);
    float c[4];
    for (int k = 0; k < 4; ++k)
    {
        float sk = g * (f[k] * u + f[k + 4] * u1 + f[k + 8] * u2 + f[k + 12] * u3);
        sk = antiDenormal (clampUnit (sk * boost));
        c[k] = clampUnit (2.0f * sk - sk * std::fabs (sk));
    }
    s.interpolatorHistory[2] = u2;
    s.interpolatorHistory[1] = u1;
    s.interpolatorHistory[0] = u;
    // Newest first: this sample's four sub-samples, then the three samples before it.
    // Read whole, then written four places on: three vector moves, where the overlapping
    // element-by-element shift became a call of memmove per sample.
    float older[12];
    for (int j = 0; j < 12; ++j)
        older[j] = s.clipHistory[j];
    for (int j = 0; j < 12; ++j)
        s.clipHistory[j + 4] = older[j];
    s.clipHistory[0] = c[3];
    s.clipHistory[1] = c[2];
    s.clipHistory[2] = c[1];
    s.clipHistory[3] = c[0];
    // Four partial sums: the taps need not wait for each other.
    float part[4] = {};
    for (int j = 0; j < 16; j += 4)
        for (int q = 0; q < 4; ++q)
            part[q] += s.decimationFir[j + q] * s.clipHistory[j + q];
    return clampUnit (antiDenormal ((part[0] + part[1]) + (part[2] + part[3])));
}

[[gnu::always_inline]] inline float CNQFXPdlDriveVst::postEqs (DriveState& s, float v) noexcept
{
    const float* p1 = s.post[0];
    const float* p2 = s.post[1];
    const float* p3 = s.post[2];
    const float e1 = clampUnit (
        antiDenormal (p1[0] * v + p1[1] * s.post1X1 + p1[2] * s.post1X2 + p1[3] * s.post1Y1 + p1[4] * s.post1Y2));
    const float e2 = clampUnit (
        antiDenormal (p2[0] * e1 + p2[1] * s.post1Y1 + p2[2] * s.post1Y2 + p2[3] * s.post2Y1 + p2[4] * s.post2Y2));
    const float e3 = clampUnit (
        antiDenormal (p3[0] * e2 + p3[1] * s.post2Y1 + p3[2] * s.post2Y2 + p3[3] * s.post3Y1 + p3[4] * s.post3Y2));
    s.post1X2 = s.post1X1;
    s.post1X1 = v;
    s.post1Y2 = s.post1Y1;
    s.post1Y1 = e1;
    s.post2Y2 = s.post2Y1;
    s.post2Y1 = e2;
    s.post3Y2 = s.post3Y1;
    s.post3Y1 = e3;
    return e3;
}
