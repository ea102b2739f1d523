#include "effects/utility/CNQFXNoiseReductionVst.h"

#include <cmath>
#include <cstdio>

const ParameterRecord CNQFXNoiseReductionVst::kParameters[kNumParameters] = {
    { kParameterPlain, "SENS", "", 51, 1.0f, 0.0f, 50.0f, 25.0f, 0, 0, 0 },
};

namespace
{
// Per-sample decay factors of the key followers at 44.1 kHz: 1489 and 4098 samples (34 and 93 ms).
// Other rates raise them to the power 44100 / rate, so that the times in milliseconds stay.
constexpr float kFastRelease = 0.999328732f;
constexpr float kSlowRelease = 0.999755979f;
constexpr float kReleaseRate = 44100.0f;
constexpr float kOpenScaleMin = 0.0249939002f;
constexpr float kScaleMax = 0.999969602f;

inline float clamp01 (float v) noexcept
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

CNQFXNoiseReductionVst::CNQFXNoiseReductionVst (audioMasterCallback audioMaster)
    : CNQFXOneParameterVst (audioMaster, kParameters[kSens], "NOISE REDUCTION", kFieldTapTarget, true)
{
    setNumInputs (2);
    setNumOutputs (1);
    state = createUnitDspBlock<NoiseReductionState>();
    setUniqueID (makeFourCC ('N', 'S', 'R', 'D'));
    initialiseState (false);
    sampleRateChanged (getSampleRateValue());
    setValue (kSens, kParameters[kSens].defaultValue);
}

void CNQFXNoiseReductionVst::sampleRateChanged (float rate) noexcept
{
    CNQFXVst::sampleRateChanged (rate);
    const float ratio = rate > 0.0f ? kReleaseRate / rate : 1.0f;
    state->fastRelease = std::pow (kFastRelease, ratio);
    state->slowRelease = std::pow (kSlowRelease, ratio);
    // The gain follows its target by a per-sample share; a share scaled by the same ratio keeps
    // the gain's glide time (closely for the small shares where the glide is heard).
    state->speedScale = ratio;
}

void CNQFXNoiseReductionVst::initialiseState (bool keepSensSettings) noexcept
{
    const float openScale = state->openScale;
    const float floorOffset = state->floorOffset;
    *state = NoiseReductionState { kFastRelease, kSlowRelease, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    if (keepSensSettings)
    {
        state->openScale = openScale;
        state->floorOffset = floorOffset;
    }
}

void CNQFXNoiseReductionVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    NoiseReductionState* const live = liveState<NoiseReductionState>();
    float* signal = in[0];
    float* key = in[1]; // the engine always gives a key; without one the signal keys itself
    float* dst = out[0];
    NoiseReductionState s = *live;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float x = flushInputSample (signal[i]);
        const float kx = key != nullptr ? flushInputSample (key[i]) : x;
        const float k = std::fmin (1.0f, std::fabs (s.keyGain * kx));
        s.fastEnvelope = s.fastRelease * s.fastEnvelope;
        if (!(s.fastEnvelope > k))
            s.fastEnvelope = k;
        const float open = clamp01 (s.fastEnvelope * 4096.0f * s.openScale);
        s.slowEnvelope = s.slowRelease * s.slowEnvelope;
        if (!(s.slowEnvelope > k))
            s.slowEnvelope = k;
        const float speed = clamp01 (s.slowEnvelope * 16.0f * s.speedScale);
        s.gain = antiDenormal (speed * open + (1.0f - speed) * s.gain);
        dst[i] = x * clamp01 (s.gain + s.floorOffset);
    }
    live->fastEnvelope = s.fastEnvelope;
    live->slowEnvelope = s.slowEnvelope;
    live->gain = s.gain;
}

void CNQFXNoiseReductionVst::setValue (VstInt32 index, float value) noexcept
{
    if (index != kSens)
        return;
    sens = static_cast<VstInt32> (clampToRange (value, kParameters[kSens].min, kParameters[kSens].max));
    const float t = stepToNormalized (sens, 51, 0);
    const float s = (1.0f - t) * (1.0f - t);
    setValueIfNoRamp (0, &state->openScale, static_cast<float> (denormalizeInRange (s, kOpenScaleMin, kScaleMax)));
    setValueIfNoRamp (0, &state->floorOffset, static_cast<float> (denormalizeInRange (s, 0.0f, kScaleMax)));
}

void CNQFXNoiseReductionVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index == kSens && out != nullptr)
        *out = static_cast<float> (sens);
}

void CNQFXNoiseReductionVst::loadDefaults() noexcept
{
    resetDspBlock();
    initialiseState (true);
    sampleRateChanged (getSampleRateValue());
    setDefaultsLoaded (true);
}

void CNQFXNoiseReductionVst::resetState() noexcept
{
    state->fastEnvelope = 0.0f;
    state->slowEnvelope = 0.0f;
    state->gain = 0.0f;
}

void CNQFXNoiseReductionVst::setParameterImpl (VstInt32 index, float t, VstInt32) noexcept
{
    if (index == kSens)
        setValue (index, static_cast<float> (normalizedToStep (t, 51, 0)));
}

float CNQFXNoiseReductionVst::getParameterImpl (VstInt32 index) noexcept
{
    return index == kSens ? stepToNormalized (sens, 51, 0) : 0.0f;
}

void CNQFXNoiseReductionVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    if (index != kSens)
        text[0] = 0;
    else if (sens == 0)
        copyStringBounded (text, kValueTextBytes, "OFF");
    else
        std::snprintf (text, kValueTextBytes, "%.1f", static_cast<double> (static_cast<float> (sens) * 0.2f));
}
