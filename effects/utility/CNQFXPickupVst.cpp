#include "effects/utility/CNQFXPickupVst.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const ParameterRecord CNQFXPickupVst::kParameters[kNumParameters] = {
    { kParameterStep, "TYPE", "", 4, 1.0f, 0.0f, 3.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "TONE", "", 101, 1.0f, 0.0f, 100.0f, 50.0f, 0, 0, 0 },
    { kParameterFrequencyHz, "Eq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 100.0f, 0, 0, 0 },
    { kParameterLevelDb, "Eq1Gain", "dB", 370, 0.1f, -18.0f, 18.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "Eq1Q", "", 98, 0.1f, 0.3f, 10.0f, 0.3f, 0, 0, 0 },
    { kParameterFrequencyHz, "Eq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 500.0f, 0, 0, 0 },
    { kParameterLevelDb, "Eq2Gain", "dB", 370, 0.1f, -18.0f, 18.0f, -4.0f, 0, 0, 0 },
    { kParameterPlain, "Eq2Q", "", 98, 0.1f, 0.3f, 10.0f, 1.0f, 0, 0, 0 },
    { kParameterFrequencyHz, "Eq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 1003.0f, 0, 0, 0 },
    { kParameterLevelDb, "Eq3Gain", "dB", 370, 0.1f, -18.0f, 18.0f, 2.9f, 0, 0, 0 },
    { kParameterPlain, "Eq3Q", "", 98, 0.1f, 0.3f, 10.0f, 1.5f, 0, 0, 0 },
    { kParameterFrequencyHz, "Eq4Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 4277.0f, 0, 0, 0 },
    { kParameterLevelDb, "Eq4Gain", "dB", 370, 0.1f, -18.0f, 18.0f, 5.0f, 0, 0, 0 },
    { kParameterPlain, "Eq4Q", "", 98, 0.1f, 0.3f, 10.0f, 1.7f, 0, 0, 0 },
};

// Spelled as the product has always shown them.
const char* const CNQFXPickupVst::kTypeNames[kNumTypes] = { "Humbacker > Single", "Single > Humbacker", "Half Tone",
                                                            "Phase Out" };

namespace
{
struct Voicing
{
    float fc, gainDb, q;
};

// Band settings per TYPE; type 1's −28 dB lies outside the knob's range on purpose.
constexpr Voicing kFlat { 100.0f, 0.0f, 0.3f };
constexpr Voicing kVoicings[CNQFXPickupVst::kNumTypes][4] = {
    { { 100.0f, 0.0f, 0.3f }, { 500.0f, -4.0f, 1.0f }, { 1003.0f, 2.9f, 1.5f }, { 4277.0f, 5.0f, 1.7f } },
    { { 100.0f, 0.0f, 0.3f }, { 500.0f, 4.0f, 1.0f }, { 2809.0f, 1.0f, 2.0f }, { 6986.0f, -28.0f, 3.2f } },
    { kFlat, kFlat, kFlat, kFlat },
    { kFlat, kFlat, kFlat, kFlat },
};

struct TonePoint
{
    int step;
    float value;
};
constexpr TonePoint kToneCurve[] = {
    { 0, 0.0000000f },  { 3, 0.0333262f },  { 7, 0.0666524f },  { 10, 0.0999786f }, { 13, 0.1333048f },
    { 17, 0.1666616f }, { 20, 0.1999878f }, { 23, 0.2333140f }, { 27, 0.2666402f }, { 30, 0.2999969f },
    { 33, 0.3333232f }, { 37, 0.3666494f }, { 40, 0.3999756f }, { 43, 0.4333323f }, { 47, 0.4666585f },
    { 50, 0.4999847f }, { 53, 0.5333109f }, { 57, 0.5666372f }, { 60, 0.5999939f }, { 63, 0.6333201f },
    { 67, 0.6666463f }, { 70, 0.6999725f }, { 73, 0.7333292f }, { 77, 0.7666555f }, { 80, 0.7999817f },
    { 83, 0.8333079f }, { 87, 0.8666646f }, { 90, 0.8999909f }, { 93, 0.9333171f }, { 97, 0.9666433f },
    { 100, 1.0000000f },
};
} // namespace

float CNQFXPickupVst::toneCurve (VstInt32 step) noexcept
{
    if (step < 0 || step > 100)
        return 0.0f;
    for (std::size_t i = 1; i < std::size (kToneCurve); ++i)
    {
        const auto& hi = kToneCurve[i];
        if (step <= hi.step)
        {
            const auto& lo = kToneCurve[i - 1];
            const float f = static_cast<float> (step - lo.step) / static_cast<float> (hi.step - lo.step);
            return lo.value + (hi.value - lo.value) * f;
        }
    }
    return 1.0f;
}

CNQFXPickupVst::CNQFXPickupVst (audioMasterCallback audioMaster) : CNQFXRecordUnitVst (audioMaster, kParameters, kNumParameters, 2, "PICKUP", kFieldTapTarget)
{
    setNumInputs (1);
    setNumOutputs (1);
    state = createUnitDspBlock<PickupState>();
    setUniqueID (makeFourCC ('P', 'I', 'C', 'K'));
    initialiseState();
    CNQFXVst::sampleRateChanged (getSampleRateValue());
    type = 0;
    tone = 0;
    applyDefaults();
}

void CNQFXPickupVst::initialiseState() noexcept
{
    *state = PickupState {};
    state->delayMask = kDelayLength - 1;
    state->inputGain = 0.125f;
    state->combDelay = 3;
    for (auto& b : state->bands)
        b = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

void CNQFXPickupVst::applyDefaults() noexcept
{
    for (VstInt32 i = 0; i < kNumParameters; ++i)
    {
        const auto& r = kParameters[i];
        applyParameter (i, static_cast<float> (normalizeInRange (r.defaultValue, r.min, r.max)), 0);
    }
}

void CNQFXPickupVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    PickupState* const live = liveState<PickupState>();
    float* src = in[0];
    float* dst = out[0];
    PickupState& s = *live;
    const float inScale = 4.0f * s.inputGain;
    const VstInt32 mask = s.delayMask;
    const VstInt32 delay = s.combDelay;
    const float delayedGain = s.combDelayedGain;
    const float directGain = s.combDirectGain;
    float h[10];
    std::memcpy (h, s.filterHistory, sizeof (h));
    FilterCoefficients bands[4];
    std::memcpy (bands, s.bands, sizeof (bands));
    VstInt32 counter = s.sampleCounter;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        float v = clampUnit (flushInputSample (src[i]) * inScale);
        float x1 = h[0], x2 = h[1];
        h[1] = x1;
        h[0] = v;
        for (int b = 0; b < 4; ++b)
        {
            const FilterCoefficients& c = bands[b];
            float* yh = h + 2 + 2 * b;
            const float y = antiDenormal (c.b0 * v + c.b1 * x1 + c.b2 * x2 + c.a1 * yh[0] + c.a2 * yh[1]);
            x1 = yh[0];
            x2 = yh[1];
            yh[1] = yh[0];
            yh[0] = y;
            v = y;
        }
        s.delayLine[counter & mask] = v;
        float z = v + 4.0f * (delayedGain * s.delayLine[(counter - delay) & mask] + directGain * v);
        z = clampUnit (z);
        dst[i] = clampUnit (2.0f * z - z * std::fabs (z));
        ++counter;
    }
    std::memcpy (s.filterHistory, h, sizeof (h));
    s.sampleCounter = counter & 0x3FFFFFFF; // keeps the counter positive; the mask only reads its low bits
}

void CNQFXPickupVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const auto& r = kParameters[index];
    setParameterImpl (index, static_cast<float> (normalizeInRange (clampToRange (value, r.min, r.max), r.min, r.max)), 0);
}

void CNQFXPickupVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index < 0 || index >= kNumParameters || out == nullptr)
        return;
    const auto& r = kParameters[index];
    if (index >= kEq1Fc)
        *out = eqValues[index - kEq1Fc]; // direct, so that type 1's −28 dB reads back exactly
    else
        *out = static_cast<float> (denormalizeInRange (getParameterImpl (index), r.min, r.max));
}

