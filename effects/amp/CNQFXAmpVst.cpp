/*
 * Builds the parameter records, stores and shows parameter values, and carries out state resets
 * for all the amplifier models. A set call turns its value into an integer step, and storeValue
 * keeps that for readers and passes it on to the coefficient design. The constructor and
 * loadDefaults both lay down a blank image first and then store each default through the same
 * path. Resets are requested by raising counters in the design set, and honourResets compares
 * these with the last ones seen before it clears any signal memory.
 */
#include "effects/amp/CNQFXAmpVst.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// How a value is shown: tenths, whole numbers or hundredths.
enum class AmpShownAs
{
    // A stored 55 shows as 5.5.
    tenths,
    whole,
    // A stored 137 shows as 1.37.
    hundredths
};

// Template that applyImage copies into a ParameterRecord; shownAs is not copied, so formatValue
// reads it from here.
struct AmpRecordShape
{
    int32_t kind;
    const char* name;
    const char* unit;
    // Number of positions, both ends included. For the frequency and decibel rows this is max -
    // min + 1, so 10 to 2000 Hz takes 1991.
    int32_t steps;
    float min, max;
    AmpShownAs shownAs;
};

// The 40 records every model shares except for the defaults (and JuniperTB's PxOutputLevel max).
const AmpRecordShape kAmpRecordShapes[CNQFXAmpVst::kNumParameters] = {
    {kParameterPlain, "GAIN", "", 101, 0, 100, AmpShownAs::tenths},
    {kParameterPlain, "PX GAIN", "", 101, 0, 100, AmpShownAs::tenths},
    {kParameterPlain, "TREBLE", "", 101, 0, 100, AmpShownAs::tenths},
    {kParameterPlain, "MIDDLE", "", 101, 0, 100, AmpShownAs::tenths},
    {kParameterPlain, "BASS", "", 101, 0, 100, AmpShownAs::tenths},
    {kParameterPlain, "OUTPUT", "", 101, 0, 100, AmpShownAs::tenths},
    {kParameterPlain, "PRESENCE", "", 101, 0, 100, AmpShownAs::tenths},
    {kParameterSwitch, "TONE POSITION", "", 2, 0, 1, AmpShownAs::whole},
    {kParameterFrequencyHz, "HPF", "Hz", 1991, 10, 2000, AmpShownAs::whole},
    {kParameterPlain, "GainShift", "", 10, 0, 9, AmpShownAs::whole},
    {kParameterPlain, "BriteCap", "", 101, 0, 100, AmpShownAs::tenths},
    {kParameterFrequencyHz, "PreEq1Fc", "Hz", 19991, 10, 20000, AmpShownAs::whole},
    {kParameterLevelDb, "PreEq1Gain", "dB", 361, -180, 180, AmpShownAs::tenths},
    {kParameterPlain, "PreEq1Q", "", 100, 1, 100, AmpShownAs::tenths},
    {kParameterFrequencyHz, "PreEq2Fc", "Hz", 19991, 10, 20000, AmpShownAs::whole},
    {kParameterLevelDb, "PreEq2Gain", "dB", 361, -180, 180, AmpShownAs::tenths},
    {kParameterPlain, "PreEq2Q", "", 100, 1, 100, AmpShownAs::tenths},
    {kParameterLevelDb, "Trim", "dB", 601, -600, 0, AmpShownAs::tenths},
    {kParameterFrequencyHz, "PstLowEqFc", "Hz", 19991, 10, 20000, AmpShownAs::whole},
    {kParameterLevelDb, "PstLowEqGain", "dB", 361, -180, 180, AmpShownAs::tenths},
    {kParameterPlain, "PstLowEqQ", "", 100, 1, 100, AmpShownAs::tenths},
    {kParameterFrequencyHz, "PstEq1Fc", "Hz", 19991, 10, 20000, AmpShownAs::whole},
    {kParameterLevelDb, "PstEq1Gain", "dB", 361, -180, 180, AmpShownAs::tenths},
    {kParameterPlain, "PstEq1Q", "", 100, 1, 100, AmpShownAs::tenths},
    {kParameterFrequencyHz, "PstEq2Fc", "Hz", 19991, 10, 20000, AmpShownAs::whole},
    {kParameterLevelDb, "PstEq2Gain", "dB", 361, -180, 180, AmpShownAs::tenths},
    {kParameterPlain, "PstEq2Q", "", 100, 1, 100, AmpShownAs::tenths},
    {kParameterFrequencyHz, "PstEq3Fc", "Hz", 19991, 10, 20000, AmpShownAs::whole},
    {kParameterLevelDb, "PstEq3Gain", "dB", 361, -180, 180, AmpShownAs::tenths},
    {kParameterPlain, "PstEq3Q", "", 100, 1, 100, AmpShownAs::tenths},
    {kParameterFrequencyHz, "PresFc", "Hz", 11901, 100, 12000, AmpShownAs::whole},
    {kParameterLevelDb, "PresGain", "dB", 781, -600, 180, AmpShownAs::tenths},
    {kParameterFrequencyHz, "PreHPF", "Hz", 991, 10, 1000, AmpShownAs::whole},
    {kParameterSwitch, "PowerCls", "", 2, 0, 1, AmpShownAs::whole},
    {kParameterSwitch, "PowerRes", "", 2, 0, 1, AmpShownAs::whole},
    {kParameterSwitch, "PowerNfb", "", 2, 0, 1, AmpShownAs::whole},
    {kParameterPlain, "PxInputLevel", "", 101, 0, 100, AmpShownAs::hundredths},
    {kParameterPlain, "PxOutputLevel", "", 101, 0, 150, AmpShownAs::hundredths},
    {kParameterPlain, "PxShelvingHEQFc", "", 19991, 10, 20000, AmpShownAs::whole},
    {kParameterPlain, "PxShelvingHEQGain", "dB", 361, -180, 180, AmpShownAs::tenths},
};
} // namespace

