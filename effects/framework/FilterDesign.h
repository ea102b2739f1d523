#pragma once

#include "effects/framework/FilterCoefficients.h"

#include <cstdint>

// Filter designs shared by the units. The rate-based designs compute in double precision and round
// each field to float when stored; CNQFXVst offers them as members that read the unit's sample rate.
// Notation: w = 2π·fc/fs, S = sin w, C = cos w, A = 10^(−|gainDb|/20), G = 10^(gainDb/20),
// m = (S − 1)/C = (tan(w/2) − 1)/(tan(w/2) + 1).

// One-pole low-pass, pole p = e^(−w): b0 = 1 − p, a1 = p.
void designOnePoleLowPassAt (double fs, float fc, FilterCoefficients& out) noexcept;
// One-pole high-pass, pole p = e^(−w): b0 = (1 + p)/2, b1 = −b0, a1 = p.
void designOnePoleHighPassAt (double fs, float fc, FilterCoefficients& out) noexcept;
// Band-pass with one zero at DC; gain at fc is 1/(2·cos(w/2)).
void designResonantBandPassAt (double fs, float fc, float q, FilterCoefficients& out) noexcept;
// Peaking equaliser: gain G at fc, unity far from it; identity at exactly 0 dB; a cut uses Q·G so
// that cut and boost mirror each other.
void designPeakingEqAt (double fs, float fc, float gainDb, float q, FilterCoefficients& out) noexcept;
// First-order high shelf, unity at DC, G at Nyquist, transition beginning at fc.
void designFirstOrderHighShelfAt (double fs, float fc, float gainDb, FilterCoefficients& out) noexcept;
// First-order high shelf, unity at DC, G at Nyquist, transition complete at fc.
void designFirstOrderShelfAt (double fs, float fc, float gainDb, FilterCoefficients& out) noexcept;
// First-order low shelf, G at DC, unity at Nyquist.
void designFirstOrderLowShelfAt (double fs, float fc, float gainDb, FilterCoefficients& out) noexcept;

// The same designs before rounding to float (for checks against reference designs).
struct FilterCoefficientsDouble
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};
void designOnePoleLowPassAt (double fs, float fc, FilterCoefficientsDouble& out) noexcept;
void designOnePoleHighPassAt (double fs, float fc, FilterCoefficientsDouble& out) noexcept;
void designResonantBandPassAt (double fs, float fc, float q, FilterCoefficientsDouble& out) noexcept;
void designPeakingEqAt (double fs, float fc, float gainDb, float q, FilterCoefficientsDouble& out) noexcept;
void designFirstOrderHighShelfAt (double fs, float fc, float gainDb, FilterCoefficientsDouble& out) noexcept;
void designFirstOrderShelfAt (double fs, float fc, float gainDb, FilterCoefficientsDouble& out) noexcept;
void designFirstOrderLowShelfAt (double fs, float fc, float gainDb, FilterCoefficientsDouble& out) noexcept;
double filterMagnitudeAt (const FilterCoefficientsDouble& c, double fs, double f) noexcept;

// Single-precision designs that take the rate or a tangent (2π as the float 6.2831855).
float halfAngleTangent (float fc, float fs) noexcept;   // tan(π·fc/fs)
float halfAngleCotangent (float fc, float fs) noexcept; // cot(π·fc/fs)
// First-order shelf of linear gain A; isHigh 0: A at DC (T = halfAngleTangent), otherwise A at
// Nyquist (T = halfAngleCotangent).
void designShelfFromTan (float gainA, float t, std::int32_t isHigh, FilterCoefficients& out) noexcept;
float scaleTenthBelowHundred (float x) noexcept;
// Stores w in *wOut; returns tan(min(w/(2q), 0.475π)).
float bandwidthTangent (float fc, float q, float* wOut, float fs) noexcept;
void designNotch (float fc, float q, FilterCoefficients& out, float fs) noexcept;
void designConstantPeakBandPass (float fc, float q, FilterCoefficients& out, float fs) noexcept;
void designBilinearHighPass (float fc, FilterCoefficients& out, float fs) noexcept;
void designBilinearLowPass (float fc, FilterCoefficients& out, float fs) noexcept;
void designPeakingFromTan (float gainA, float t, float w, FilterCoefficients& out) noexcept;
float isHalfOrMore (float x) noexcept;
float curveReciprocal (float x) noexcept;
float curveSegmented (float x) noexcept;
float curveSegmentedSigned (float x) noexcept;

// 0.001^(1/(fs·ms·0.001)): per-sample factor of a one-pole smoother that closes 60 dB in `ms`; 0 for ms ≤ 0.
float smoothingCoefficientAt (double fs, float ms) noexcept;

// Magnitude of a section at frequency f (for tests and displays; not for the audio thread).
double filterMagnitudeAt (const FilterCoefficients& c, double fs, double f) noexcept;
