/*
 * Turns parameter values into smoothing targets and filter coefficients, and runs one sample loop
 * for the whole delay family. Setters write only to params; processAudio reads that set as p and
 * keeps its own running state in r, gliding the gains towards their targets. The voicing fixed at
 * construction decides where the second read point lies, whether the lines cross and what the
 * extra parameter means. Within the loop the order of steps matters, because several values are
 * deliberately used one sample after they are computed.
 */
#include "effects/delay/CNQFXDlyDelayVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cmath>
#include <cstddef>

namespace
{
// Applied once a sample to the key's peak: after about 1420 samples without a new peak it has
// fallen to half.
constexpr float kEnvelopeDecay = 0.99951183795928955f; // 0x3F7FE002

// The display value as the signal path uses it: inside the parameter's record range, whatever a
// program file or a direct call stored.
std::int32_t inRecordRange (const ParameterRecord& r, std::int32_t v) noexcept
{
    const auto lo = static_cast<std::int32_t> (r.min);
    const auto hi = static_cast<std::int32_t> (r.max);
    return v < lo ? lo : (v > hi ? hi : v);
}

float normalised (const ParameterRecord& r, std::int32_t v) noexcept
{
    return stepToNormalized (v, r.steps, 0);
}
} // namespace

// The memory member is constructed after the base class, so the base constructor may store its
// address but not use it.
CNQFXDlyDelayVst::CNQFXDlyDelayVst (audioMasterCallback audioMaster, const TableModelSpec& spec, const DelayVoicing& v)
    : CNQFXStatefulModelVst (audioMaster, spec, &memory), voicing (v)
{
    // Must precede the defaults: it zeroes the tap levels that the RHYTHM value then sets.
    applyStructure (false);
    applyAllDefaults();
}

void CNQFXDlyDelayVst::applyStructure (bool keepTapValues) noexcept
{
    params->tapMode = voicing.tapMode;
    params->tapMixOn = voicing.tapMixOn;
    params->crossFeed = voicing.crossFeed;
    params->doubleRatio = voicing.doubleRatio;
    params->envelopeDecay = kEnvelopeDecay;
    // With an extra parameter the ratio belongs to TAP TIME or RHYTHM, so a reload must leave it
    // alone.
    if (voicing.extraParameter == 0)
        params->tapRatio = voicing.tapRatio;
    if (! keepTapValues || voicing.extraParameter != 2)
        params->tap1Level = params->tap2Level = 0.0f;
}

// Maps a table position to its meaning. The extra parameter pushes the later ones up by one: index
// 4 is MIX without it and kExtra with it. Both arrays must match the order in which the model
// tables list their records.
CNQFXDlyDelayVst::Role CNQFXDlyDelayVst::roleOf (VstInt32 index) const noexcept
{
    static constexpr Role nine[] = { kTime, kFeedback, kTone, kDucking, kMix, kFactor, kInput, kHpf, kEnvInt };
    static constexpr Role ten[] = { kTime, kFeedback, kTone, kDucking, kExtra, kMix, kFactor, kInput, kHpf, kEnvInt };
    if (voicing.extraParameter == 0)
        return index >= 0 && index < 9 ? nine[index] : kNone;
    return index >= 0 && index < 10 ? ten[index] : kNone;
}

// Pattern 1 is the TIME tap alone, 2 to 6 add a second tap, and 7 to 11 reuse the same five ratios
// with the second tap alone. Pattern 9, for example, takes ratios[3], so a single tap sounds at
// half of TIME. A number outside 1 to 11 leaves the current pattern in place.
void CNQFXDlyDelayVst::applyRhythmPattern (std::int32_t pattern) noexcept
{
    static constexpr float ratios[] = { 1.0f, 0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 0.75f };
    if (pattern < 1 || pattern > 11)
        return;
    params->tapRatio = pattern <= 6 ? ratios[pattern - 1] : ratios[pattern - 6];
    params->tap2Level = pattern == 1 ? 0.0f : 1.0f;
    params->tap1Level = pattern <= 6 ? 1.0f : 0.0f;
}