// The base receives the address of records before they are filled; applyImage fills them in the
// body. The model is held by reference and must outlive the unit.
CNQFXAmpVst::CNQFXAmpVst (audioMasterCallback audioMaster, const AmpModelData& model)
    : CNQFXRecordUnitVst (audioMaster, records, kNumParameters, kNumUserParameters, model.displayName, kFieldTapTarget),
      modelData (model)
{
    setNumInputs (1);
    setNumOutputs (1);
    // Must come before applyImage, which writes through designSet.
    designSet = &createUnitDspBlock<UnitMemory>()->coefficients;
    setUniqueID (ampFourCharCode (model.uniqueId));
    // Before C++20 a default-constructed atomic holds no defined value, so each one is set before
    // anything can read it.
    for (auto& v : paramValue)
        v.store (0, std::memory_order_relaxed);

    // The image comes first because storing a default needs the step counts in records and the
    // tone components.
    applyImage();
    applyAllDefaults();
}

CNQFXAmpVst::~CNQFXAmpVst() = default;

// ---- parameter store -------------------------------------------------------------------------

void CNQFXAmpVst::applyImage() noexcept
{
    // Rewrites every record from its template, overriding only the default, the expression flag
    // and the PxOutputLevel maximum.
    for (int i = 0; i < kNumParameters; ++i)
    {
        const AmpRecordShape& shape = kAmpRecordShapes[i];
        ParameterRecord& r = records[i];
        std::memset (&r, 0, sizeof (r));
        r.kind = shape.kind;
        copyStringBounded (r.name, sizeof (r.name), shape.name);
        copyStringBounded (r.unit, sizeof (r.unit), shape.unit);
        r.steps = shape.steps;
        r.resolution = 1.0f;
        r.min = shape.min;
        r.max = i == kPxOutputLevel ? static_cast<float> (modelData.pxOutputLevelMax) : shape.max;
        r.defaultValue = static_cast<float> (modelData.defaults[i]);
        r.expressionTarget = (i == kGain || i == kPxGain) ? 1 : 0;
    }
    // Models without components get zeros, so no values from an earlier image can remain.
    for (int i = 0; i < kNumToneComponents; ++i)
        toneComponents[i] = modelData.toneComponents != nullptr ? modelData.toneComponents[i] : 0.0f;
    // c5 is always derived again, so the fifth entry of a model's table has no effect: 2.2e-08 +
    // 2.2e-08 gives 4.4e-08.
    if (modelData.toneComponents != nullptr)
        toneComponents[4] = toneComponents[0] + toneComponents[1];

    // The image: zero everywhere but the model's voicing fields and the fixed power-stage poles.
    AmpCoefficients& c = *designSet;
    // The counters are saved because the assignment below would wipe them. The audio side looks
    // for a difference, so a counter set back to an already seen value would lose a reset. The
    // added 1 asks for a full reset.
    const uint32_t full = c.fullResetSerial + 1;
    const uint32_t prePower = c.prePowerResetSerial;
    const uint32_t powerSerial = c.powerResetSerial;
    const uint32_t feedback = c.feedbackResetSerial;
    c = AmpCoefficients{};
    c.fullResetSerial = full;
    c.prePowerResetSerial = prePower;
    c.powerResetSerial = powerSerial;
    c.feedbackResetSerial = feedback;
    // With b1 = -b0 the section has a zero at DC, so a constant input dies away to nothing.
    c.toneFirst1 = {modelData.tone.first1B0, -modelData.tone.first1B0, modelData.tone.first1A1};
    c.toneFirst2 = {modelData.tone.first2B0, -modelData.tone.first2B0, modelData.tone.first2A1};
    c.toneSumMode = modelData.tone.sumMode;
    c.skipPreHpf = modelData.tone.skipPreHpf;
    voicing = Voicing{};

    designPowerAmpFilters();
    selectPowerAmpFilters();
}

