/*
 * Runs a mono guitar amplifier whose sound is set by a Model: voicing defaults, tone tables and
 * component values. The constructor copies the shared parameter table, fills in the model's
 * defaults and sends each one through setParameterImpl, which stores the value and lets update
 * turn it into coefficients in the state block. processBlock reads those coefficients through
 * liveState and takes each sample through bright filter, high-pass, two pre-EQs, a four-times
 * oversampled clipper, volume and four post-EQs. The tone stack sits before or after the clipper
 * according to TONE POSITION. Filter histories belong to processBlock and toneStack, while the
 * setters write only targets, levels and coefficients.
 */
#include "effects/amp/CRZFXAmpVst.h"

#include "effects/framework/ModelRecords.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float kAlmostOne = 0.99999988f; // 1 - 2^-23

// The family's table; the defaults of 7..29 are each model's voicing and are filled in per model.
constexpr ParameterRecord kTable[CRZFXAmpVst::kNumParameters] = {
    makeRecord ("GAIN", "", 0, 101, 0.0f, 10.0f, 5.0f, 1, 0, 0, 0.1f),
    makeRecord ("VR GAIN", "", 0, 101, 0.0f, 10.0f, 10.0f, 1, 0, 0, 0.1f),
    makeRecord ("TREBLE", "", 0, 101, 0.0f, 10.0f, 5.0f, 0, 0, 0, 0.1f),
    makeRecord ("MIDDLE", "", 0, 101, 0.0f, 10.0f, 5.0f, 0, 0, 0, 0.1f),
    makeRecord ("BASS", "", 0, 101, 0.0f, 10.0f, 5.0f, 0, 0, 0, 0.1f),
    makeRecord ("OUTPUT", "", 0, 101, 0.0f, 10.0f, 5.0f, 0, 0, 0, 0.1f),
    makeRecord ("PRESENCE", "", 0, 101, 0.0f, 10.0f, 5.0f, 0, 0, 0, 0.1f),
    makeRecord ("TONE POSITION", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0),
    makeRecord ("HPF", "Hz", 8, 1991, 10.0f, 2000.0f, 0.0f, 0, 0, 0),
    makeRecord ("GainShift", "", 0, 10, 0.0f, 9.0f, 0.0f, 0, 0, 0),
    makeRecord ("BriteCap", "", 0, 101, 0.0f, 10.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PreEq1Fc", "Hz", 8, 19991, 10.0f, 20000.0f, 0.0f, 0, 0, 0),
    makeRecord ("PreEq1Gain", "dB", 13, 370, -18.0f, 18.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PreEq1Q", "", 0, 100, 0.1f, 10.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PreEq2Fc", "Hz", 8, 19991, 10.0f, 20000.0f, 0.0f, 0, 0, 0),
    makeRecord ("PreEq2Gain", "dB", 13, 370, -18.0f, 18.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PreEq2Q", "", 0, 100, 0.1f, 10.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("Trim", "dB", 13, 601, -60.0f, 0.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PstLowEqFc", "Hz", 8, 19991, 10.0f, 20000.0f, 0.0f, 0, 0, 0),
    makeRecord ("PstLowEqGain", "dB", 13, 370, -18.0f, 18.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PstLowEqQ", "", 0, 100, 0.1f, 10.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PstEq1Fc", "Hz", 8, 19991, 10.0f, 20000.0f, 0.0f, 0, 0, 0),
    makeRecord ("PstEq1Gain", "dB", 13, 370, -18.0f, 18.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PstEq1Q", "", 0, 100, 0.1f, 10.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PstEq2Fc", "Hz", 8, 19991, 10.0f, 20000.0f, 0.0f, 0, 0, 0),
    makeRecord ("PstEq2Gain", "dB", 13, 370, -18.0f, 18.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PstEq2Q", "", 0, 100, 0.1f, 10.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PstEq3Fc", "Hz", 8, 19991, 10.0f, 20000.0f, 0.0f, 0, 0, 0),
    makeRecord ("PstEq3Gain", "dB", 13, 370, -18.0f, 18.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PstEq3Q", "", 0, 100, 0.1f, 10.0f, 0.0f, 0, 0, 0, 0.1f),
    makeRecord ("PresFc", "Hz", 8, 19991, 10.0f, 20000.0f, 1666.0f, 0, 0, 0),
    makeRecord ("PresGain", "dB", 13, 790, -60.0f, 18.0f, 8.0f, 0, 0, 0, 0.1f),
    makeRecord ("PreHPF", "Hz", 8, 991, 10.0f, 1000.0f, 63.0f, 0, 0, 0),
    makeRecord ("PowerCls", "", 2, 2, 0.0f, 1.0f, 1.0f, 0, 0, 0),
    makeRecord ("PowerRes", "", 2, 2, 0.0f, 1.0f, 1.0f, 0, 0, 0),
    makeRecord ("PowerNfb", "", 2, 2, 0.0f, 1.0f, 1.0f, 0, 0, 0),
};

// The interpolator's taps; the decimator uses the same divided by 4.
constexpr float kTaps[8] = {0.0123315081f, 0.0386969782f, 0.0872700959f, 0.158794194f,
                            0.246955082f,  0.337946355f,  0.413545817f,  0.456564426f};

// The power-amplifier sets by PowerCls / PowerRes, kept for the voicing only.
constexpr float kPowerClassA[8] = {1.002828f, -1.99421799f, 0.991489291f, -0.994317293f,
                                   0.957107902f, -1.81672204f, 0.860028625f, -0.817136526f};
constexpr float kPowerResonant[8] = {1.00117195f, -1.99421799f, 0.993145108f, -0.994317293f,
                                     0.973300397f, -1.81674504f, 0.843859494f, -0.817159891f};
constexpr float kPowerPlain[8] = {1.00094795f, -1.99421799f, 0.993369579f, -0.994317293f,
                                  0.978303373f, -1.82608294f, 0.848197222f, -0.826500595f};

// Where each peaking section's Fc, Gain and Q sit in the table.
constexpr VstInt32 kPeakingFc[6] = {CRZFXAmpVst::kPreEq1Fc,  CRZFXAmpVst::kPreEq2Fc, CRZFXAmpVst::kPstLowEqFc,
                                    CRZFXAmpVst::kPstEq1Fc, CRZFXAmpVst::kPstEq2Fc, CRZFXAmpVst::kPstEq3Fc};

// Adding and then subtracting 0.01 rounds away whatever is too small to register beside 0.01,
// about 1e-18 in double precision, so decaying filter tails reach exact zero instead of lingering
// as slow denormals. The offset takes the sign of v, which keeps the sum from cancelling. It
// relies on the compiler not simplifying the arithmetic, as fast-math modes may.
inline double flushd (double v) noexcept
{
    return v >= 0.0 ? (v + 0.01) - 0.01 : (v - 0.01) + 0.01;
}

inline double clampd (double v) noexcept
{
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

// Fixes the coefficient layout that the filter code indexes by number: three floats b0, b1, a1 for
// first order, five floats b0, b1, b2, a1, a2 otherwise. Index 2 is therefore feedback in one
// layout and feedforward in the other. The processing code adds the a terms, so they must arrive
// with the sign that suits an addition.
void store (float* dst, const FilterCoefficients& c, bool firstOrder) noexcept
{
    if (firstOrder)
    {
        dst[0] = c.b0;
        dst[1] = c.b1;
        dst[2] = c.a1;
        return;
    }
    dst[0] = c.b0;
    dst[1] = c.b1;
    dst[2] = c.b2;
    dst[3] = c.a1;
    dst[4] = c.a2;
}
} // namespace

// Slots 36..39 of the framework's forty have no record: they answer nothing.
CRZFXAmpVst::CRZFXAmpVst (audioMasterCallback audioMaster, const Model& m)
    : CNQFXRecordUnitVst (audioMaster, records, kNumParameters, kNumUserParameters, m.name, kFieldTapTarget), modelData (m)
{
    setNumInputs (1);
    setNumOutputs (1);
    setUniqueID (makeFourCC ('A', 'I', 'L', 'M'));
    // Only the coefficients travel; the running state behind them is the audio thread's.
    state = createUnitDspBlock<CompactState> (offsetof (CompactState, gainSmoothed));
    // Eight values make a symmetric 16-tap filter by mirroring: slot 0 equals slot 15, and slot 7
    // equals slot 8. Every fourth tap adds up to about 0.875, which is the DC gain of one
    // interpolator phase; the decimator sums all 16 taps over four times as many samples, so its
    // division by 4 gives the same gain.
    for (int k = 0; k < 8; ++k)
    {
        state->upsampleTaps[k] = state->upsampleTaps[15 - k] = kTaps[k];
        state->downsampleTaps[k] = state->downsampleTaps[15 - k] = kTaps[k] / 4.0f;
    }
    // The middle and treble high-passes have fixed corners taken from the model's tables; their
    // knobs change only the gains applied in toneStack. With b1 = -b0 they block DC.
    state->middle[0] = m.tables.middleB0;
    state->middle[1] = -m.tables.middleB0;
    state->middle[2] = m.tables.middleA1;
    state->treble[0] = m.tables.trebleB0;
    state->treble[1] = -m.tables.trebleB0;
    state->treble[2] = m.tables.trebleA1;
    for (int i = 0; i < kNumParameters; ++i)
        records[i] = kTable[i];
    // This must follow the copy of the table, which would otherwise overwrite the model's
    // defaults, and come before the loop below that applies them.
    for (int i = 0; i < kNumVoicing; ++i)
        records[kFirstVoicing + i].defaultValue = m.voicing[i];
    for (int i = 0; i < 11; ++i)
        components[i] = m.components[i];
    // Overwrites the fifth entry copied from the model, so a value given there has no effect. With
    // two 22 nF capacitors it becomes 44 nF.
    components[4] = components[0] + components[1]; // CM
    // Parameters are applied in index order, so a filter built from several of them is first
    // designed from partly filled values and then designed again as the rest arrive. The result is
    // right once its last parameter has been set.
    for (VstInt32 i = 0; i < kNumParameters; ++i)
    {
        const ParameterRecord& r = records[i];
        // The qualified name keeps the call to this class's version, as virtual dispatch during
        // construction would not reach a derived class anyway.
        CRZFXAmpVst::setParameterImpl (i, static_cast<float> (normalizeInRange (r.defaultValue, r.min, r.max)), 0);
    }
}

CRZFXAmpVst::~CRZFXAmpVst() = default;

// Decides which array holds a parameter beyond the user knobs: intValue if true, displayValue if
// false. GainShift has kind 0 in the table like the fractional ones, so it has to be named here.
// The setter, the getter and format must all agree on this choice.
bool CRZFXAmpVst::isIntegerParameter (VstInt32 index) const noexcept
{
    const std::int32_t kind = records[index].kind;
    return kind == 2 || kind == 8 || index == kGainShift;
}

// Takes a normalized value and stores it in one of three forms: user knobs stay normalized,
// integer parameters become their step value, and the rest are held in the record's units. Storing
// comes first because update reads most values back from these arrays instead of from t.
void CRZFXAmpVst::setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    // A value that is no number at all leaves everything as it was.
    if (index < 0 || index >= kNumParameters || ! std::isfinite (t))
        return;
    const ParameterRecord& r = records[index];
    if (index < kNumUserParameters)
        userValue[index] = t;
    else if (isIntegerParameter (index))
        intValue[index] = normalizedToStep (t, r.steps, static_cast<std::int32_t> (r.min));
    else
        displayValue[index] = static_cast<float> (denormalizeInRange (t, r.min, r.max));
    // With a ramp length of 1 or more, only the stored value changes here and the coefficients
    // stay as they are.
    if (rampLength < 1)
        update (index, t);
}

void CRZFXAmpVst::update (VstInt32 index, float t) noexcept
{
    const ParameterRecord& r = records[index];
    CompactState& s = *state;
    switch (index)
    {
        // The mean of a linear and a square curve: a knob at 0.5 gives (0.5 + 0.25) / 2 = 0.375,
        // where VR GAIN's pure square gives 0.25. Both are targets that processBlock approaches
        // gradually, whereas OUTPUT acts at once.
        case kGain: s.gainTarget = kAlmostOne * (t + t * t) / 2.0f; break;
        case kVrGain: s.vrGainTarget = kAlmostOne * (t * t); break;
        case kOutput: s.outputLevel = kAlmostOne * t; break;
        case kTreble:
        case kMiddle:
        case kBass:
        case kPresence: handleToneKnob (index, t); break;
        case kTonePosition: s.tonePosition = intValue[index]; break;
        case kHpf:
        {
            FilterCoefficients c;
            designOnePoleHighPass (static_cast<float> (intValue[kHpf]), c);
            store (s.hpf, c, true);
            break;
        }
        case kGainShift: s.gainShift = intValue[kGainShift]; break;
        case kBriteCap:
            // The split's low-pass pole; held to 0..1 so that no value makes it grow.
            s.brightCap = clampToRange (t, 0.0f, 1.0f);
            break;
        case kTrim:
            // Converts decibels to a linear factor, so -6 dB becomes about 0.501. The clamp keeps
            // the factor between 0.001 and 1.
            s.trimGain = static_cast<float> (std::pow (10.0, clampToRange (displayValue[kTrim], r.min, r.max) / 20.0));
            break;
        case kPresFc:
        case kPresGain:
        {
            FilterCoefficients c;
            designFirstOrderHighShelf (static_cast<float> (intValue[kPresFc]), displayValue[kPresGain], c);
            store (s.presence, c, true);
            break;
        }
        case kPreHpf:
        {
            FilterCoefficients c;
            designOnePoleHighPass (static_cast<float> (intValue[kPreHpf]), c);
            store (s.preHpf, c, true);
            break;
        }
        case kPowerCls:
        case kPowerRes: setPowerAmpFilter(); break;
        case kPowerNfb: break;
        // Every peaking parameter lands here. A section owns three consecutive indices, Fc, Gain
        // and Q, so a change to one redesigns just that section. Reordering those parameters would
        // break both this test and the offsets in designPeaking.
        default:
            for (int section = 0; section < 6; ++section)
                if (index >= kPeakingFc[section] && index <= kPeakingFc[section] + 2)
                    designPeaking (section);
            break;
    }
}

void CRZFXAmpVst::designPeaking (int section) noexcept
{
    const VstInt32 fc = kPeakingFc[section];
    // Gains and Qs reach the design within their records' ranges, so no value gives Q <= 0 or an
    // unbounded gain; what is stored and shown stays as given.
    const float gainDb = clampToRange (displayValue[fc + 1], records[fc + 1].min, records[fc + 1].max);
    const float q = clampToRange (displayValue[fc + 2], records[fc + 2].min, records[fc + 2].max);
    FilterCoefficients c;
    designPeakingEq (static_cast<float> (intValue[fc]), gainDb, q, c);
    // The order must match kPeakingFc, since the same section number picks the parameters there
    // and the destination here.
    float* const sections[6] = {state->preEq1, state->preEq2, state->pstLowEq, state->pstEq1, state->pstEq2, state->pstEq3};
    store (sections[section], c, false);
}

void CRZFXAmpVst::setPowerAmpFilter() noexcept
{
    // PowerCls 0 selects the class A set whatever PowerRes says; PowerRes only chooses between the
    // other two.
    const float* set = intValue[kPowerCls] == 0 ? kPowerClassA : (intValue[kPowerRes] != 0 ? kPowerResonant : kPowerPlain);
    std::memcpy (state->powerAmp, set, sizeof (state->powerAmp));
}

// Turns one knob into tone stack data. Treble, middle and presence need just a gain, while bass
// moves the poles of its filter and so interpolates whole coefficient sets from the model's table.
void CRZFXAmpVst::handleToneKnob (VstInt32 index, float t) noexcept
{
    CompactState& s = *state;
    switch (index)
    {
        case kTreble: s.trebleGain = modelData.squareTreble ? t * t : t; break;
        case kMiddle: s.middleGain = modelData.squareMiddle ? t * t : t; break;
        case kPresence: s.presenceAmount = static_cast<float> (denormalizeInRange (t, 0.0f, kAlmostOne)); break;
        case kBass:
        {
            const compactamp::ToneTables& tab = modelData.tables;
            const std::int32_t step = normalizedToStep (t, 101, 0);
            // Below the first row (the first group starts at 2) position 0 is a row of zeros.
            std::int32_t lo = 0, hi = tab.positions[0];
            const float zero[3] = {0.0f, 0.0f, 0.0f};
            const float* qlo = zero;
            const float* qhi = tab.bass[0];
            // There is no early exit, so the last row at or below the step wins, which needs the
            // positions in ascending order. On the final row next is the row itself, so hi equals
            // lo, f is 0 and that row is held up to the top of the knob.
            for (int row = 0; row < tab.rows; ++row)
                if (tab.positions[row] <= step)
                {
                    lo = tab.positions[row];
                    qlo = tab.bass[row];
                    const int next = row + 1 < tab.rows ? row + 1 : row;
                    hi = tab.positions[next];
                    qhi = tab.bass[next];
                }
            // For example, with a first row at position 2, step 1 gives f = 0.5 and so half of
            // that row's coefficients. The hi > lo test avoids dividing by zero on the last row.
            const float f = hi > lo ? static_cast<float> (step - lo) / static_cast<float> (hi - lo) : 0.0f;
            float q[3];
            for (int k = 0; k < 3; ++k)
                q[k] = qlo[k] + (qhi[k] - qlo[k]) * f;
            // A table row holds b0, a1 and a2. The third coefficient is always -b0, so it is
            // derived here instead of stored.
            s.bass[0] = q[0];
            s.bass[2] = -q[0];
            s.bass[3] = q[1];
            s.bass[4] = q[2];
            break;
        }
        default: break;
    }
}

// Computes the three tone filters from the component values and the current bass, middle and
// treble knobs at sample rate fs. It hands the results back through its reference arguments and
// leaves the running state alone. Work is done in long double and narrowed to float at the end.
void CRZFXAmpVst::designToneStack (int topology, double fs, FilterCoefficients& bass, FilterCoefficients& middle,
                                   FilterCoefficients& treble) const noexcept
{
    using X = long double;
    const X C1 = components[0], C2 = components[1], R1 = components[2], RB = components[3], CM = components[4];
    const X RM = components[5], CT = components[6], RT = components[7], RP = components[8], RA = components[9];
    const X RC = components[10];
    const X B = userValue[kBass], M = userValue[kMiddle], T = userValue[kTreble];
    // A square taper with a small floor: 0 gives 0.000248, 0.5 gives about 0.2502 and 1 gives 1.
    // Without the floor, a bass knob at zero could make c and then v zero, and v is a divisor
    // below.
    const X b = 0.000248L + (1.0L - 0.000248L) * B * B;
    X c = RB * b, e = RP * M, d = 0.000248L + (1.0L - 0.000248L) * T * T;
    if (topology == 1)
    {
        c = RP * (1.0L - M) + RB * b;
        d = T;
    }
    else if (topology == 2)
    {
        const X r = RB * (1.0L - b);
        e = r * RP * M / (r + RP * M);
    }
    // The bass network acts as a second-order band-pass with centre frequency 1 / v radians per
    // second and Q of v / w. The next lines are its bilinear-style digital form, with a1 and a2
    // signed for adding and a peak gain of c * C2 / w.
    const X v = std::sqrt (c * C1 * C2 * R1);
    const X th = 1.0L / (v * fs);
    const X w = R1 * (C1 + C2) + c * C2;
    const X A = 2.0L * v / w + std::sin (th);
    const X a1 = std::cos (th) * (4.0L * v / w) / A;
    const X a2 = -(2.0L * v / w - std::sin (th)) / A;
    const X b0 = (c * C2 / w) * (a2 + 1.0L) / 2.0L;
    // The divider formed by RA and RC, with RC weighted by the treble setting. With RA at 1 M and
    // RC at 250 k, E falls from almost 1 to 0.8 as d rises to 1. It scales bass and middle but not
    // treble.
    const X E = RA / (RA + RC * d);
    bass = {static_cast<float> (b0 * E), 0.0f, static_cast<float> (-b0 * E), static_cast<float> (a1), static_cast<float> (a2)};
    // Corner frequency 1 / (2 pi R C): 20 nF with 150 k gives about 53 Hz here, and 270 pF with
    // 200 k gives about 2.9 kHz for treble below.
    designOnePoleHighPassAt (fs, static_cast<float> (1.0L / (2.0L * 3.14159265358979323846L * CM * RM)), middle);
    designOnePoleHighPassAt (fs, static_cast<float> (1.0L / (2.0L * 3.14159265358979323846L * CT * RT)), treble);
    const X mScale = E * e / (e + R1);
    // Only the feedforward terms are scaled, which changes the level of the filter and leaves its
    // corner where it is.
    middle.b0 = static_cast<float> (middle.b0 * mScale);
    middle.b1 = static_cast<float> (middle.b1 * mScale);
    treble.b0 = static_cast<float> (treble.b0 * d);
    treble.b1 = static_cast<float> (treble.b1 * d);
}

// Takes a value in the record's own units, such as Hz or dB, and passes it on normalized with no
// ramp, so the coefficients follow immediately.
void CRZFXAmpVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const ParameterRecord& r = records[index];
    setParameterImpl (index, static_cast<float> (normalizeInRange (value, r.min, r.max)), 0);
}