void CNQFXDlyDelayVst::valueChanged (VstInt32 index, std::int32_t value) noexcept
{
    // An index outside the table ends here, which also guards the record lookup below.
    const Role role = roleOf (index);
    if (role == kNone)
        return;
    const ParameterRecord& record = spec().records[index];
    const std::int32_t v = inRecordRange (record, value);
    const float n = normalised (record, v);
    FilterCoefficients c;
    switch (role)
    {
        case kTime:
            // Whole samples, the fraction dropped. This value is not smoothed, so a new TIME moves
            // the read points at once.
            params->delaySamples = truncateToInt32 (static_cast<float> (v) * 0.001f * kBlockRate);
            break;
        // The square gives finer control at the low end: a normalised 0.5 becomes a gain of 0.25.
        case kFeedback: params->feedbackTarget = n * n; break;
        case kTone:
            designOnePoleLowPass (500.0f, c);
            // The target is the pole of the loop's low-pass: the 500 Hz pole at n = 0, and 0,
            // which passes the signal unfiltered, at n = 1.
            params->toneTarget = (1.0f - n * n) * c.a1;
            break;
        case kDucking: params->duckingTarget = n * n; break;
        case kExtra:
            // TAP TIME is stored as at most 0.5 because processAudio doubles it; RHYTHM's 0 to 10
            // become patterns 1 to 11.
            if (voicing.extraParameter == 1)
                params->tapRatio = static_cast<float> (denormalizeInRange (n, 0.0f, 0.5f));
            else
                applyRhythmPattern (v + 1);
            break;
        case kMix: params->mixTarget = n * n; break;
        case kFactor: break;
        case kInput: params->inputTarget = static_cast<float> (denormalizeInRange (n * n, 0.0f, 0.5f)); break;
        case kHpf:
            designOnePoleHighPass (static_cast<float> (v), c);
            params->keyB0 = c.b0;
            params->keyB1 = c.b1;
            params->keyA1 = c.a1;
            break;
        case kEnvInt: params->envelopeCoefficient = smoothingCoefficientForTime (static_cast<float> (v)); break;
        case kNone: break;
    }
}

void CNQFXDlyDelayVst::loadDefaults() noexcept
{
    // The structure again, the derived values zero until the hidden settings are set once more;
    // the program parameters' targets stay.
    applyStructure (true);
    params->inputTarget = 0.0f;
    params->keyB0 = params->keyB1 = params->keyA1 = 0.0f;
    params->envelopeCoefficient = 0.0f;
    CNQFXStatefulModelVst::loadDefaults();
}

