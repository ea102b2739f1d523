#include "effects/utility/CNQFXProgramLevelVst.h"

#include <cmath>
#include <cstdio>

const ParameterRecord CNQFXProgramLevelVst::kParameters[kNumParameters] = {
    { kParameterPlain, "PROGRAM LEVEL", "", 201, 1.0f, 0.0f, 200.0f, 50.0f, 0, 0, 0 },
};

CNQFXProgramLevelVst::CNQFXProgramLevelVst (audioMasterCallback audioMaster)
    : CNQFXOneParameterVst (audioMaster, kParameters[kLevel], "PROGRAM LEVEL", kFieldTapTarget, true)
{
    setNumInputs (2);
    setNumOutputs (2);
    gain = createUnitDspBlock<GainRecord>();
    setUniqueID (makeFourCC ('P', 'G', 'L', 'V'));
    sampleRateChanged (getSampleRateValue());
    setValue (kLevel, kParameters[kLevel].defaultValue);
}

void CNQFXProgramLevelVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr)
        return;
    const GainRecord& live = *liveState<GainRecord>();
    const float g0 = live.taperedGain;
    const float g1 = live.boost;
    for (int c = 0; c < 2; ++c)
    {
        float* src = in[c];
        float* dst = out[c];
        if (src == nullptr || dst == nullptr)
            continue;
        for (VstInt32 i = 0; i < frames; ++i)
            dst[i] = (flushInputSample (src[i]) * g0) * g1;
    }
}

void CNQFXProgramLevelVst::setValue (VstInt32 index, float value) noexcept
{
    if (index != kLevel)
        return;
    // Stored programs may carry anything; the level is held to its range before it becomes a gain.
    level = static_cast<VstInt32> (clampToRange (value, kParameters[kLevel].min, kParameters[kLevel].max));
    if (level > 100)
    {
        taperInput = 1.0f;
        boost = static_cast<float> (level - 100) / 100.0f * 3.0f + 1.0f;
    }
    else
    {
        taperInput = stepToNormalized (level, 101, 0);
        boost = 1.0f;
    }
    const float tapered
        = 2.0f * static_cast<float> (denormalizeInRange (taperInverseComplementSquared (taperInput), 0.0f, 0.7062688f));
    setValueIfNoRamp (0, &gain->taperedGain, tapered);
    setValueIfNoRamp (0, &gain->boost, boost);
}

void CNQFXProgramLevelVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index == kLevel && out != nullptr)
        *out = static_cast<float> (level);
}

void CNQFXProgramLevelVst::getValueText (VstInt32 index, char* out) noexcept
{
    getParameterDisplayImpl (index, out);
}

void CNQFXProgramLevelVst::loadDefaults() noexcept
{
    resetDspBlock();
    gain->taperedGain = 0.0f;
    gain->boost = 0.0f;
    sampleRateChanged (getSampleRateValue());
    setValue (kLevel, 50.0f);
}

void CNQFXProgramLevelVst::setParameterImpl (VstInt32 index, float t, VstInt32) noexcept
{
    if (index == kLevel)
        setValue (index, static_cast<float> (normalizedToStep (t, 201, 0)));
}

float CNQFXProgramLevelVst::getParameterImpl (VstInt32 index) noexcept
{
    return index == kLevel ? stepToNormalized (level, 201, 0) : 0.0f;
}

void CNQFXProgramLevelVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    if (index == kLevel)
        std::snprintf (text, kValueTextBytes, "%.1f", static_cast<double> (static_cast<float> (level) * 0.1f));
    else
        text[0] = 0;
}
