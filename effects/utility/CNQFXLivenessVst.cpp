/*
 * Turns a stereo input into a dry/wet mix whose wet side is trimmed, run through two shelves and
 * joined with a delayed share of the opposite channel. Settings arrive as plain or 0..1 values and
 * meet in setParameterImpl, which keeps the 0..1 value; applyParameter then derives gains, delay
 * offsets and filter coefficients from it and writes them into state. The audio routine reads the
 * live state instead, once per block, and keeps its filter memories and delay lines there.
 * sampleRateChanged sets the shelf corners, so it has to run before the first shelf design.
 */
#include "effects/utility/CNQFXLivenessVst.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>

// Rows stand in the order of the Parameter enum, because the enum value is the index into this
// table and into normalized. Moving one without the other would give a parameter another's range,
// unit and default.
const ParameterRecord CNQFXLivenessVst::kParameters[kNumParameters] = {
    { kParameterPlain, "MIX", "", 101, 0.1f, 0.0f, 10.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "BYPASS", "", 2, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "DRY/WET", "", 0, 0.1f, 0.0f, 1.0f, 0.0f, 0, 0, 0 },
    { kParameterStep, "INPUT GAIN", "dB", 55, 1.0f, 0.0f, 54.0f, 42.0f, 0, 0, 0 },
    { kParameterStep, "OUTPUT GAIN", "dB", 55, 1.0f, 0.0f, 54.0f, 42.0f, 0, 0, 0 },
    { kParameterPlain, "BLEND", "", 201, 1.0f, -100.0f, 100.0f, 50.0f, 0, 0, 0 },
    { kParameterPlain, "POINT", "", 0, 0.7f, 0.0f, 70.0f, 20.0f, 0, 0, 0 },
    { kParameterTimeMs, "L-DELAY", "ms", 0, 0.14f, 0.0f, 140.0f, 82.0f, 0, 0, 0 },
    { kParameterTimeMs, "R-DELAY", "ms", 0, 0.14f, 0.0f, 140.0f, 100.0f, 0, 0, 0 },
    { kParameterPlain, "DEPTH", "", 101, 1.0f, 0.0f, 0.01f, 0.0f, 0, 0, 0 },
    { kParameterLevelDb, "EQ-TRIM", "dB", 0, 0.2f, -10.0f, 0.0f, 0.0f, 0, 0, 0 },
    { kParameterLevelDb, "EQ-LOW", "dB", 0, 0.2f, 0.0f, 15.0f, 0.0f, 0, 0, 0 },
    { kParameterLevelDb, "EQ-HIGH", "dB", 0, 0.2f, 0.0f, 15.0f, 0.0f, 0, 0, 0 },
};

// The curve is coarse at the bottom and fine near the top: 4 dB per step up to step 6, then 2 dB,
// 1 dB and 0.5 dB. The pieces meet without a jump: step 6 is -36 dB, step 7 -34, step 12 -24, step
// 13 -23, step 30 -6, step 31 -5.5 and step 54 +6. Step 0 is minus infinity, which callers have to
// test for before doing arithmetic or formatting.
float CNQFXLivenessVst::gainTableDb (VstInt32 s) noexcept
{
    s = s < 0 ? 0 : (s >= kGainSteps ? kGainSteps - 1 : s);
    if (s == 0)
        return -INFINITY;
    if (s <= 6)
        return -56.0f + 4.0f * static_cast<float> (s - 1);
    if (s <= 12)
        return -36.0f + 2.0f * static_cast<float> (s - 6);
    if (s <= 30)
        return -24.0f + static_cast<float> (s - 12);
    return -6.0f + 0.5f * static_cast<float> (s - 30);
}

// Both branches give 10 ms at 100, so the knob has no jump there. The defaults 82 and 100 come out
// as 8.2 ms and 10 ms, and the top value 140 as 50 ms.
float CNQFXLivenessVst::delayTaperMs (float v) noexcept
{
    return v < 100.0f ? v * 0.1f : v - 90.0f;
}

CNQFXLivenessVst::CNQFXLivenessVst (audioMasterCallback audioMaster) : CNQFXRecordUnitVst (audioMaster, kParameters, kNumParameters, 1, "LIVENESS", kFieldDefault)
{
    setNumInputs (2);
    setNumOutputs (2);
    setUniqueID (makeFourCC ('L', 'V', 'N', 'S'));
    // The offset of scratch splits the block: the fields before it are carried to the audio side
    // with a change, the long arrays after it are not. A new field that a setter writes therefore
    // belongs before scratch.
    state = createUnitDspBlock<LivenessState> (offsetof (LivenessState, scratch));
    state->mask = kDelayFrames - 1;
    state->trim[0] = state->trim[1] = 1.0f;
    // Runs once state exists, since it writes through it, and before the loop, whose shelf designs
    // need both corners.
    sampleRateChanged (getSampleRateValue());
    for (VstInt32 i = 0; i < kNumParameters; ++i)
    {
        const auto& r = kParameters[i];
        // MIX comes first and also sets five other parameters; their own turns in this loop come
        // later, so their table defaults have the last word.
        setParameterImpl (i, static_cast<float> (normalizeInRange (r.defaultValue, r.min, r.max)), 0);
    }
    clearState();
}