void CNQFXPickupVst::loadDefaults() noexcept
{
    resetDspBlock();
    initialiseState();
    CNQFXVst::sampleRateChanged (getSampleRateValue());
    applyDefaults();
}

void CNQFXPickupVst::resetState() noexcept
{
    std::memset (state->filterHistory, 0, sizeof (state->filterHistory));
    std::memset (state->delayLine, 0, sizeof (state->delayLine));
    state->sampleCounter = 0;
}

void CNQFXPickupVst::setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    applyParameter (index, clampToRange (t, 0.0f, 1.0f), rampLength);
}

void CNQFXPickupVst::applyParameter (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    if (index == kType)
    {
        type = normalizedToStep (t, kNumTypes, 0);
        applyType (rampLength);
    }
    else if (index == kTone)
    {
        tone = normalizedToStep (t, 101, 0);
        applyTone (rampLength);
    }
    else
    {
        const auto& r = kParameters[index];
        setBandValue (index, static_cast<float> (denormalizeInRange (t, r.min, r.max)), rampLength);
    }
}

void CNQFXPickupVst::setBandValue (VstInt32 index, float value, VstInt32 rampLength) noexcept
{
    eqValues[index - kEq1Fc] = value;
    designBand ((index - kEq1Fc) / 3, rampLength);
}