// Expects a fresh image, in which the voicing holds its initial values.
void CNQFXAmpVst::applyAllDefaults() noexcept
{
    // The designed tone stack first follows the rate with the positions at 0, as a new unit does.
    redesignRateDependent();
    // An equaliser's frequency, gain and Q arrive one at a time and each store redesigns the band,
    // so a band is right only after its third value.
    for (VstInt32 i = 0; i < kNumParameters; ++i)
        storeValue (i, modelData.defaults[i]);
}

// Does no range check; callers must pass a valid index, as setValue and the defaults loop do.
void CNQFXAmpVst::storeValue (VstInt32 index, int32_t v) noexcept
{
    // Relaxed order is enough because readers want only this one number; coefficients do not
    // travel by way of it.
    paramValue[index].store (v, std::memory_order_relaxed);
    storeBaseValue (index, v);
    // These four go to storeToneControl as well, since their mapping depends on the model;
    // storeBaseValue lets them fall through.
    if (index == kTreble || index == kMiddle || index == kBass || index == kPresence)
        storeToneControl (index, v);
}

void CNQFXAmpVst::setValue (VstInt32 index, float value) noexcept
{
    // An index out of range is ignored and changes nothing.
    if (index < 0 || index >= kNumParameters)
        return;
    storeValue (index, truncateDisplayValue (value));
}

void CNQFXAmpVst::getValue (VstInt32 index, float* out) noexcept
{
    // On a bad index *out is left as it was, so callers should initialise it, as getParameterImpl
    // does.
    if (index < 0 || index >= kNumParameters || out == nullptr)
        return;
    *out = static_cast<float> (paramValue[index].load (std::memory_order_relaxed));
}

void CNQFXAmpVst::setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const ParameterRecord& r = records[index];
    // Steps and minimum must match those used in getParameterImpl, or a value set here would read
    // back differently.
    setValue (index, static_cast<float> (normalizedToStep (normalized, r.steps, static_cast<int32_t> (r.min))));
}

float CNQFXAmpVst::getParameterImpl (VstInt32 index) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return 0.0f;
    float v = 0.0f;
    getValue (index, &v);
    const ParameterRecord& r = records[index];
    return stepToNormalized (static_cast<int32_t> (v), r.steps, static_cast<int32_t> (r.min));
}

// Repeats the constructor's sequence on a running unit; the flag is set only once all defaults are
// stored.
void CNQFXAmpVst::loadDefaults() noexcept
{
    resetDspBlock();
    applyImage();
    applyAllDefaults();
    setDefaultsLoaded (true);
}

void CNQFXAmpVst::resetState() noexcept
{
    // Touches no signal memory itself. The raised counter makes honourResets clear the state ahead
    // of the power stage while the power stage runs on.
    ++designSet->prePowerResetSerial;
}

void CNQFXAmpVst::sampleRateChanged (float rate) noexcept
{
    // The base goes first because the redesign reads the rate back through getSampleRateValue
    // instead of taking it as an argument.
    CNQFXVst::sampleRateChanged (rate);
    redesignRateDependent();
}

AmpCoefficients CNQFXAmpVst::currentCoefficients()
{
    // The copy is made while the lock is held, so it cannot mix two parameter changes.
    std::lock_guard<std::mutex> guard (writerLock());
    return *designSet;
}

float CNQFXAmpVst::getTrebleNorm()
{
    // The voicing fields are plain floats written under this lock, so reading them needs it too.
    std::lock_guard<std::mutex> guard (writerLock());
    return voicing.trebleNorm;
}

float CNQFXAmpVst::getMiddleNorm()
{
    std::lock_guard<std::mutex> guard (writerLock());
    return voicing.middleNorm;
}

float CNQFXAmpVst::getBassNorm()
{
    std::lock_guard<std::mutex> guard (writerLock());
    return voicing.bassNorm;
}

float CNQFXAmpVst::getPresenceNorm()
{
    std::lock_guard<std::mutex> guard (writerLock());
    return voicing.presenceNorm;
}

// ---- resets on the audio side ------------------------------------------------------------------