// Zeroes the filter memories, the wet smoother and the delay lines of the control side's copy.
// Raising clearSerial is what tells processBlock to clear the long arrays in the live copy too,
// because those are not carried across.
void CNQFXLivenessVst::clearState() noexcept
{
    LivenessState& s = *state;
    s.wet = 0.0f;
    for (int c = 0; c < 2; ++c)
        s.lowX1[c] = s.lowY1[c] = s.highIn[c] = s.highX1[c] = s.highY1[c] = 0.0f;
    std::memset (s.bufferLeft, 0, sizeof (s.bufferLeft));
    std::memset (s.bufferRight, 0, sizeof (s.bufferRight));
    std::memset (s.scratch, 0, sizeof (s.scratch));
    s.writePosition = 0;
    ++s.clearSerial;
}

void CNQFXLivenessVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || in[1] == nullptr || out[0] == nullptr
        || out[1] == nullptr)
        return;
    LivenessState& s = *liveState<LivenessState>();
    // A serial instead of a flag lets the audio thread notice a clear without writing anything
    // back: it remembers the last number it acted on. Several clears between two blocks cost one
    // wipe.
    if (s.clearSerial != seenClearSerial)
    {
        std::memset (s.bufferLeft, 0, sizeof (s.bufferLeft));
        std::memset (s.bufferRight, 0, sizeof (s.bufferRight));
        std::memset (s.scratch, 0, sizeof (s.scratch));
        seenClearSerial = s.clearSerial;
    }
    const float c = s.smoothing;
    const float target = s.smootherTargets[0];
    // The constant part of the one-pole smoother, worked out once per block. With wet = wet * c +
    // (1 - c) * target, the value settles at target.
    const float step = (1.0f - c) * target;
    const FilterCoefficients lo = s.lowShelf, hi = s.highShelf;
    const float k = s.crossFeed;
    const VstInt32 mask = s.mask;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float inL = flushInputSample (in[0][i]);
        const float inR = flushInputSample (in[1][i]);
        s.wet = antiDenormal (s.wet * c + step);
        // A target of exactly 0 takes effect at once, so the output is the dry signal alone
        // without a fading wet tail. Rising to a non-zero target is still smoothed.
        const float w = target == 0.0f ? 0.0f : s.wet;
        const float x[2] = { clampUnit (inL) * s.trim[0], clampUnit (inR) * s.trim[1] };
        float eq[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            // The feedback term is added, so a1 must arrive with its sign already suited to
            // addition. The memories are updated only after y1 is computed, as the formula needs
            // the previous sample's values.
            const float y1 = antiDenormal (lo.b0 * x[ch] + lo.b1 * s.lowX1[ch] + lo.a1 * s.lowY1[ch]);
            s.lowX1[ch] = x[ch];
            s.lowY1[ch] = y1;
            // The high shelf takes the low shelf's output of the previous sample.
            const float hx = s.highIn[ch];
            const float y2 = antiDenormal (hi.b0 * hx + hi.b1 * s.highX1[ch] + hi.a1 * s.highY1[ch]);
            s.highX1[ch] = hx;
            s.highY1[ch] = y2;
            s.highIn[ch] = y1;
            eq[ch] = y2;
        }
        // The write position walks downwards, so a sample written d frames ago lies at wp + d.
        // Masking replaces the modulo and works because kDelayFrames is a power of two; at
        // position 0 the step to -1 wraps to 16383.
        const VstInt32 wp = s.writePosition & mask;
        s.bufferLeft[wp] = eq[0];
        s.bufferRight[wp] = eq[1];
        // The left output takes the right line at the left offset, and the right output the
        // reverse. An offset of 0 reads the sample stored just above.
        const float rightDelayed = s.bufferRight[(wp + s.leftDelay) & mask];
        const float leftDelayed = s.bufferLeft[(wp + s.rightDelay) & mask];
        s.writePosition = (wp - 1) & mask;
        // Trim and shelves act on the wet part only; the dry part is the flushed input. The sum is
        // clamped because shelves and cross-feed can push it past full scale.
        out[0][i] = antiDenormal (clampUnit (w * (eq[0] + k * rightDelayed) + (1.0f - w) * inL));
        out[1][i] = antiDenormal (clampUnit (w * (eq[1] + k * leftDelayed) + (1.0f - w) * inR));
    }
}

