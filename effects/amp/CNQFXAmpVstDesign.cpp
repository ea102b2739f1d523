/*
 * Turns stored parameter steps into filter coefficients and gains. A single change goes through
 * storeBaseValue, or storeToneControl for the tone knobs, which note the physical value in voicing
 * and redesign just the part it affects. A rate change goes through redesignRateDependent, which
 * rebuilds the filters from those noted values without touching the parameters. Power filters are
 * designed as three sets at once and one is then selected, so the design must come before the
 * selection.
 */
#include "effects/amp/CNQFXAmpVst.h"

#include <cmath>

// Parameter-to-coefficient work of CNQFXAmpVst. Everything here runs on the writer's side with the
// writer lock held and writes only the design set; the framework hands the result over.

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// Keeps only the first-order terms; b2 and a2 are dropped.
AmpFirstOrder firstOrderOf (const FilterCoefficients& c) noexcept
{
    return {c.b0, c.b1, c.a1};
}

AmpBiquad biquadOf (const FilterCoefficients& c) noexcept
{
    return {c.b0, c.b1, c.b2, c.a1, c.a2};
}

// Maps a position to a weight: t = 0.3 gives 0.09 as square, 0.3 as linear and 0.49 as
// complementSquare.
float applyForm (AmpControlForm form, float t) noexcept
{
    switch (form)
    {
    case AmpControlForm::square:
        return t * t;
    case AmpControlForm::linear:
        return t;
    case AmpControlForm::complementSquare:
        return (1.0f - t) * (1.0f - t);
    // Has no weight of its own and ends in 0; TREBLE and MIDDLE test for it beforehand and design
    // the stack instead.
    case AmpControlForm::designed:
        break;
    }
    return 0.0f;
}

// Pole of a one-pole filter whose half-power point lies at w (radians per sample).
double onePolePoleAt (double w) noexcept
{
    // Setting the squared gain (1-p)^2 / (1 - 2p cos w + p^2) to one half gives p^2 - zp + 1 = 0.
    // The two roots multiply to 1, and the smaller is taken so that the pole lies inside the unit
    // circle: w = pi/2 gives z = 4 and p of about 0.268.
    const double z = 4.0 - 2.0 * std::cos (w);
    return (z - std::sqrt (z * z - 4.0)) / 2.0;
}
} // namespace

void CNQFXAmpVst::designPeaking (int32_t hz, float db, float q, AmpBiquad& out) const noexcept
{
    FilterCoefficients c;
    // Always designs at the current base rate, so the result is stale after a rate change until
    // designAllEqualisers runs.
    designPeakingEqAt (getSampleRateValue(), static_cast<float> (hz), db, q, c);
    out = biquadOf (c);
}

