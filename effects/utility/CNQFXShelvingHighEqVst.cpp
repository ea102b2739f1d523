#include "effects/utility/CNQFXShelvingHighEqVst.h"

#include "effects/utility/ChannelPair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

CNQFXShelvingHighEqVst::CNQFXShelvingHighEqVst (audioMasterCallback audioMaster, float gainDefault,
                                                VstInt32 channelCount)
    : CNQFXRecordUnitVst (audioMaster, parameters, kNumParameters, 0, nullptr, kFieldDefault),
      parameters {
          { kParameterFrequencyHz, "SHEQFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, kDefaultCorner, 0, 0, 0 },
          { kParameterLevelDb, "SHEQGain", "dB", 890, 0.1f, -64.0f, 24.0f, gainDefault, 0, 0, 0 },
      },
      channels (channelCount < 1 ? 1 : (channelCount > 2 ? 2 : channelCount))
{
    setNumInputs (channels);
    setNumOutputs (channels);
    state = createUnitDspBlock<ShelfState>();
    setUniqueID (makeFourCC ('H', 'P', 'F', 'T')); // replaced by every derived unit
    sampleRateChanged (getSampleRateValue());
    for (VstInt32 i = 0; i < kNumParameters; ++i)
    {
        const auto& r = parameters[i];
        setParameterImpl (i, static_cast<float> (normalizeInRange (r.defaultValue, r.min, r.max)), 0);
    }
}

void CNQFXShelvingHighEqVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr)
        return;
    ShelfState* const live = liveState<ShelfState>();
    const float b0 = live->coefficients.b0;
    const float b1 = live->coefficients.b1;
    const float a1 = live->coefficients.a1;
    const auto step = [b0, b1, a1] (float& in, float& x1, float& y1) noexcept
    {
        const float x = flushInputSample (in);
        const float y = clampUnit (antiDenormal (b0 * x + b1 * x1 + a1 * y1));
        x1 = x;
        y1 = y;
        return y;
    };
    if (channels == 2 && channelsRunSideBySide (in[0], in[1], out[0], out[1], frames))
    {
        float* src0 = in[0];
        float* src1 = in[1];
        float* dst0 = out[0];
        float* dst1 = out[1];
        float x10 = live->channels[0].x1, y10 = live->channels[0].y1;
        float x11 = live->channels[1].x1, y11 = live->channels[1].y1;
        for (VstInt32 i = 0; i < frames; ++i)
        {
            const float y0 = step (src0[i], x10, y10);
            const float y1 = step (src1[i], x11, y11);
            dst0[i] = y0;
            dst1[i] = y1;
        }
        live->channels[0].x1 = x10;
        live->channels[0].y1 = y10;
        live->channels[1].x1 = x11;
        live->channels[1].y1 = y11;
        return;
    }
    for (VstInt32 c = 0; c < channels; ++c)
    {
        float* src = in[c];
        float* dst = out[c];
        if (src == nullptr || dst == nullptr)
            continue;
        float x1 = live->channels[c].x1;
        float y1 = live->channels[c].y1;
        for (VstInt32 i = 0; i < frames; ++i)
            dst[i] = step (src[i], x1, y1);
        live->channels[c].x1 = x1;
        live->channels[c].y1 = y1;
    }
}

void CNQFXShelvingHighEqVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const auto& r = parameters[index];
    setParameterImpl (index, static_cast<float> (normalizeInRange (value, r.min, r.max)), 0);
}

void CNQFXShelvingHighEqVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index < 0 || index >= kNumParameters || out == nullptr)
        return;
    const auto& r = parameters[index];
    *out = static_cast<float> (denormalizeInRange (getParameterImpl (index), r.min, r.max));
}

void CNQFXShelvingHighEqVst::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr)
        return;
    if (index == kCornerFrequency)
        std::snprintf (out, kValueTextBytes, "%f", static_cast<double> (cornerFrequency));
    else if (index == kShelfGain)
        std::snprintf (out, kValueTextBytes, "%f", static_cast<double> (shelfGain));
    else
    {
        out[0] = 0;
        return;
    }
    appendStringBounded (out, kValueTextBytes, parameters[index].unit, kUnitBytes);
}

void CNQFXShelvingHighEqVst::setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const auto& r = parameters[index];
    // The value is kept as set, beyond the table's range too; only the design below holds it where
    // the filter stays stable. A value that is no number is refused.
    const float v = static_cast<float> (denormalizeInRange (t, r.min, r.max));
    if (! std::isfinite (v))
        return;
    if (index == kCornerFrequency)
        cornerFrequency = v;
    else
        shelfGain = v;
    redesign (rampLength);
}

float CNQFXShelvingHighEqVst::getParameterImpl (VstInt32 index) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return 0.0f;
    const auto& r = parameters[index];
    return static_cast<float> (normalizeInRange (index == kCornerFrequency ? cornerFrequency : shelfGain, r.min, r.max));
}

void CNQFXShelvingHighEqVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    if (index == kCornerFrequency)
        std::snprintf (text, kValueTextBytes, "%.0f", static_cast<double> (cornerFrequency));
    else if (index == kShelfGain)
        std::snprintf (text, kValueTextBytes, "%.1f", static_cast<double> (shelfGain));
    else
        text[0] = 0;
}

void CNQFXShelvingHighEqVst::sampleRateChanged (float) noexcept
{
    // Redesign for the running rate; emphasis and de-emphasis both do, so the pair stays complementary.
    if (state != nullptr)
        redesign (0);
}

void CNQFXShelvingHighEqVst::redesign (VstInt32 rampLength) noexcept
{
    // The shelf's pole lies inside the unit circle only for a corner strictly between 0 Hz and
    // Nyquist: at either end it sits on the circle and the unit holds a DC or Nyquist tone for
    // ever; below 0 Hz or beyond Nyquist it grows until the clamp holds it at full scale. A boost
    // moves the pole towards Nyquist as well, the more the larger it is: past about 100 dB, at the
    // highest corners, it lies within a few float steps of the circle. A cut leaves the pole where
    // the corner puts it; only a cut of thousands of dB leaves the number range. So the design, at
    // the rate the unit runs at, takes the corner within 1 Hz to 0.49 of the rate and the gain
    // within -300 dB to +64 dB (the table's deepest cut, mirrored); inside those bounds the value
    // set is the value designed.
    const float nyquistGuard = static_cast<float> (0.49 * getSampleRateValue());
    const float fc = std::clamp (cornerFrequency, 1.0f, std::max (1.0f, nyquistGuard));
    const float gain = std::clamp (shelfGain, -300.0f, 64.0f);
    FilterCoefficients c;
    designFirstOrderHighShelf (fc, gain, c);
    setValueIfNoRamp (rampLength, &state->coefficients.b0, c.b0);
    setValueIfNoRamp (rampLength, &state->coefficients.b1, c.b1);
    setValueIfNoRamp (rampLength, &state->coefficients.a1, c.a1);
}