float CNQFXLivenessVst::display (VstInt32 index) const noexcept
{
    const auto& r = kParameters[index];
    return static_cast<float> (denormalizeInRange (normalized[index], r.min, r.max));
}

void CNQFXLivenessVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const auto& r = kParameters[index];
    // The clamp comes before normalising, so an out-of-range plain value lands on the nearest end
    // of the range.
    setParameterImpl (index, static_cast<float> (normalizeInRange (clampToRange (value, r.min, r.max), r.min, r.max)), 0);
}

void CNQFXLivenessVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index >= 0 && index < kNumParameters && out != nullptr)
        *out = display (index);
}

void CNQFXLivenessVst::setParameterImpl (VstInt32 index, float t, VstInt32) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    t = clampToRange (t, 0.0f, 1.0f);
    if (index == kBypass)
        t = t >= 0.5f ? 1.0f : 0.0f;
    normalized[index] = t;
    // The nested calls cannot recurse further, since none of them passes kMix. They overwrite the
    // individual settings: t = 0.5 gives both shelves 7.5 dB, trims by -5 dB and sets DRY/WET
    // fully wet, as any non-zero mix does. Later edits to those parameters stand until MIX is set
    // again.
    if (index == kMix)
    {
        // One knob drives the others in normalised terms.
        setParameterImpl (kDepth, t, 0);
        setParameterImpl (kEqTrim, 1.0f - t, 0);
        setParameterImpl (kEqLow, t, 0);
        setParameterImpl (kEqHigh, t, 0);
        setParameterImpl (kDryWet, t != 0.0f ? 1.0f : 0.0f, 0);
        return;
    }
    applyParameter (index);
}

void CNQFXLivenessVst::applyParameter (VstInt32 index) noexcept
{
    LivenessState& s = *state;
    const float v = display (index);
    const float fs = getSampleRateValue();
    switch (index)
    {
        case kBypass: bypass = normalized[index]; break;
        case kDryWet: s.smootherTargets[0] = clampToRange (v, 0.0f, 1.0f); break;
        case kInputGain:
        case kOutputGain:
        {
            // Step 0 is minus infinity and is mapped to a gain of 0 explicitly; other steps use
            // the usual 20 dB per decade.
            const float db = gainTableDb (normalizedToStep (normalized[index], kGainSteps, 0));
            s.smootherTargets[index == kInputGain ? 1 : 2] = std::isinf (db) ? 0.0f : std::pow (10.0f, db / 20.0f);
            break;
        }
        case kBlend: blend = clampToRange (v * 0.01f, -1.0f, 1.0f); break;
        case kPoint: point = clampToRange (v * 0.1f + 1.0f, 1.0f, 8.0f) * fs / 48000.0f; break;
        case kLeftDelay:
        case kRightDelay:
        {
            // Milliseconds become whole frames by truncation: the default 82 is 8.2 ms, or 393
            // frames at 48 kHz.
            auto offset = static_cast<VstInt32> (delayTaperMs (v) * 0.001f * fs);
            // The limit is one less than the line length, because a full kDelayFrames would wrap
            // onto the sample just written and act as no delay.
            offset = offset < 0 ? 0 : (offset > kDelayFrames - 1 ? kDelayFrames - 1 : offset);
            (index == kLeftDelay ? s.leftDelay : s.rightDelay) = offset;
            break;
        }
        case kDepth:
            crossFeed = -clampToRange (v * 0.01f, 0.0f, 1.0f);
            state->crossFeed = crossFeed;
            break;
        case kEqTrim: s.trim[0] = s.trim[1] = std::pow (10.0f, v / 20.0f); break;
        case kEqLow:
        case kEqHigh: redesignShelves(); break;
        default: break;
    }
}

// Decibels are turned into linear gain here, and the corners come precomputed from
// sampleRateChanged. Both shelves are redesigned even if just one level moved.
void CNQFXLivenessVst::redesignShelves() noexcept
{
    designShelfFromTan (std::pow (10.0f, display (kEqLow) / 20.0f), lowCorner, 0, state->lowShelf);
    designShelfFromTan (std::pow (10.0f, display (kEqHigh) / 20.0f), highCorner, 1, state->highShelf);
}

float CNQFXLivenessVst::getParameterImpl (VstInt32 index) noexcept
{
    return index >= 0 && index < kNumParameters ? normalized[index] : 0.0f;
}

void CNQFXLivenessVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    text[0] = 0;
    if (index < 0 || index >= kNumParameters)
        return;
    const float v = display (index);
    const float t = normalized[index];
    // Rounding is added before the number is split, so a carry reaches the whole part: 9.996 with
    // round 0.005 gives 10 and 0, not 9 and 100. The sign is taken from x beforehand and printed
    // on its own, which keeps it for values such as -0.5 whose whole part is 0.
    auto signedText = [text] (float x, const char* format3, int scale, float round) {
        const char sign = x > 0.0f ? '+' : (x < 0.0f ? '-' : ' ');
        const float a = std::fabs (x) + round;
        const int whole = static_cast<int> (a);
        const int part = static_cast<int> ((a - static_cast<float> (whole)) * static_cast<float> (scale));
        std::snprintf (text, kValueTextBytes, format3, sign, whole, part);
    };
    switch (index)
    {
        case kMix: std::snprintf (text, kValueTextBytes, "%f", static_cast<double> (v)); break;
        case kBypass: copyStringBounded (text, kValueTextBytes, bypass != 0.0f ? "On" : "Off"); break;
        case kDryWet:
        {
            const VstInt32 a = normalizedToStep (t, 101, 0);
            std::snprintf (text, kValueTextBytes, "%03d:%03d", 100 - a, a);
            break;
        }
        case kInputGain:
        case kOutputGain:
        {
            const float db = gainTableDb (normalizedToStep (t, kGainSteps, 0));
            if (std::isinf (db))
                copyStringBounded (text, kValueTextBytes, "  -oo   ");
            else
            {
                // Half a thousandth is added before truncating, so -5.5 dB prints as -5.500. The
                // sign comes from the format string, since a is a magnitude.
                const float a = std::fabs (db) + 0.0005f;
                const int whole = static_cast<int> (a);
                const int part = static_cast<int> ((a - static_cast<float> (whole)) * 1000.0f);
                std::snprintf (text, kValueTextBytes, db < 0.0f ? "-%d.%03d" : "%d.%03d", whole, part);
            }
            break;
        }
        case kBlend:
            if (v == 0.0f)
                std::snprintf (text, kValueTextBytes, " %3d.0", 0);
            else
                signedText (v, "%c%3d.%01d", 10, 0.05f);
            break;
        case kPoint:
        {
            const float a = v + 0.005f;
            std::snprintf (text, kValueTextBytes, "%2d.%02d", static_cast<int> (a),
                           static_cast<int> ((a - std::floor (a)) * 100.0f));
            break;
        }
        case kLeftDelay:
        case kRightDelay:
        {
            const float ms = delayTaperMs (v);
            const int whole = static_cast<int> (ms);
            const float frac = ms - static_cast<float> (whole);
            if (ms < 10.0f)
                std::snprintf (text, kValueTextBytes, "%d.%03d", whole, static_cast<int> (frac * 1000.0f + 0.5f) % 1000);
            else if (ms < 100.0f)
                std::snprintf (text, kValueTextBytes, "%2d.%02d", whole, static_cast<int> (frac * 100.0f + 0.5f) % 100);
            else if (ms < 1000.0f)
                std::snprintf (text, kValueTextBytes, "%3d.%d", whole, static_cast<int> (frac * 10.0f + 0.5f) % 10);
            else
                std::snprintf (text, kValueTextBytes, "%4d", whole);
            break;
        }
        case kDepth:
        {
            const float a = v + 0.05f;
            std::snprintf (text, kValueTextBytes, "%3d.%01d", static_cast<int> (a),
                           static_cast<int> ((a - std::floor (a)) * 10.0f));
            break;
        }
        default: // the three equaliser levels
            // Levels that would round to 0.00 are printed with a blank in place of a sign.
            if (std::fabs (v) < 0.005f)
                std::snprintf (text, kValueTextBytes, " %2d.00", 0);
            else
                signedText (v, "%c%2d.%02d", 100, 0.005f);
            break;
    }
}

void CNQFXLivenessVst::sampleRateChanged (float rate) noexcept
{
    CNQFXVst::sampleRateChanged (rate);
    const float fs = rate > 0.0f ? rate : 44100.0f;
    if (dspBlock != nullptr)
        dspBlock->shared.words[kSharedReferenceSampleRate].f = fs;
    // The factor lets the wet smoother's remaining error shrink to 2^-23 within 25 ms; at 48 kHz
    // that is 1200 samples.
    smootherCoefficient = std::pow (2.0f, -23.0f / (0.025f * fs));
    state->smoothing = smootherCoefficient;
    lowCorner = halfAngleTangent (160.0f, fs);
    // The tangent of a quarter turn minus the half angle, that is the reciprocal of the half
    // angle's tangent. For 4 kHz at 48 kHz the half angle is 15 degrees, so this is tan 75, about
    // 3.73.
    highCorner = std::tan (1.5707964f - 3.1415927f * 4000.0f / fs);
    redesignShelves();
    // Delay offsets are stored in frames, so the same setting needs a new offset: 10 ms is 480
    // frames at 48 kHz but 441 at 44.1 kHz.
    for (VstInt32 i : { kLeftDelay, kRightDelay, kPoint, kDepth, kBlend })
        applyParameter (i);
}