void CNQFXAmpVst::storeBaseValue (VstInt32 index, int32_t v) noexcept
{
    // The offset is 0, so t is used only by records starting at 0; frequencies and decibel values
    // use v directly.
    const float t = stepToNormalized (v, records[index].steps, 0);
    const double fs = getSampleRateValue();
    FilterCoefficients c;
    Voicing& m = voicing;
    switch (index)
    {
    case kGain:
        // Average of a linear and a square law: t = 0.5 gives 0.375, where PX GAIN and OUTPUT give
        // 0.25.
        designSet->gainTarget = (t + t * t) / 2.0f;
        break;
    case kPxGain:
        designSet->pxGainTarget = t * t;
        break;
    case kOutput:
        designSet->outputGain = t * t;
        break;
    case kTonePosition:
        designSet->tonePosition = v;
        break;
    case kHpf:
        // Noted as well as designed, so that a later rate change can rebuild the filter.
        m.hpfHz = v;
        designOnePoleHighPassAt (fs, static_cast<float> (v), c);
        designSet->hpf = firstOrderOf (c);
        break;
    case kGainShift:
        designSet->gainShift = v;
        break;
    case kBriteCap:
        designSet->briteCapCoef = t;
        break;
    case kPreEq1Fc:
    case kPreEq1Gain:
    case kPreEq1Q:
        // Only the changed value is replaced; the band is then designed from it and the other two
        // as last stored.
        if (index == kPreEq1Fc)
            m.preEq1Hz = v;
        else if (index == kPreEq1Gain)
            m.preEq1Db = 0.1f * static_cast<float> (v);
        else
            m.preEq1Q = 0.1f * static_cast<float> (v);
        designPeaking (m.preEq1Hz, m.preEq1Db, m.preEq1Q, designSet->preEq1);
        break;
    case kPreEq2Fc:
    case kPreEq2Gain:
    case kPreEq2Q:
        if (index == kPreEq2Fc)
            m.preEq2Hz = v;
        else if (index == kPreEq2Gain)
            m.preEq2Db = 0.1f * static_cast<float> (v);
        else
            m.preEq2Q = 0.1f * static_cast<float> (v);
        designPeaking (m.preEq2Hz, m.preEq2Db, m.preEq2Q, designSet->preEq2);
        break;
    case kTrim:
        // Tenths of a decibel to linear gain: -50 is -5 dB, or about 0.562.
        designSet->trimGain = std::pow (10.0f, (0.1f * static_cast<float> (v)) / 20.0f);
        break;
    case kPstLowEqFc:
    case kPstLowEqGain:
    case kPstLowEqQ:
    case kPstEq1Fc:
    case kPstEq1Gain:
    case kPstEq1Q:
    case kPstEq2Fc:
    case kPstEq2Gain:
    case kPstEq2Q:
    case kPstEq3Fc:
    case kPstEq3Gain:
    case kPstEq3Q:
    {
        // Relies on the twelve indices being consecutive, in the order Fc, Gain, Q for each band.
        // PstEq2Gain is 7 past the first, so band = 2 and which = 1.
        const int band = (index - kPstLowEqFc) / 3;
        const int which = (index - kPstLowEqFc) % 3;
        if (which == 0)
            m.postEqHz[band] = v;
        else if (which == 1)
            m.postEqDb[band] = 0.1f * static_cast<float> (v);
        else
            m.postEqQ[band] = 0.1f * static_cast<float> (v);
        // The order must match the band numbers in voicing: low, 1, 2, 3.
        AmpBiquad* const bands[4] = {&designSet->postLowEq, &designSet->postEq1, &designSet->postEq2, &designSet->postEq3};
        designPeaking (m.postEqHz[band], m.postEqDb[band], m.postEqQ[band], *bands[band]);
        break;
    }
    case kPresFc:
    case kPresGain:
        if (index == kPresFc)
            m.presenceHz = v;
        else
            m.presenceDb = 0.1f * static_cast<float> (v);
        // Frequency and gain shape the shelf together, so a change to either one designs it again
        // from both.
        designFirstOrderHighShelfAt (fs, static_cast<float> (m.presenceHz), m.presenceDb, c);
        designSet->presenceShelf = firstOrderOf (c);
        break;
    case kPreHpf:
        m.preHpfHz = v;
        designOnePoleHighPassAt (fs, static_cast<float> (v), c);
        designSet->preHpf = firstOrderOf (c);
        break;
    case kPowerCls:
        // Must be written before the selection, which reads it back from the design set.
        designSet->powerClass = v;
        selectPowerAmpFilters();
        break;
    case kPowerRes:
        designSet->powerResonance = v;
        selectPowerAmpFilters();
        break;
    case kPowerNfb:
        designSet->powerFeedback = v;
        // Asks the audio side to empty the feedback memories, so the loop does not restart on old
        // samples.
        ++designSet->feedbackResetSerial;
        break;
    case kPxInputLevel:
        designSet->pxInputLevel = 0.01f * static_cast<float> (v);
        break;
    case kPxOutputLevel:
        designSet->pxOutputLevel = 0.01f * static_cast<float> (v);
        break;
    case kPxShelvingHeqFc:
    case kPxShelvingHeqGain:
        if (index == kPxShelvingHeqFc)
            m.pxShelfHz = v;
        else
            m.pxShelfDb = 0.1f * static_cast<float> (v);
        designFirstOrderShelfAt (fs, static_cast<float> (m.pxShelfHz), m.pxShelfDb, c);
        designSet->pxShelf = firstOrderOf (c);
        break;
    default: // TREBLE, MIDDLE, BASS, PRESENCE: the model's mapping (storeToneControl)
        break;
    }
}