void CNQFXAmpVst::honourResets (const AmpCoefficients& next, AmpState& s) noexcept
{
    // A full reset covers the other three, so all counters are marked as seen and the function
    // returns at once.
    if (next.fullResetSerial != seenFullReset)
    {
        s = AmpState{};
        seenFullReset = next.fullResetSerial;
        seenPrePowerReset = next.prePowerResetSerial;
        seenPowerReset = next.powerResetSerial;
        seenFeedbackReset = next.feedbackResetSerial;
        return;
    }
    // Saves what must survive, clears everything, then puts it back. A field added to AmpState is
    // therefore cleared here unless it joins both lists.
    if (next.prePowerResetSerial != seenPrePowerReset)
    {
        const AmpState cleared{};
        // Keeping the current gains lets smoothing go on from where it was instead of starting
        // from zero.
        const float gain = s.gainCurrent, pxGain = s.pxGainCurrent, powerOut = s.powerOut;
        const float aw1 = s.powerAW1, aw2 = s.powerAW2, bw1 = s.powerBW1, bw2 = s.powerBW2;
        const float nfb = s.nfb, resPrevIn = s.resPrevIn, res = s.res;
        float ring[4], decim[12];
        std::memcpy (ring, s.powerRing, sizeof (ring));
        std::memcpy (decim, s.powerDecimHist, sizeof (decim));
        // The index belongs to the ring contents; restoring one without the other would change the
        // order of the kept samples.
        const int32_t ringIndex = s.powerRingIndex;
        s = cleared;
        s.gainCurrent = gain;
        s.pxGainCurrent = pxGain;
        s.powerOut = powerOut;
        s.powerAW1 = aw1, s.powerAW2 = aw2, s.powerBW1 = bw1, s.powerBW2 = bw2;
        s.nfb = nfb, s.resPrevIn = resPrevIn, s.res = res;
        std::memcpy (s.powerRing, ring, sizeof (ring));
        std::memcpy (s.powerDecimHist, decim, sizeof (decim));
        s.powerRingIndex = ringIndex;
        seenPrePowerReset = next.prePowerResetSerial;
    }
    // Requested whenever power filters are selected. The old filter memories belong to other
    // coefficients, so they and the feedback path are cleared, while powerOut, the ring and the
    // decimator history stay.
    if (next.powerResetSerial != seenPowerReset)
    {
        s.powerAW1 = s.powerAW2 = s.powerBW1 = s.powerBW2 = 0.0f;
        s.nfb = s.resPrevIn = s.res = 0.0f;
        seenPowerReset = next.powerResetSerial;
    }
    // The narrowest reset, requested by a PowerNfb change: only the feedback loop starts from
    // zero.
    if (next.feedbackResetSerial != seenFeedbackReset)
    {
        s.nfb = s.resPrevIn = s.res = 0.0f;
        seenFeedbackReset = next.feedbackResetSerial;
    }
}

// ---- records and texts ----------------------------------------------------------------------------

void CNQFXAmpVst::formatValue (VstInt32 index, int32_t v, char* out, bool withUnit) const noexcept
{
    if (out == nullptr)
        return;
    // Written before the index check, so a bad index yields an empty text. The buffer must hold
    // kValueTextBytes.
    out[0] = 0;
    if (index < 0 || index >= kNumParameters)
        return;
    char text[kValueTextBytes];
    switch (kAmpRecordShapes[index].shownAs)
    {
    case AmpShownAs::tenths:
        // For example, -35 becomes "-3.5".
        std::snprintf (text, sizeof (text), "%.1f", static_cast<double> (static_cast<float> (v) * 0.1f));
        break;
    case AmpShownAs::hundredths:
        std::snprintf (text, sizeof (text), "%.2f", static_cast<double> (static_cast<float> (v) * 0.01f));
        break;
    case AmpShownAs::whole:
        std::snprintf (text, sizeof (text), "%d", v);
        break;
    }
    copyStringBounded (out, kValueTextBytes, text);
    if (withUnit)
        appendStringBounded (out, kValueTextBytes, records[index].unit, 8);
}

void CNQFXAmpVst::getValueText (VstInt32 index, char* out) noexcept
{
    // The index is checked here because paramValue is read before formatValue can reject it; the 0
    // is never shown.
    const int32_t v = (index >= 0 && index < kNumParameters) ? paramValue[index].load (std::memory_order_relaxed) : 0;
    formatValue (index, v, out, true);
}

void CNQFXAmpVst::getValueTextFor (VstInt32 index, float value, char* out) noexcept
{
    // Formats a proposed value without storing it, so the unit's sound and state stay as they are.
    formatValue (index, truncateDisplayValue (value), out, true);
}

void CNQFXAmpVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    // Unlike getValueText, this leaves the unit off.
    const int32_t v = (index >= 0 && index < kNumParameters) ? paramValue[index].load (std::memory_order_relaxed) : 0;
    formatValue (index, v, text, false);
}

