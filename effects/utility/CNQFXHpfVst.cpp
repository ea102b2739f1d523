#include "effects/utility/CNQFXHpfVst.h"

#include <cmath>
#include <cstdio>

const ParameterRecord CNQFXHpfVst::kParameters[kNumParameters] = {
    { kParameterFrequencyHz, "HPF Fc", "Hz", 2000, 1.0f, 1.0f, 2000.0f, 1.0f, 0, 0, 0 },
};

CNQFXHpfVst::CNQFXHpfVst (audioMasterCallback audioMaster)
    : CNQFXOneParameterVst (audioMaster, kParameters[kCutoff], "HPF", kFieldDefault, false)
{
    setNumInputs (1);
    setNumOutputs (1);
    state = createUnitDspBlock<HpfState>();
    setUniqueID (makeFourCC ('H', 'P', 'F', 'T'));
    sampleRateChanged (getSampleRateValue());
    cutoff = kParameters[kCutoff].defaultValue;
    redesign (0);
}

void CNQFXHpfVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    HpfState* const live = liveState<HpfState>();
    float* src = in[0];
    float* dst = out[0];
    float x1 = live->x1;
    float y1 = live->y1;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float x = flushInputSample (src[i]);
        const float y = antiDenormal (x - x1 + kFixedPole * y1);
        x1 = x;
        y1 = y;
        dst[i] = y;
    }
    live->x1 = x1;
    live->y1 = y1;
}

void CNQFXHpfVst::setValue (VstInt32 index, float value) noexcept
{
    if (index != kCutoff)
        return;
    const auto& r = kParameters[index];
    // Not held to the table's range: the block routine keeps its fixed pole whatever the cutoff,
    // so any value is safe, and a value set reads back as it was set.
    setParameterImpl (index, static_cast<float> (normalizeInRange (value, r.min, r.max)), 0);
}

void CNQFXHpfVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index == kCutoff && out != nullptr)
        *out = static_cast<float> (denormalizeInRange (getParameterImpl (index), 1.0f, 2000.0f));
}

void CNQFXHpfVst::setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    if (index != kCutoff)
        return;
    // A value that is no number would end up in the texts and the coefficient record: refused.
    const auto value = static_cast<float> (denormalizeInRange (t, 1.0f, 2000.0f));
    if (! std::isfinite (value))
        return;
    cutoff = value;
    redesign (rampLength);
}

float CNQFXHpfVst::getParameterImpl (VstInt32 index) noexcept
{
    return index == kCutoff ? static_cast<float> (normalizeInRange (cutoff, 1.0f, 2000.0f)) : 0.0f;
}

void CNQFXHpfVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    if (index == kCutoff)
        std::snprintf (text, kValueTextBytes, "%f", static_cast<double> (cutoff));
    else
        text[0] = 0;
}

void CNQFXHpfVst::sampleRateChanged (float) noexcept
{
    // The coefficient record follows the rate, so that what it shows matches the running rate.
    if (state != nullptr)
        redesign (0);
}

void CNQFXHpfVst::redesign (VstInt32 rampLength) noexcept
{
    FilterCoefficients c;
    designOnePoleHighPass (cutoff, c);
    setValueIfNoRamp (rampLength, &state->coefficients.b0, c.b0);
    setValueIfNoRamp (rampLength, &state->coefficients.b1, c.b1);
    setValueIfNoRamp (rampLength, &state->coefficients.a1, c.a1);
}