void CNQFXAmpVst::storeToneControl (VstInt32 index, int32_t v) noexcept
{
    // The four tone knobs all have 101 steps from 0, so the count is fixed here.
    const float t = stepToNormalized (v, 101, 0);
    switch (index)
    {
    case kTreble:
        voicing.trebleNorm = t;
        // A designed control affects several sections at once, so the whole stack is rebuilt;
        // otherwise only one mix weight changes.
        if (modelData.tone.treble == AmpControlForm::designed)
            updateToneStack (1);
        else
            designSet->toneMix2 = applyForm (modelData.tone.treble, t);
        break;
    case kMiddle:
        voicing.middleNorm = t;
        if (modelData.tone.middle == AmpControlForm::designed)
            updateToneStack (1);
        else
            designSet->toneMix1 = applyForm (modelData.tone.middle, t);
        break;
    case kBass:
        voicing.bassNorm = t;
        // A model without a curve has its bass response designed from components.
        if (modelData.tone.bassCurve != nullptr)
            lookUpBassCurve (t);
        else
            updateToneStack (1);
        break;
    case kPresence:
        voicing.presenceNorm = t;
        designSet->presenceAmount = applyForm (modelData.tone.presence, t);
        break;
    default:
        break;
    }
}

// Needs at least two rows with strictly rising steps; equal steps would make the division below
// fail.
void CNQFXAmpVst::lookUpBassCurve (float t) noexcept
{
    const AmpCurveRow* rows = modelData.tone.bassCurve;
    const int n = modelData.tone.bassCurveRows;
    // Turns the position back into a whole step, the unit in which the rows are keyed.
    const int32_t s = normalizedToStep (t, 101, 0);
    // Segments include their lower step but not their upper one, so the loop never matches the
    // last row's step. With 8 rows lo stays 6, and f reaches 1 there.
    int lo = n - 2; // the top step belongs to the last segment
    for (int i = 0; i + 1 < n; ++i)
    {
        if (rows[i].step <= s && s < rows[i + 1].step)
        {
            lo = i;
            break;
        }
    }
    const AmpCurveRow& a = rows[lo];
    const AmpCurveRow& b = rows[lo + 1];
    // Share of the way from row a to row b: a step of 25 between rows at 20 and 40 would give
    // 0.25.
    const float f = static_cast<float> (s - a.step) / static_cast<float> (b.step - a.step);
    const float g = a.g + (b.g - a.g) * f;
    // Opposite b0 and b2 keep the band-pass shape; b1 is not written and stays as the image left
    // it.
    designSet->toneStack.b0 = g;
    designSet->toneStack.b2 = -g;
    // The stable region for a1 and a2 is a convex triangle, so blending two stable rows gives a
    // stable section.
    designSet->toneStack.a1 = a.a1 + (b.a1 - a.a1) * f;
    designSet->toneStack.a2 = a.a2 + (b.a2 - a.a2) * f;
}

void CNQFXAmpVst::updateToneStack (int topology) noexcept
{
    // All three sections are replaced together, because each tone control can affect more than
    // one.
    const float fs = static_cast<float> (getSampleRateValue());
    designToneStack (topology, fs, designSet->toneStack, designSet->toneFirst1, designSet->toneFirst2);
}

