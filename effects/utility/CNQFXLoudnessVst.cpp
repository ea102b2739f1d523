/*
 * Scales the stereo input by a gain and runs each channel through a first-order high shelf and
 * then a low shelf. setValue stores the whole-number step of a parameter and derives decibel gains
 * from it, and the redesign helpers write the resulting coefficients into state. The audio routine
 * copies gain and coefficients from the live state at the start of a block, so they stay constant
 * within it. Mix multiplies the three maxima, which is why a change to it refreshes both shelves
 * and the gain.
 */
#include "effects/utility/CNQFXLoudnessVst.h"

#include "effects/utility/ChannelPair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Gains and trim are stored in tenths of a decibel: 86 means 8.6 dB, 93 means 9.3 dB and 9 means
// 0.9 dB. Corner frequencies are whole Hz. Row order must follow the Parameter enum.
const ParameterRecord CNQFXLoudnessVst::kParameters[kNumParameters] = {
    { kParameterPlain, "Mix", "", 101, 1.0f, 0.0f, 100.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "LowEqFc", "Hz", 10000, 1.0f, 1.0f, 10000.0f, 304.0f, 0, 0, 0 },
    { kParameterPlain, "LowEqMaxGain", "dB", 241, 1.0f, 0.0f, 240.0f, 86.0f, 0, 0, 0 },
    { kParameterPlain, "HighEqFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, 3232.0f, 0, 0, 0 },
    { kParameterPlain, "HighEqMaxGain", "dB", 241, 1.0f, 0.0f, 240.0f, 93.0f, 0, 0, 0 },
    { kParameterPlain, "MaxTrim", "dB", 241, 1.0f, 0.0f, 240.0f, 9.0f, 0, 0, 0 },
    { kParameterPlain, "Saturation", "", 2, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0 },
};

CNQFXLoudnessVst::CNQFXLoudnessVst (audioMasterCallback audioMaster) : CNQFXSteppedUnitVst (audioMaster, kParameters, kNumParameters, 1, "LOUDNESS", kFieldDefault)
{
    setNumInputs (2);
    setNumOutputs (2);
    state = createUnitDspBlock<LoudnessState>();
    state->highShelf = {};
    state->lowShelf = {};
    setUniqueID (makeFourCC ('L', 'O', 'U', 'D'));
    // The base version is named explicitly: this class's override would run both redesigns while
    // the corners are still 0. The loop below does the first designs.
    CNQFXVst::sampleRateChanged (getSampleRateValue());
    for (VstInt32 i = 0; i < kNumParameters; ++i)
        setValue (i, kParameters[i].defaultValue);
}

void CNQFXLoudnessVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr)
        return;
    LoudnessState* const live = liveState<LoudnessState>();
    const FilterCoefficients hs = live->highShelf;
    const FilterCoefficients ls = live->lowShelf;
    const float g = live->inputGain;
    // Takes the input by reference because the flush may write back to the buffer. The high
    // shelf's output yh feeds the low shelf and becomes its x1 memory, so the two stages must stay
    // in this order. Feedback is added, so a1 carries its own sign.
    const auto step = [&hs, &ls, g] (float& in, ShelfMemory& h, ShelfMemory& l) noexcept
    {
        const float x = flushInputSample (in) * g;
        const float yh = antiDenormal (hs.b0 * x + hs.b1 * h.x1 + hs.a1 * h.y1);
        h.x1 = x;
        h.y1 = yh;
        const float yl = antiDenormal (ls.b0 * yh + ls.b1 * l.x1 + ls.a1 * l.y1);
        l.x1 = yh;
        l.y1 = yl;
        return yl;
    };
    // Silence into settled filters comes out as silence (every product is a zero, and the flush makes
    // it +0): such a channel is cleared, with the memories and the input's flush the loop would leave.
    const bool finite = std::isfinite (g) && std::isfinite (hs.b0) && std::isfinite (hs.b1) && std::isfinite (hs.a1)
                        && std::isfinite (ls.b0) && std::isfinite (ls.b1) && std::isfinite (ls.a1);
    // Returns true if it dealt with the whole channel, false if the caller must run the filter
    // loop; on false the memories are left as they were.
    const auto runSilent = [finite, g, frames] (float* src, float* dst, ShelfMemory& h, ShelfMemory& l) noexcept
    {
        // A non-finite gain or coefficient times 0 is NaN, so silence would not come out as
        // silence. A non-zero memory means a filter tail is still sounding and has to be played
        // out.
        if (! finite || h.x1 != 0.0f || h.y1 != 0.0f || l.x1 != 0.0f || l.y1 != 0.0f || ! flushesToZero (src, frames))
            return false;
        std::fill (src, src + frames, 0.0f);
        std::fill (dst, dst + frames, 0.0f);
        // Written as a product so that the zero has the sign the loop's own x would have had.
        h.x1 = 0.0f * g;
        h.y1 = l.x1 = l.y1 = 0.0f;
        return true;
    };
    if (channelsRunSideBySide (in[0], in[1], out[0], out[1], frames))
    {
        if (runSilent (in[0], out[0], live->high[0], live->low[0]))
        {
            // Channel 0 is already done here, so channel 1 is either silent as well or filtered
            // alone.
            if (! runSilent (in[1], out[1], live->high[1], live->low[1]))
            {
                ShelfMemory h = live->high[1], l = live->low[1];
                for (VstInt32 i = 0; i < frames; ++i)
                    out[1][i] = step (in[1][i], h, l);
                live->high[1] = h;
                live->low[1] = l;
            }
            return;
        }
        // Reached when channel 0 has sound or a tail; channel 1 then goes through the loop even if
        // silent. Both inputs are read and both outputs written frame by frame, with the memories
        // kept in locals and stored once at the end.
        float* src0 = in[0];
        float* src1 = in[1];
        float* dst0 = out[0];
        float* dst1 = out[1];
        ShelfMemory h0 = live->high[0], l0 = live->low[0], h1 = live->high[1], l1 = live->low[1];
        for (VstInt32 i = 0; i < frames; ++i)
        {
            const float y0 = step (src0[i], h0, l0);
            const float y1 = step (src1[i], h1, l1);
            dst0[i] = y0;
            dst1[i] = y1;
        }
        live->high[0] = h0;
        live->low[0] = l0;
        live->high[1] = h1;
        live->low[1] = l1;
        return;
    }
    // The fallback finishes channel 0 over the whole block before it reads channel 1. A channel
    // without a buffer is skipped and keeps its memories.
    for (int c = 0; c < 2; ++c)
    {
        float* src = in[c];
        float* dst = out[c];
        if (src == nullptr || dst == nullptr)
            continue;
        ShelfMemory h = live->high[c];
        ShelfMemory l = live->low[c];
        if (runSilent (src, dst, h, l))
        {
            live->high[c] = h;
            live->low[c] = l;
            continue;
        }
        for (VstInt32 i = 0; i < frames; ++i)
            dst[i] = step (src[i], h, l);
        live->high[c] = h;
        live->low[c] = l;
    }
}

void CNQFXLoudnessVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    // Held to the record's range: a stored setting must not reach the designs as a 0 Hz corner.
    const auto& r = kParameters[index];
    // The cast truncates, so 303.7 is stored as 303.
    const VstInt32 w = static_cast<VstInt32> (clampToRange (value, r.min, r.max));
    // The step must be stored before the switch, because the redesigns read Mix back through
    // valueOf. Stored afterwards, raising Mix from 0 would still find 0 and skip the designs.
    storeStep (index, w);
    switch (index)
    {
        case kMix:
        {
            const float t = stepToNormalized (w, 101, 0);
            mixAmount = taperInverseComplementSquared (t);
            // The maxima are kept apart from the scaled gains, so Mix and a maximum can change in
            // either order and end at the same product. Trim is negated because its maximum is
            // stored as a positive amount of cut.
            lowGainDb = mixAmount * lowGainMaxDb;
            highGainDb = mixAmount * highGainMaxDb;
            trimDb = -(mixAmount * trimMaxDb);
            redesignHigh();
            redesignLow();
            updateInputGain();
            break;
        }
        case kLowEqFc:
            lowCorner = w;
            redesignLow();
            break;
        case kLowEqMaxGain:
            lowGainMaxDb = static_cast<float> (w) * 0.1f;
            lowGainDb = mixAmount * lowGainMaxDb;
            redesignLow();
            break;
        case kHighEqFc:
            highCorner = w;
            redesignHigh();
            break;
        case kHighEqMaxGain:
            highGainMaxDb = static_cast<float> (w) * 0.1f;
            highGainDb = mixAmount * highGainMaxDb;
            redesignHigh();
            break;
        case kMaxTrim:
            trimMaxDb = static_cast<float> (w) * 0.1f;
            trimDb = -(mixAmount * trimMaxDb);
            updateInputGain();
            break;
        case kSaturation:
            state->saturation = w;
            break;
        default:
            break;
    }
}