void CNQFXPickupVst::designBand (VstInt32 band, VstInt32 rampLength) noexcept
{
    FilterCoefficients c;
    designPeakingEq (eqValues[band * 3], eqValues[band * 3 + 1], eqValues[band * 3 + 2], c);
    FilterCoefficients& dst = state->bands[band];
    setValueIfNoRamp (rampLength, &dst.b0, c.b0);
    setValueIfNoRamp (rampLength, &dst.b1, c.b1);
    setValueIfNoRamp (rampLength, &dst.b2, c.b2);
    setValueIfNoRamp (rampLength, &dst.a1, c.a1);
    setValueIfNoRamp (rampLength, &dst.a2, c.a2);
}

void CNQFXPickupVst::applyType (VstInt32 rampLength) noexcept
{
    const VstInt32 t = type < 0 ? 0 : (type >= kNumTypes ? kNumTypes - 1 : type);
    for (int band = 0; band < 4; ++band)
    {
        const Voicing& v = kVoicings[t][band];
        // Through the same value path as the knobs, so the stored values and texts follow the type.
        const VstInt32 base = kEq1Fc + band * 3;
        const float values[3] = { v.fc, v.gainDb, v.q };
        for (int k = 0; k < 3; ++k)
        {
            const auto& r = kParameters[base + k];
            const float n = static_cast<float> (normalizeInRange (values[k], r.min, r.max));
            setBandValue (base + k, static_cast<float> (denormalizeInRange (n, r.min, r.max)), 0);
        }
    }
    applyTone (0);
    if (t == 0)
        setIntIfNoRamp (rampLength, &state->combDelay, 3);
    else if (t == 1)
        setIntIfNoRamp (rampLength, &state->combDelay, 6);
    else
    {
        setValueIfNoRamp (rampLength, &state->combDelayedGain, t == 2 ? 0.25f : -0.25f);
        setValueIfNoRamp (rampLength, &state->combDirectGain, 0.0f);
    }
}

void CNQFXPickupVst::applyTone (VstInt32 rampLength) noexcept
{
    if (type == 0 || type == 1)
    {
        const float g = toneCurve (tone);
        setValueIfNoRamp (rampLength, &state->combDelayedGain, g);
        setValueIfNoRamp (rampLength, &state->combDirectGain, -g);
    }
    else
        setIntIfNoRamp (rampLength, &state->combDelay, tone / 2 + 1);
}

float CNQFXPickupVst::getParameterImpl (VstInt32 index) noexcept
{
    if (index == kType)
        return stepToNormalized (type, kNumTypes, 0);
    if (index == kTone)
        return stepToNormalized (tone, 101, 0);
    if (index >= kEq1Fc && index < kNumParameters)
    {
        const auto& r = kParameters[index];
        return static_cast<float> (normalizeInRange (eqValues[index - kEq1Fc], r.min, r.max));
    }
    return 0.0f;
}

void CNQFXPickupVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    if (index == kType)
        copyStringBounded (text, kValueTextBytes, kTypeNames[type >= 0 && type < kNumTypes ? type : 0]);
    else if (index == kTone)
        std::snprintf (text, kValueTextBytes, "%.1f", static_cast<double> (static_cast<float> (tone) * 0.1f));
    else if (index >= kEq1Fc && index < kNumParameters)
        std::snprintf (text, kValueTextBytes, "%f", static_cast<double> (eqValues[index - kEq1Fc]));
    else
        text[0] = 0;
}

void CNQFXPickupVst::sampleRateChanged (float) noexcept
{
    // The bands are specified in Hz; redesign them for the running rate.
    for (VstInt32 band = 0; band < 4; ++band)
        designBand (band, 0);
}