void CNQFXAmpVst::designToneStack (int topology, float sampleRate, AmpBiquad& stack, AmpFirstOrder& first1,
                                   AmpFirstOrder& first2) const noexcept
{
    if (topology != 1)
    {
        stack = AmpBiquad{};
        first1 = AmpFirstOrder{};
        first2 = AmpFirstOrder{};
        return;
    }
    const double fs = sampleRate;
    // All three positions are read from voicing, so callers must store the new one before asking
    // for a design.
    const double tr = voicing.trebleNorm, mid = voicing.middleNorm, bass = voicing.bassNorm;
    const float* c = toneComponents;
    const double c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3], c5 = c[4], c6 = c[5];
    const double c7 = c[6], c8 = c[7], c9 = c[8], c10 = c[9], c11 = c[10];

    // Audio taper of the bass pot; the middle pot splits c9 between the two branches.
    const double bassTaper = denormalizeInRange (static_cast<float> (bass * bass), 0.000248f, 1.0f);
    // At mid = 1 the c9 term vanishes and rb rests on the taper alone. Its lower bound keeps rb
    // above zero; with rb = 0, v would be 0 and theta would divide by it.
    const double rb = c4 * bassTaper + (1.0 - mid) * c9;
    const double rm = c9 * mid;

    // The bass branch as a resonant band-pass.
    const double v = std::sqrt (c1 * c2 * c3 * rb);
    // v / w is the Q of the resonance, and rb * c2 / w is its gain at the centre.
    const double w = (c1 + c2) * c3 + c2 * rb;
    // Centre frequency in radians per sample, with v as the time constant in seconds.
    const double theta = 1.0 / (v * fs);
    const double a = 2.0 * v / w + std::sin (theta);
    const double a1 = 4.0 * (v / w) * std::cos (theta) / a;
    // Feedback terms carry the sign with which they are added, hence the minus. It also makes (a2
    // + 1) / 2 equal sin(theta) / a, which b0 uses below.
    const double a2 = -(2.0 * v / w - std::sin (theta)) / a;
    const double b0 = (rb * c2 / w) * (a2 + 1.0) / 2.0;

    FilterCoefficients hp1, hp2;
    // Corner of an RC pair, 1 / (2 pi R C): 4.4e-08 with 33000 gives about 110 Hz.
    designOnePoleHighPassAt (fs, static_cast<float> (1.0 / (kTwoPi * c5 * c6)), hp1);
    designOnePoleHighPassAt (fs, static_cast<float> (1.0 / (kTwoPi * c7 * c8)), hp2);

    // Output divider of the treble pot and the middle branch.
    const double eb = c10 / (c10 + c11 * tr);
    // At mid = 0, rm is 0 and the middle branch falls silent.
    const double em = eb * rm / (rm + c3);

    // Branch levels scale only the feedforward terms; scaling a1 or a2 would move the poles.
    stack.b0 = static_cast<float> (b0 * eb);
    stack.b1 = 0.0f;
    stack.b2 = static_cast<float> (-b0 * eb);
    stack.a1 = static_cast<float> (a1);
    stack.a2 = static_cast<float> (a2);
    first1 = {static_cast<float> (hp1.b0 * em), static_cast<float> (hp1.b1 * em), hp1.a1};
    first2 = {static_cast<float> (hp2.b0 * tr), static_cast<float> (hp2.b1 * tr), hp2.a1};
}