float CRZFXAmpVst::getParameterImpl (VstInt32 index) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return 0.0f;
    const ParameterRecord& r = records[index];
    if (index < kNumUserParameters)
        return userValue[index];
    // The range is 0 to 1 with two steps, so the stored integer already equals the normalized
    // value.
    if (index == kTonePosition)
        return static_cast<float> (intValue[index]);
    if (isIntegerParameter (index))
        return stepToNormalized (intValue[index], r.steps, static_cast<std::int32_t> (r.min));
    return static_cast<float> (normalizeInRange (displayValue[index], r.min, r.max));
}

void CRZFXAmpVst::getValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr || index < 0 || index >= kNumParameters)
        return;
    const ParameterRecord& r = records[index];
    *out = static_cast<float> (denormalizeInRange (getParameterImpl (index), r.min, r.max));
}

void CRZFXAmpVst::format (VstInt32 index, char* out, bool withUnit) const noexcept
{
    if (out == nullptr)
        return;
    // Terminating the text first means a bad index yields an empty string instead of leaving old
    // contents. The caller's buffer must hold at least kValueTextBytes.
    out[0] = 0;
    if (index < 0 || index >= kNumParameters)
        return;
    const ParameterRecord& r = records[index];
    constexpr std::size_t size = kValueTextBytes;
    if (index < kNumUserParameters)
        std::snprintf (out, size, "%f", denormalizeInRange (userValue[index], r.min, r.max));
    else if (isIntegerParameter (index))
        std::snprintf (out, size, "%d", intValue[index]);
    else
        std::snprintf (out, size, "%f", static_cast<double> (displayValue[index]));
    if (withUnit)
        appendStringBounded (out, size, r.unit, kUnitBytes);
}

