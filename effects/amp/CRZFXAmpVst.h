#pragma once

#include "effects/amp/AmpParameterIndex.h"
#include "effects/amp/CompactAmpToneTables.h"
#include "effects/framework/CNQFXRecordUnitVst.h"

#include <cstdint>

// The compact amplifier family: a bright-cap input split, a high-pass, two peaking pre-equalisers, a
// three-branch tone stack (before the clipper or after VR GAIN), a soft clipper at four times the
// rate, the levels and four peaking output equalisers. The eight models only hand it their voicing
// (the defaults of parameters 7 to 29), their tone-stack tables and whether TREBLE and MIDDLE act
// through their square. PRESENCE, PresFc, PresGain, PreHPF and the power switches are stored and
// shown but take no part in the sound.
//
// Threads: parameter operations run on the engine's threads under the framework's writer lock and
// design into the DspBlock's design copy; the framework hands every change over whole at the start of
// the next block [audio].
class CRZFXAmpVst : public CNQFXRecordUnitVst, public AmpParameterIndex
{
public:
    // Saved programs store these numbers too.
    enum : VstInt32
    {
        kVrGain = kSecondGain,
        kNumParameters = kNumSharedParameters
    };
    static constexpr VstInt32 kNumUserParameters = 7;
    static constexpr VstInt32 kModuleCode = makeFourCC ('T', 'A', 'M', 'P');
    static constexpr VstInt32 kVersion = 0x50000;
    static constexpr int kFirstVoicing = kTonePosition; // the models' defaults from here to PstEq3Q
    static constexpr int kNumVoicing = static_cast<int> (kPstEq3Q) - kTonePosition + 1;

    // What a model hands the family.
    struct Model
    {
        const char* name;
        float voicing[kNumVoicing]; // defaults of TONE POSITION .. PstEq3Q in display units
        const compactamp::ToneTables& tables;
        bool squareTreble;
        bool squareMiddle;
        float components[11]; // C1, C2, R1, RB, CM (C1 + C2, set by the constructor), RM, CT, RT, RP, RA, RC
    };

    // Everything the block routine reads; the second half is its own running state.
    struct CompactState
    {
        float upsampleTaps[16];
        float downsampleTaps[16];
        float hpf[3];                  // b0, b1, a1
        float preEq1[5], preEq2[5];    // b0, b1, b2, a1, a2
        float bass[5];
        float middle[3], treble[3];
        float middleGain, trebleGain, trimGain, vrGainTarget;
        float pstLowEq[5], pstEq1[5], pstEq2[5], pstEq3[5];
        std::int32_t gainShift;
        float gainTarget;
        float outputLevel;
        float brightCap;
        std::int32_t tonePosition;
        // Stored for the voicing but not part of the chain.
        float presence[3], presenceAmount, preHpf[3], powerAmp[8];

        // running state [audio]
        float gainSmoothed, vrGainSmoothed;
        float hpX1, hpY1, preEq1X2;
        double bright, preEq1Y1, preEq1Y2, preEq2Y1, preEq2Y2;
        float bassX1, bassX2, middleX1, trebleX1;
        double bassY1, bassY2, middleY1, trebleY1;
        double s1, s2, s3;
        float phase[4];
        float clipped[4][4]; // per phase, newest first
        float pstLowX1, pstLowX2;
        double pstLowY1, pstLowY2;
        float pstEq1Y1, pstEq1Y2, pstEq2Y1, pstEq2Y2, pstEq3Y1, pstEq3Y2;
    };

    ~CRZFXAmpVst() override;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]

    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kVersion; }
    void sampleRateChanged (float) noexcept override {}

    virtual VstInt32 getModuleCode() const noexcept { return kModuleCode; }
    // The analog tone-stack design from the component values and the stored BASS, MIDDLE and
    // TREBLE (topology 0, 1 or 2); the models take their coefficients from their tables instead.
    virtual void designToneStack (int topology, double sampleRate, FilterCoefficients& bass, FilterCoefficients& middle,
                                  FilterCoefficients& treble) const noexcept;

    // The tone stack on one sample, as the block routine runs it (exposed for the frequency-response check).
    static double toneStack (CompactState& s, double x) noexcept;

    // [writer] What the last change designed (the block routine gets it at its next block).
    const CompactState& designedState() const noexcept { return *state; }
    const Model& model() const noexcept { return modelData; }

protected:
    CRZFXAmpVst (audioMasterCallback audioMaster, const Model& model); // [message]

private:
    void update (VstInt32 index, float t) noexcept;
    void handleToneKnob (VstInt32 index, float t) noexcept;
    void designPeaking (int section) noexcept;
    void setPowerAmpFilter() noexcept;
    void format (VstInt32 index, char* out, bool withUnit) const noexcept;
    bool isIntegerParameter (VstInt32 index) const noexcept;

    const Model& modelData;
    ParameterRecord records[kNumParameters];
    CompactState* state = nullptr; // the design copy's
    float components[11] = {};

    // Stored values: 0..1 for the user knobs, integers for the stepped ones, display units otherwise.
    float userValue[kNumUserParameters] = {};
    std::int32_t intValue[kNumParameters] = {};
    float displayValue[kNumParameters] = {};
};