// Each sample records what the previous one computed and ends by reading the taps for the next.
// Without the tap mix an echo is therefore heard delaySamples + 2 samples after its input.
void CNQFXDlyDelayVst::processAudio (const DlyDelayParams& p, DlyDelayRunning& r, float** in, float** out, VstInt32 frames) noexcept
{

    const float c = liveBlock()->smoothingCoefficient();
    const float* inL = in[0];
    const float* inR = in[1];
    const float* key = in[2];
    float* outL = out[0];
    float* outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        // Inputs are read before either output is written, so the buffers may be shared.
        const float xL = inL[i];
        const float xR = inR[i];
        const float k = key != nullptr ? key[i] : 0.0f;

        r.inputSmoothed = onePoleStep (r.inputSmoothed, p.inputTarget, c);
        r.feedbackSmoothed = onePoleStep (r.feedbackSmoothed, p.feedbackTarget, c);
        r.toneSmoothed = onePoleStep (r.toneSmoothed, p.toneTarget, c);
        r.duckingSmoothed = onePoleStep (r.duckingSmoothed, p.duckingTarget, c);
        r.mixSmoothed = onePoleStep (r.mixSmoothed, p.mixTarget, c);

        float lineIn = xL;
        std::int32_t d2 = p.delaySamples;
        if (p.tapMode == 1)
            d2 = truncateToInt32 (static_cast<float> (p.delaySamples) * p.tapRatio);
        else if (p.tapMode != 0)
        {
            // One mono line: both inputs are averaged into the left channel. A rhythm ratio is
            // already a fraction of TIME, while TAP TIME's is half of one: 0.25 with 10000 samples
            // gives 5000.
            lineIn = (xL + xR) * 0.5f;
            d2 = p.tapMixOn != 0 ? truncateToInt32 (static_cast<float> (p.delaySamples) * p.tapRatio)
                                 : truncateToInt32 (static_cast<float> (p.delaySamples) * 2.0f * p.tapRatio);
        }
        r.inputGain = clampUnit (2.0f * r.inputSmoothed);

        memory.write2 (r.writeIndex, r.writeL, r.writeR);

        const float aL = clampUnit (lineIn * r.inputGain);
        const float aR = clampUnit (xR * r.inputGain);
        const float fL = clampUnit (aL + r.tap1Sample * r.feedbackSmoothed);
        const float fR = clampUnit (aR + r.tap2Sample * r.feedbackSmoothed);
        const float tc = r.toneSmoothed;
        r.toneStateL = flushStep (fL * (1.0f - tc) + r.toneStateL * tc);
        r.toneStateR = flushStep (fR * (1.0f - tc) + r.toneStateR * tc);
        // Swapping the channels at the write makes each repeat return on the other side.
        if (p.crossFeed == 1)
        {
            r.writeL = r.toneStateR;
            r.writeR = r.toneStateL;
        }
        else
        {
            r.writeL = r.toneStateL;
            r.writeR = r.toneStateR;
        }

        const float v = clampUnit (k * 0.5f);
        const float h = flushStep (p.keyB0 * v + p.keyB1 * r.keyX1 + p.keyA1 * r.keyY1);
        r.keyX1 = v;
        r.keyY1 = h;

        // Halving the key and multiplying by 32 is a net gain of 16 at full DUCKING, so a fairly
        // quiet key already reaches the limit of 1.
        const float e = std::fabs (clampUnit (h * r.duckingSmoothed * 32.0f));
        r.peakEnvelope *= p.envelopeDecay;
        if (! (r.peakEnvelope > e))
            r.peakEnvelope = e;

        // Uses the envelope from before this sample's update; an envelope of 1 silences the echo,
        // 0 leaves it at MIX.
        const float w = (1.0f - r.duckEnvelope) * r.mixSmoothed;
        r.duckEnvelope = flushStep (p.envelopeCoefficient * r.duckEnvelope + (1.0f - p.envelopeCoefficient) * r.peakEnvelope);

        float oL;
        if (p.tapMixOn != 0)
        {
            const float t = clampUnit (r.tap1Sample * p.tap1Level + r.tap2Sample * p.tap2Level);
            // The mix already contains this tap; clearing it keeps the right output's sum from
            // adding it twice.
            r.tap2Sample = 0.0f;
            oL = xL + r.tapMixOut * w;
            r.tapMixOut = t;
        }
        else
        {
            oL = xL + r.tap1Sample * w;
        }
        const float oR = xR + (r.tap2Sample + r.tapMixOut) * w;
        outL[i] = clampUnit (oL);
        outR[i] = clampUnit (oR);

        r.tap1Sample = memory.read (r.writeIndex - static_cast<std::uint32_t> (p.delaySamples), 0);
        // A mono line lives in channel 0, so its second tap must read there too. The subtraction
        // is unsigned: soon after a reset the position wraps instead of going negative.
        r.tap2Sample = memory.read (r.writeIndex - static_cast<std::uint32_t> (d2), p.tapMode == -1 ? 0u : 1u);
        ++r.writeIndex;
    }
}
