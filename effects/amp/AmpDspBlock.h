#pragma once

#include <cstdint>

// Coefficient and state records of the main-family amplifier. No JUCE: the block routine and the
// designs only read and write these plain structs.

// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2: the feedback terms are added, so a pole at p is a1 = p.
struct AmpBiquad
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// y = b0 x + b1 x1 + a1 y1.
struct AmpFirstOrder
{
    float b0 = 0.0f, b1 = 0.0f, a1 = 0.0f;
};

// Direct form II section of the power stage: denominator 1 + b1 z^-1 - q2 z^-2 (b1 doubles as the
// first feedback coefficient, q2 is the negated second one).
struct AmpPowerFilter
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, q2 = 0.0f;
};

// Everything the block routine reads that parameters, designs or a model's image set. The unit
// keeps three of these and hands a finished one to the audio thread as a whole (CNQFXAmpVst), so
// the routine never sees a section with some coefficients old and some new.
struct AmpCoefficients
{
    AmpFirstOrder hpf;
    AmpBiquad preEq1, preEq2;
    AmpBiquad toneStack;
    AmpFirstOrder toneFirst1, toneFirst2;
    float toneMix1 = 0.0f, toneMix2 = 0.0f;
    float trimGain = 0.0f;
    float pxGainTarget = 0.0f;
    AmpBiquad postLowEq, postEq1, postEq2, postEq3;
    int32_t gainShift = 0;
    float gainTarget = 0.0f;
    AmpFirstOrder presenceShelf;
    float presenceAmount = 0.0f;
    float outputGain = 0.0f;
    float briteCapCoef = 0.0f;
    AmpFirstOrder preHpf;
    int32_t tonePosition = 0;
    int32_t toneSumMode = 0; // 1: the three tone sections are added unweighted
    int32_t skipPreHpf = 0;  // 1: the PreHPF section is bypassed
    AmpPowerFilter powerFilterA, powerFilterB;
    float nfbLowpassCoef = 0.958164096f;
    float resonanceCoef = 0.656348228f;
    AmpFirstOrder pxShelf;
    int32_t powerClass = 0, powerResonance = 0, powerFeedback = 0;
    float pxInputLevel = 0.0f, pxOutputLevel = 0.0f;
    float smoothing = 0.0f; // per-sample factor of the 40 ms gain smoother

    // State clears travel with the coefficients they belong to: the audio thread compares each
    // counter with the last one it honoured and clears the matching states before using the set.
    uint32_t fullResetSerial = 0;     // every state, the smoothed gains included (defaults reloaded)
    uint32_t prePowerResetSerial = 0; // every state before the power stage (resetState)
    uint32_t powerResetSerial = 0;    // power filters, feedback and resonance (power set selected)
    uint32_t feedbackResetSerial = 0; // feedback and resonance (PowerNfb written)
};

// The signal path's memories. Only the audio thread writes them.
struct AmpState
{
    float gainCurrent = 0.0f, pxGainCurrent = 0.0f;
    double briteLp = 0.0;
    float hpfX1 = 0.0f, hpfY1 = 0.0f; // hpfY1 is also preEq1's x1
    float preEq1X2 = 0.0f;
    double preEq1Y1 = 0.0, preEq1Y2 = 0.0; // also preEq2's inputs
    double preEq2Y1 = 0.0, preEq2Y2 = 0.0;
    double toneX1 = 0.0, toneX2 = 0.0; // the three tone sections share one input
    double toneY1 = 0.0, toneY2 = 0.0;
    double toneFirst1Y1 = 0.0, toneFirst2Y1 = 0.0;
    double preHist[3] = {}; // previous interpolator inputs, newest first
    float preDrive[4] = {};
    float preClipHist[4][4] = {}; // [phase][age]
    float preHpfX1 = 0.0f, preHpfY1 = 0.0f;
    float powerOut = 0.0f;
    float powerAW1 = 0.0f, powerAW2 = 0.0f, powerBW1 = 0.0f, powerBW2 = 0.0f;
    float nfb = 0.0f, resPrevIn = 0.0f, res = 0.0f;
    float powerRing[4] = {};
    int32_t powerRingIndex = 0;
    float powerDecimHist[12] = {}; // three previous samples, newest first, each as o3, o2, o1, o0
    float pxShelfX1 = 0.0f, pxShelfY1 = 0.0f;
    float postLowX1 = 0.0f, postLowX2 = 0.0f;
    double postLowY1 = 0.0, postLowY2 = 0.0; // also postEq1's inputs
    float postEq1Y1 = 0.0f, postEq1Y2 = 0.0f, postEq2Y1 = 0.0f, postEq2Y2 = 0.0f;
    float postEq3Y1 = 0.0f, postEq3Y2 = 0.0f;
    float presX1 = 0.0f, presY1 = 0.0f;
};