void CNQFXLoudnessVst::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr)
        return;
    if (index < 0 || index >= kNumParameters)
    {
        out[0] = 0;
        return;
    }
    // Trim is stored positive but acts as a cut, so the minus sign is added here: step 9 reads as
    // -0.9 with its unit, while getParameterDisplayImpl gives a plain 0.9.
    if (index == kMaxTrim)
        std::snprintf (out, kValueTextBytes, "-%.1f", static_cast<double> (static_cast<float> (valueOf (index)) * 0.1f));
    else
        getParameterDisplayImpl (index, out);
    appendStringBounded (out, kValueTextBytes, kParameters[index].unit, kUnitBytes);
}

void CNQFXLoudnessVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    // The index is checked here because the value is fetched before the switch sorts out unknown
    // indices.
    const double tenth = index >= 0 && index < kNumParameters ? static_cast<double> (static_cast<float> (valueOf (index)) * 0.1f) : 0.0;
    switch (index)
    {
        case kMix:
        case kLowEqMaxGain:
        case kHighEqMaxGain:
        case kMaxTrim:
            std::snprintf (text, kValueTextBytes, "%.1f", tenth);
            break;
        case kLowEqFc:
        case kHighEqFc:
            std::snprintf (text, kValueTextBytes, "%d", valueOf (index));
            break;
        case kSaturation:
            copyStringBounded (text, kValueTextBytes, valueOf (index) != 0 ? "ON" : "OFF");
            break;
        default:
            text[0] = 0;
            break;
    }
}

void CNQFXLoudnessVst::sampleRateChanged (float) noexcept
{
    // The shelves' corners are in Hz, so they are redesigned for the running rate.
    redesignHigh();
    redesignLow();
}

void CNQFXLoudnessVst::redesignHigh() noexcept
{
    // With Mix at 0 the design is skipped and the default coefficients of c are written instead.
    // redesignLow follows the same rule.
    FilterCoefficients c;
    if (valueOf (kMix) != 0)
        designFirstOrderShelf (static_cast<float> (highCorner), highGainDb, c);
    setValueIfNoRamp (0, &state->highShelf.b0, c.b0);
    setValueIfNoRamp (0, &state->highShelf.b1, c.b1);
    setValueIfNoRamp (0, &state->highShelf.a1, c.a1);
}

void CNQFXLoudnessVst::redesignLow() noexcept
{
    FilterCoefficients c;
    if (valueOf (kMix) != 0)
        designFirstOrderLowShelf (static_cast<float> (lowCorner), lowGainDb, c);
    setValueIfNoRamp (0, &state->lowShelf.b0, c.b0);
    setValueIfNoRamp (0, &state->lowShelf.b1, c.b1);
    setValueIfNoRamp (0, &state->lowShelf.a1, c.a1);
}

void CNQFXLoudnessVst::updateInputGain() noexcept
{
    // Decibels to linear gain: a trim of -0.9 dB gives about 0.902.
    setValueIfNoRamp (0, &state->inputGain, static_cast<float> (std::pow (10.0, trimDb / 20.0)));
}