void CRZFXAmpVst::getValueText (VstInt32 index, char* out) noexcept
{
    format (index, out, true);
}

void CRZFXAmpVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    format (index, text, false);
}

// Feeds the same input to three parallel filters and mixes them, with bass at unity and the other
// two at their knob gains. Its single set of histories allows one call per sample, which holds
// because the two call sites test different values of tonePosition.
double CRZFXAmpVst::toneStack (CompactState& s, double x) noexcept
{
    const double b = clampd (flushd (s.bass[0] * x + s.bass[1] * s.bassX1 + s.bass[2] * s.bassX2 + s.bass[3] * s.bassY1
                                     + s.bass[4] * s.bassY2));
    // The older slot must be filled before the newer one is overwritten, here and for the outputs.
    s.bassX2 = s.bassX1;
    s.bassX1 = static_cast<float> (x);
    s.bassY2 = s.bassY1;
    s.bassY1 = b;
    const double m = clampd (flushd (s.middle[0] * x + s.middle[1] * s.middleX1 + s.middle[2] * s.middleY1));
    s.middleX1 = static_cast<float> (x);
    s.middleY1 = m;
    const double h = clampd (flushd (s.treble[0] * x + s.treble[1] * s.trebleX1 + s.treble[2] * s.trebleY1));
    s.trebleX1 = static_cast<float> (x);
    s.trebleY1 = h;
    return clampd (b + s.middleGain * m + s.trebleGain * h);
}

void CRZFXAmpVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    CompactState& s = *liveState<CompactState>();
    const float k = liveBlock()->smoothingCoefficient();
    const float r = 1.0f - k;
    float* const dst = out[0];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        // Each input sample is read before the output at the same index is written, so the two
        // buffers may be the same.
        const float x = flushInputSample (in[0][i]);
        s.gainSmoothed = antiDenormal (r * s.gainTarget + k * s.gainSmoothed);
        s.vrGainSmoothed = antiDenormal (r * s.vrGainTarget + k * s.vrGainSmoothed);

        // The bright capacitor: the lower the gain, the more of the low-passed input is taken away.
        const double bc = s.brightCap;
        s.bright = clampd (flushd ((1.0 - bc) * x + bc * s.bright));
        // With a steady input of 1 the low-passed value settles at 1, so a smoothed gain of 0.375
        // leaves 0.5 * (1 - 0.625) = 0.1875. Near full gain almost nothing is subtracted. The
        // halving leaves headroom for the pre-EQs and is undone after them.
        const auto u = static_cast<float> (clampd (0.5 * (x - s.bright * (1.0 - s.gainSmoothed))));

        const float h = clampUnit (antiDenormal (s.hpf[0] * u + s.hpf[1] * s.hpX1 + s.hpf[2] * s.hpY1));
        s.hpX1 = u;
        // Neighbouring stages share histories: hpY1 is both the high-pass's last output and this
        // section's last input. It must therefore keep its old value until e1 is computed.
        const double e1 = clampd (flushd (s.preEq1[0] * h + s.preEq1[1] * s.hpY1 + s.preEq1[2] * s.preEq1X2
                                          + s.preEq1[3] * s.preEq1Y1 + s.preEq1[4] * s.preEq1Y2));
        s.preEq1X2 = s.hpY1;
        s.hpY1 = h;
        // Likewise preEq1Y1 and preEq1Y2 serve as this section's input history, so they are
        // shifted only after e2 is known.
        const double e2 = clampd (flushd (s.preEq2[0] * e1 + s.preEq2[1] * s.preEq1Y1 + s.preEq2[2] * s.preEq1Y2
                                          + s.preEq2[3] * s.preEq2Y1 + s.preEq2[4] * s.preEq2Y2));
        s.preEq1Y2 = s.preEq1Y1;
        s.preEq1Y1 = e1;
        s.preEq2Y2 = s.preEq2Y1;
        s.preEq2Y1 = e2;

        double v = clampd (2.0 * e2);
        if (s.tonePosition == 0)
            v = toneStack (s, v);

        // Four phases: interpolate, drive by GAIN x 2^(shift + 1) x 16, clip with 2p - p|p|.
        float q[4];
        for (int ph = 0; ph < 4; ++ph)
        {
            // Each phase uses every fourth tap on the current sample and the three before it. The
            // history s1 to s3 must stay unchanged until all four phases are done.
            auto p = static_cast<float> (clampd (s.upsampleTaps[ph] * v + s.upsampleTaps[ph + 4] * s.s1
                                                 + s.upsampleTaps[ph + 8] * s.s2 + s.upsampleTaps[ph + 12] * s.s3));
            p *= s.gainSmoothed;
            for (std::int32_t n = 0; n <= s.gainShift; ++n)
                p = p + p;
            // The clamp has to precede the shaping curve, which peaks at p = 1 and folds back
            // beyond it: p = 2 would give 0. Within range, 0.5 becomes 0.75 and 1 stays 1.
            p = antiDenormal (clampUnit (p * 16.0f));
            s.phase[ph] = p;
            q[ph] = clampUnit (2.0f * p - p * std::fabs (p));
        }
        s.s3 = s.s2;
        s.s2 = s.s1;
        s.s1 = v;
        for (int ph = 0; ph < 4; ++ph)
        {
            for (int back = 3; back > 0; --back)
                s.clipped[ph][back] = s.clipped[ph][back - 1];
            s.clipped[ph][0] = q[ph];
        }
        float d = 0.0f;
        // Walks back through the 16 latest oversampled values, newest first: j = 0 reads phase 3
        // of this sample, j = 3 reads phase 0, and j = 4 reads phase 3 of the previous sample.
        for (int j = 0; j < 16; ++j)
            d += s.downsampleTaps[j] * s.clipped[3 - (j % 4)][j / 4];
        d = clampUnit (d);

        // This gain acts after the clipper, so it changes loudness, and what reaches a tone stack
        // placed here, without altering the amount of clipping.
        double w = clampUnit (antiDenormal (d) * s.vrGainSmoothed);
        if (s.tonePosition == 1)
            w = toneStack (s, w);
        // The factor 0.25 gives the post-EQs 12 dB of room to boost before their clamps at 1; the
        // final multiplication by 4 restores the level.
        const auto o = static_cast<float> (clampd (w * s.outputLevel * s.trimGain * 0.25));

        // The four post sections are chained like the pre-EQs, each taking the previous section's
        // output history as its own input history. All are computed first and the histories move
        // afterwards; updating one earlier would feed the next section a sample that is too new.
        const double lo = clampd (flushd (s.pstLowEq[0] * o + s.pstLowEq[1] * s.pstLowX1 + s.pstLowEq[2] * s.pstLowX2
                                          + s.pstLowEq[3] * s.pstLowY1 + s.pstLowEq[4] * s.pstLowY2));
        const auto p1 = static_cast<float> (clampd (flushd (s.pstEq1[0] * lo + s.pstEq1[1] * s.pstLowY1 + s.pstEq1[2] * s.pstLowY2
                                                           + s.pstEq1[3] * s.pstEq1Y1 + s.pstEq1[4] * s.pstEq1Y2)));
        const float p2 = clampUnit (antiDenormal (s.pstEq2[0] * p1 + s.pstEq2[1] * s.pstEq1Y1 + s.pstEq2[2] * s.pstEq1Y2
                                                  + s.pstEq2[3] * s.pstEq2Y1 + s.pstEq2[4] * s.pstEq2Y2));
        const float p3 = clampUnit (antiDenormal (s.pstEq3[0] * p2 + s.pstEq3[1] * s.pstEq2Y1 + s.pstEq3[2] * s.pstEq2Y2
                                                  + s.pstEq3[3] * s.pstEq3Y1 + s.pstEq3[4] * s.pstEq3Y2));
        s.pstLowX2 = s.pstLowX1;
        s.pstLowX1 = o;
        s.pstLowY2 = s.pstLowY1;
        s.pstLowY1 = lo;
        s.pstEq1Y2 = s.pstEq1Y1;
        s.pstEq1Y1 = p1;
        s.pstEq2Y2 = s.pstEq2Y1;
        s.pstEq2Y1 = p2;
        s.pstEq3Y2 = s.pstEq3Y1;
        s.pstEq3Y1 = p3;
        dst[i] = clampUnit (4.0f * p3);
    }
}