void CNQFXAmpVst::designPowerAmpFilters() noexcept
{
    // The power stage runs at four times the rate.
    const double f4 = 4.0 * static_cast<double> (getSampleRateValue());

    // In a bilinear design k = tan(pi f / rate), so this argument puts the centre at 70 Hz.
    const double k = std::tan (kTwoPi * 35.0 / f4);
    const double d = k * k + k / 1.75 + 1.0;
    // Linear peak gains of 6, 2.5 and 3 dB, one for each filter set.
    const double boost[3] = {std::pow (10.0, 0.3), std::pow (10.0, 0.125), std::pow (10.0, 0.15)};
    for (int s = 0; s < 3; ++s)
    {
        AmpPowerFilter& a = power.filterA[s];
        a.b0 = static_cast<float> ((k * k + k * boost[s] / 1.75 + 1.0) / d);
        // Numerator and denominator of a peaking section share this middle term, so one number
        // describes both; q2 is the last denominator term with its sign turned.
        a.b1 = static_cast<float> (2.0 * (k * k - 1.0) / d);
        a.b2 = static_cast<float> ((k * k - k * boost[s] / 1.75 + 1.0) / d);
        a.q2 = static_cast<float> (-(k * k - k / 1.75 + 1.0) / d);
    }

    // By the same relation the centre is 150 Hz.
    const double l = std::tan (kTwoPi * 75.0 / f4);
    const double cutQ[3] = {static_cast<double> (0.2f), static_cast<double> (0.15f), static_cast<double> (0.15f)};
    const double cut[3] = {std::pow (10.0, 0.275), std::pow (10.0, 0.125), std::pow (10.0, 0.15)};
    for (int s = 0; s < 3; ++s)
    {
        const double inv = 1.0 / cutQ[s];
        // The gain factor sits in the denominator, so these sections cut by 5.5, 2.5 and 3 dB at
        // their centre.
        const double e = l * l + l * cut[s] / cutQ[s] + 1.0;
        AmpPowerFilter& b = power.filterB[s];
        b.b0 = static_cast<float> ((l * l + inv * l + 1.0) / e);
        b.b1 = static_cast<float> (2.0 * (l * l - 1.0) / e);
        b.b2 = static_cast<float> ((l * l - inv * l + 1.0) / e);
        b.q2 = static_cast<float> (-(l * l - l * cut[s] / cutQ[s] + 1.0) / e);
    }

    // Both poles are worked out at the fourfold rate, like the filters above.
    power.nfbCoef = static_cast<float> (onePolePoleAt (kTwoPi * 300.0 / f4));
    power.resonanceCoef = static_cast<float> (onePolePoleAt (kTwoPi * 3000.0 / f4));
}

void CNQFXAmpVst::selectPowerAmpFilters() noexcept
{
    // Class 0 takes set 0 whatever the resonance switch says; any other class takes set 1 with
    // resonance off and set 2 with it on.
    const int set = designSet->powerClass == 0 ? 0 : (designSet->powerResonance == 0 ? 1 : 2);
    designSet->powerFilterA = power.filterA[set];
    designSet->powerFilterB = power.filterB[set];
    designSet->nfbLowpassCoef = power.nfbCoef;
    designSet->resonanceCoef = power.resonanceCoef;
    // Raised on every selection, even if the same set is chosen again, so each call clears the
    // power filter memories.
    ++designSet->powerResetSerial;
}

// Rebuilds every filter that storeBaseValue designs one by one; a new filter there must be added
// here too, or it would keep its old rate.
void CNQFXAmpVst::designAllEqualisers() noexcept
{
    const double fs = getSampleRateValue();
    const Voicing& m = voicing;
    FilterCoefficients c;
    designOnePoleHighPassAt (fs, static_cast<float> (m.hpfHz), c);
    designSet->hpf = firstOrderOf (c);
    designPeaking (m.preEq1Hz, m.preEq1Db, m.preEq1Q, designSet->preEq1);
    designPeaking (m.preEq2Hz, m.preEq2Db, m.preEq2Q, designSet->preEq2);
    AmpBiquad* const bands[4] = {&designSet->postLowEq, &designSet->postEq1, &designSet->postEq2, &designSet->postEq3};
    for (int band = 0; band < 4; ++band)
        designPeaking (m.postEqHz[band], m.postEqDb[band], m.postEqQ[band], *bands[band]);
    designFirstOrderHighShelfAt (fs, static_cast<float> (m.presenceHz), m.presenceDb, c);
    designSet->presenceShelf = firstOrderOf (c);
    designOnePoleHighPassAt (fs, static_cast<float> (m.preHpfHz), c);
    designSet->preHpf = firstOrderOf (c);
    designFirstOrderShelfAt (fs, static_cast<float> (m.pxShelfHz), m.pxShelfDb, c);
    designSet->pxShelf = firstOrderOf (c);
}

void CNQFXAmpVst::redesignRateDependent() noexcept
{
    designSet->smoothing = smoothingCoefficientAt (getSampleRateValue(), 40.0f);
    // Must precede the selection, which copies from power into the design set.
    designPowerAmpFilters();
    selectPowerAmpFilters();
    designAllEqualisers();
    // A bass curve holds finished coefficients that do not depend on the rate, so only a stack
    // without one is designed again.
    if (modelData.tone.bassCurve == nullptr)
        updateToneStack (1);
}
