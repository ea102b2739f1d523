/*
 * Mixes stereo channels into a master bus and a recording bus, each channel and bus being one
 * record of four parameters: volume, pan, mute and REC. Setters turn normalized values into gains
 * and pass the whole set through `settings`; processReplacing takes it once per block and smooths
 * towards it. The audio thread keeps its glide positions in `smoothing`, while peaks and their
 * reset requests cross threads as atomics in `meters`. Parameter indices are record times four
 * plus kind, and out-of-range ones are clamped to the nearest valid index.
 */
#include "effects/utility/CMixerVstBase.h"

#include "effects/framework/ParameterMapping.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// Enough for the meters and the post-process type, since each is a single value that no other data
// depends on.
constexpr auto kRelaxed = std::memory_order_relaxed;
// Smoothed gains below this become exactly 0, which keeps a falling glide out of the slow denormal
// range.
constexpr float kSmoothedFlush = 1e-19f;
constexpr float kVolumeSeconds = 0.05f;
constexpr float kPanSeconds = 0.04f;

inline float clampGain (float v) noexcept
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Must stay a multiple of four: the vector loops use aligned access at chunk offsets 0, 4, 8 and
// so on.
constexpr int kChunk = 64;
enum Glide
{
    kSmoothVolume = 0,
    kSmoothPanLeft,
    kSmoothPanRight,
    kGlideCount
};

// One record's gains for a block. Its volume and pan gains glide towards their targets one pole at a
// time; a glide that has settled on its own fixed point stays there, so a steady fader costs no sums.
struct Work
{
    // Indexed by Glide. `smoothed` is copied in from the persistent state at block start and
    // copied back at its end.
    float target[kGlideCount], smoothed[kGlideCount], coeff[kGlideCount], oneMinus[kGlideCount];
    const float* glidePath[kGlideCount]; // this chunk's values, or null while steady
    alignas (16) float glide[kGlideCount][kChunk];
    float volumeGain, mute, peakLeft, peakRight;
    bool rec;
    const float* inL;
    const float* inR;

    // Moves one pole step towards the target. oneMinus is precomputed as 1 - coeff, so with a
    // coefficient of 0 the value lands on the target at once.
    float step (int g, float s) const noexcept
    {
        s = oneMinus[g] * target[g] + coeff[g] * s;
        return s < kSmoothedFlush ? 0.0f : s;
    }

    void advanceSmoothing (int frames) noexcept
    {
        for (int g = 0; g < kGlideCount; ++g)
        {
            float s = smoothed[g];
            glidePath[g] = nullptr;
            // One trial step decides for the whole chunk. Float rounding makes a glide stop at a
            // value that maps to itself, which may lie a hair off the target, so the test compares
            // with s and not with the target.
            if (step (g, s) == s)
                continue;
            for (int j = 0; j < frames; ++j)
                glide[g][j] = s = step (g, s);
            smoothed[g] = s;
            glidePath[g] = glide[g];
        }
    }

    float gainAt (int g, int j) const noexcept { return glidePath[g] != nullptr ? glidePath[g][j] : smoothed[g]; }
    // The aligned load needs j to be a multiple of four; a steady glide needs no array and is
    // spread over the four lanes.
    __m128 gains4 (int g, int j) const noexcept
    {
        return glidePath[g] != nullptr ? _mm_load_ps (glidePath[g] + j) : _mm_set1_ps (smoothed[g]);
    }
};

// Folds four lane peaks and the held peak into one. fmax ignores a NaN lane, so a bad sample does
// not erase the meter.
inline float largestOf (__m128 lanes, float peak) noexcept
{
    alignas (16) float v[4];
    _mm_store_ps (v, lanes);
    for (float x : v)
        peak = std::fmax (peak, x);
    return peak;
}

// One side of a channel into the master (and the recording bus when REC is on); returns its peak.
float mixChannel (const float* in, const Work& k, int pan, float* master, float* rec, float peak, int frames) noexcept
{
    const __m128 volume = _mm_set1_ps (k.volumeGain), mute = _mm_set1_ps (k.mute);
    // Clears the sign bit, giving the absolute value of each lane.
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 top = _mm_set1_ps (peak);
    int j = 0;
    for (; j + 4 <= frames; j += 4)
    {
        const __m128 v = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (in + j), k.gains4 (pan, j)), volume), mute);
        // Adds to the bus, so the accumulator must be zeroed before the first channel of a chunk.
        _mm_store_ps (master + j, _mm_add_ps (_mm_load_ps (master + j), v));
        if (rec != nullptr)
            _mm_store_ps (rec + j, _mm_add_ps (_mm_load_ps (rec + j), v));
        // maxps keeps its second operand when the first is NaN, as fmax keeps the held peak.
        top = _mm_max_ps (_mm_and_ps (v, absMask), top);
    }
    peak = largestOf (top, peak);
    // The last zero to three frames, with the same products in the same order: a chunk of 22
    // frames takes five groups of four and then two single ones.
    for (; j < frames; ++j)
    {
        const float v = in[j] * k.gainAt (pan, j) * k.volumeGain * k.mute;
        master[j] += v;
        if (rec != nullptr)
            rec[j] += v;
        peak = std::fmax (peak, std::fabs (v));
    }
    return peak;
}

// Measures a finished signal, as needed after saturation, where busOutput's own peak would
// describe the sum before it was bent.
float peakOf (const float* x, float peak, int frames) noexcept
{
    for (int j = 0; j < frames; ++j)
        peak = std::fmax (peak, std::fabs (x[j]));
    return peak;
}

// A smooth limit into ±1: small signals pass nearly unchanged, loud ones never exceed full scale.
void saturate (float* x, int frames) noexcept
{
    for (int j = 0; j < frames; ++j)
        x[j] = std::tanh (x[j]);
}

// One side of a bus: its volume, pan and mute on the sum, clamped to full scale unless `clip` is off;
// returns its peak.
float busOutput (const float* sum, const Work& k, int pan, float* out, float peak, int frames, bool clip = true) noexcept
{
    // Unlike mixChannel, which multiplies by the block's volume gain as it stands, a bus takes its
    // volume from the glide.
    const __m128 mute = _mm_set1_ps (k.mute), one = _mm_set1_ps (1.0f), minusOne = _mm_set1_ps (-1.0f);
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 top = _mm_set1_ps (peak);
    int j = 0;
    for (; j + 4 <= frames; j += 4)
    {
        __m128 v = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_load_ps (sum + j), k.gains4 (kSmoothVolume, j)), k.gains4 (pan, j)), mute);
        // The clamp's operands in this order let a NaN through as clampGain does.
        if (clip)
            v = _mm_min_ps (one, _mm_max_ps (minusOne, v));
        _mm_storeu_ps (out + j, v);
        top = _mm_max_ps (_mm_and_ps (v, absMask), top);
    }
    peak = largestOf (top, peak);
    for (; j < frames; ++j)
    {
        const float raw = sum[j] * k.gainAt (kSmoothVolume, j) * k.gainAt (pan, j) * k.mute;
        const float v = clip ? clampGain (raw) : raw;
        out[j] = v;
        peak = std::fmax (peak, std::fabs (v));
    }
    return peak;
}
} // namespace

// The fader curve: linear gains per fader position, 0 silence, 101 0 dB, 127 +6 dB.
const float CMixerVstBase::kFaderTable[kFaderTableSize] = {
    0.0f, 0.000245f, 0.000324f, 0.000427f, 0.000562f, 0.00075f, 0.000989f, 0.001318f,
    0.001758f, 0.002371f, 0.003162f, 0.004217f, 0.005623f, 0.007499f, 0.01f, 0.01122f,
    0.012589f, 0.014125f, 0.015849f, 0.017783f, 0.019953f, 0.022387f, 0.025119f, 0.028184f,
    0.031623f, 0.035075f, 0.038905f, 0.043152f, 0.047863f, 0.053088f, 0.058884f, 0.066069f,
    0.073282f, 0.081283f, 0.090157f, 0.1f, 0.105925f, 0.110917f, 0.11749f, 0.123027f,
    0.130317f, 0.136458f, 0.144544f, 0.151356f, 0.160325f, 0.16788f, 0.177828f, 0.188365f,
    0.197242f, 0.20893f, 0.218776f, 0.231739f, 0.242661f, 0.25704f, 0.269153f, 0.285102f,
    0.298538f, 0.316228f, 0.323594f, 0.331131f, 0.342768f, 0.350752f, 0.358922f, 0.371535f,
    0.380189f, 0.389045f, 0.398107f, 0.412098f, 0.421697f, 0.431519f, 0.44157f, 0.457088f,
    0.467735f, 0.47863f, 0.49545f, 0.506991f, 0.5188f, 0.530884f, 0.549541f, 0.562341f,
    0.57544f, 0.588844f, 0.609537f, 0.623735f, 0.638263f, 0.660693f, 0.676083f, 0.691831f,
    0.707946f, 0.732825f, 0.749894f, 0.767361f, 0.794328f, 0.812831f, 0.831764f, 0.851138f,
    0.881049f, 0.901571f, 0.922571f, 0.944061f, 0.977237f, 1.0f, 1.023293f, 1.059254f,
    1.083927f, 1.109175f, 1.135011f, 1.174898f, 1.202264f, 1.230269f, 1.273503f, 1.303167f,
    1.333521f, 1.380384f, 1.412538f, 1.44544f, 1.496236f, 1.531087f, 1.566751f, 1.62181f,
    1.659587f, 1.698244f, 1.737801f, 1.798871f, 1.840772f, 1.883649f, 1.949845f, 1.995262f,
};

// Indexed by parameter kind, so the rows must stay in the order volume, pan, mute, REC. For MUTE a
// value of 1 means the record is heard, which is why its default is 1.
const ParameterRecord CMixerVstBase::kKindRecords[4] = {
    { kParameterFaderDb, "VOLUME", "dB", 0, 0.001f, 0.0f, 1.0f, kDefaultVolume, 0, 0, 0 },
    { kParameterPanPosition, "PAN", "\n", 128, 1.0f, 0.0f, 127.0f, 64.0f, 0, 0, 0 },
    { kParameterSwitch, "MUTE", "\n", 0, 0.5f, 0.0f, 1.0f, 1.0f, 0, 0, 0 },
    { kParameterSwitch, "REC", "\n", 0, 0.5f, 0.0f, 1.0f, 1.0f, 0, 0, 0 },
};

// The count is clamped twice because the base class needs it before channelCount exists. Four
// parameters per channel plus eight for the two buses gives 28 for five channels. The reset uses
// channelCount, as the virtual getChannelCount would not reach a derived class from here.
CMixerVstBase::CMixerVstBase (audioMasterCallback audioMaster, VstInt32 count)
    : AudioEffectX (audioMaster, 1, (count < 1 ? 1 : (count > kMaxChannels ? kMaxChannels : count)) * 4 + 8),
      channelCount (count < 1 ? 1 : (count > kMaxChannels ? kMaxChannels : count))
{
    setNumOutputs (4);
    canProcessReplacing (true);
    resetChannels (channelCount + 2);
}

VstInt32 CMixerVstBase::clampRecord (VstInt32 record) const noexcept
{
    const VstInt32 last = recordCount() - 1;
    return record < 0 ? 0 : (record > last ? last : record);
}

// Brings a wrong index to the nearest end instead of refusing it: a negative one becomes the first
// record's volume, one past the end the last record's REC. Callers must not count on an error.
VstInt32 CMixerVstBase::clampIndex (VstInt32 index) const noexcept
{
    const VstInt32 last = recordCount() * 4 - 1;
    return index < 0 ? 0 : (index > last ? last : index);
}

// Puts the first `count` records back to their defaults in one change, so the audio thread cannot
// see a half-reset mixer.
void CMixerVstBase::resetChannels (VstInt32 count) noexcept
{
    if (count > recordCount())
        count = recordCount();
    const float rate = sampleRate;
    settings.change (
        [this, count, rate] (MixerSettings& d)
        {
            for (VstInt32 r = 0; r < count; ++r)
            {
                ChannelSettings& c = d.channel[r];
                c.volumeCoefficient = computeSmoothingCoefficient (4 * r, rate, kVolumeSeconds);
                c.panCoefficient = computeSmoothingCoefficient (4 * r + 1, rate, kPanSeconds);
                designVolume (c, kDefaultVolume);
                // 0.5 lands on pan position 63, where both sides have full gain.
                designPan (c, 0.5f);
                c.muteGain = 1.0f;
                c.recEnabled = 1.0f;
                // The glide positions belong to the audio thread, so they are not touched here;
                // processReplacing sees the new count and restarts them itself.
                ++c.smoothingResets;
            }
        });
    for (VstInt32 r = 0; r < count; ++r)
    {
        meters[r].peakLeftReset.store (1.0f, kRelaxed);
        meters[r].peakRightReset.store (1.0f, kRelaxed);
    }
}

// Keeps the rate for later resets and recalculates the coefficients alone. Gains and running
// glides stay, so a change of rate causes no jump.
void CMixerVstBase::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    settings.change (
        [this, rate] (MixerSettings& d)
        {
            for (VstInt32 r = 0; r < recordCount(); ++r)
            {
                d.channel[r].volumeCoefficient = computeSmoothingCoefficient (4 * r, rate, kVolumeSeconds);
                d.channel[r].panCoefficient = computeSmoothingCoefficient (4 * r + 1, rate, kPanSeconds);
            }
        });
}

// Gives the pole that shrinks the distance to the target by a factor of 2^d within `seconds`.
// Volume uses d = 23: 50 ms at 48 kHz is 2400 samples, so the coefficient is 2^(-23/2400), about
// 0.99338.
float CMixerVstBase::computeSmoothingCoefficient (VstInt32 index, float rate, float seconds) noexcept
{
    const VstInt32 kind = clampIndex (index) % 4;
    const double d = kind == kVolume ? 23.0 : (kind == kRec ? 0.0 : 10.0);
    const double samples = static_cast<double> (rate) * seconds;
    // Written as a negation so that a NaN rate is caught along with zero and negative ones. The 0
    // returned makes the glide jump straight to its target.
    if (!(samples > 0.0))
        return 0.0f;
    return static_cast<float> (std::pow (1.0 / std::pow (2.0, d), 1.0 / samples));
}

// A type outside the known range is ignored and the previous one stays in force.
void CMixerVstBase::setPostProcessType (int type) noexcept
{
    if (type >= kPostProcessNone && type <= kPostProcessSaturation)
        m_nPostProcessType.store (type, std::memory_order_relaxed);
}

// The entry for normalized values: index and value are both clamped, then the kind picks the
// setter that derives the gains.
void CMixerVstBase::setParameter (VstInt32 index, float value) noexcept
{
    index = clampIndex (index);
    value = clampToRange (value, 0.0f, 1.0f);
    const VstInt32 record = index / 4;
    switch (index % 4)
    {
        case kVolume: setChannelVolume (record, value); break;
        case kPan: setChannelPan (record, value); break;
        case kMute: setChannelMute (record, value); break;
        default: setChannelRec (record, value); break;
    }
}

float CMixerVstBase::getParameter (VstInt32 index) noexcept
{
    index = clampIndex (index);
    // Reads the settings and not the smoothed gains, so a new value is returned at once even while
    // the sound is still gliding.
    const ChannelSettings s = getRecord (index / 4);
    switch (index % 4)
    {
        case kVolume: return s.volumeValue;
        case kPan: return s.panValue;
        case kMute: return s.muteGain;
        default: return s.recEnabled;
    }
}

float CMixerVstBase::quantizeGainToTenthDecibel (float gain, float scale) noexcept
{
    if (gain == 0.0f)
        return 0.0f;
    double x = 20.0 * std::log10 (static_cast<double> (gain) * scale);
    x = x > 0.0 ? std::trunc ((x + 0.05) * 10.0) / 10.0 : std::trunc ((x - 0.05) * 10.0) / 10.0;
    return static_cast<float> (std::pow (10.0, x / 20.0));
}

void CMixerVstBase::setChannelVolume (VstInt32 record, float v) noexcept
{
    changeRecord (record, [v] (ChannelSettings& c) { designVolume (c, v); });
}

void CMixerVstBase::designVolume (ChannelSettings& s, float v) noexcept
{
    if (2.0f * v <= kGainFloor)
    {
        s.volumeValue = 0.0f;
        // Silence is stored as this exact constant, which getVolumeText compares against to show
        // \"-oo\".
        s.volumeGain = kGainFloor;
        return;
    }
    s.volumeValue = v;
    if (v >= 1.0f)
    {
        s.volumeGain = kMaxVolumeGain;
        return;
    }
    const double x = 127.0 * v;
    int i = static_cast<int> (x);
    if (i > kFaderTableSize - 2)
        i = kFaderTableSize - 2; // keeps T[i + 1] inside the table
    // Linear interpolation between two fader positions. For v = 0.5, x is 63.5, the mean of
    // entries 63 and 64 is about 0.37586, and quantizing to -8.5 dB leaves about 0.37584.
    const double g = (i + 1 - x) * kFaderTable[i] + (x - i) * kFaderTable[i + 1];
    s.volumeGain = quantizeGainToTenthDecibel (static_cast<float> (g), 1.0f);
}

// Four straight segments that meet at their ends: 0.10 at position 10, 0.22 at 18, 0.88 at 51 and
// 1.0 at 63. Changing one slope means adjusting the offsets after it, or the curve gets a step.
float CMixerVstBase::panGainRightAt (VstInt32 p) noexcept
{
    double r;
    if (p <= 10)
        r = 0.01 * (p < 0 ? 0 : p);
    else if (p <= 18)
        r = 0.10 + 0.015 * (p - 10);
    else if (p <= 51)
        r = 0.22 + 0.02 * (p - 18);
    else if (p <= 63)
        r = 0.88 + 0.01 * (p - 51);
    else
        r = 1.0;
    return static_cast<float> (r);
}

float CMixerVstBase::panGainLeftAt (VstInt32 p) noexcept
{
    // Mirrors the right curve around the centre, 63. One side is therefore at full gain at every
    // position and just the other is turned down.
    return panGainRightAt (126 - p);
}

void CMixerVstBase::setChannelPan (VstInt32 record, float v) noexcept
{
    changeRecord (record, [v] (ChannelSettings& c) { designPan (c, v); });
}

// Both extremes are set directly, with the far side at kGainFloor; the curve handles the rest. v =
// 0.25 gives position 32, so the left gain is 1.0 and the right 0.5.
void CMixerVstBase::designPan (ChannelSettings& s, float v) noexcept
{
    if (v <= kGainFloor)
    {
        s.panValue = 0.0f;
        s.panGainLeft = 1.0f;
        s.panGainRight = kGainFloor;
        return;
    }
    s.panValue = v;
    if (v >= 1.0f)
    {
        s.panGainLeft = kGainFloor;
        s.panGainRight = 1.0f;
        return;
    }
    // Rounded to the nearest of 127 positions, so v = 64/127, the record's default of 64, still
    // falls on the centre: 63.996 is cut to 63.
    VstInt32 p = static_cast<VstInt32> (126.0f * v + 0.5f);
    p = p < 0 ? 0 : (p > 126 ? 126 : p);
    s.panGainLeft = panGainLeftAt (p);
    s.panGainRight = panGainRightAt (p);
}

void CMixerVstBase::setChannelMute (VstInt32 record, float v) noexcept
{
    changeRecord (record, [v] (ChannelSettings& c) { c.muteGain = v >= 0.5f ? 1.0f : 0.0f; });
}

void CMixerVstBase::setChannelRec (VstInt32 record, float v) noexcept
{
    // Reduced to exactly 0 or 1, because the audio side tests for equality with 1.
    changeRecord (record, [v] (ChannelSettings& c) { c.recEnabled = v >= 0.5f ? 1.0f : 0.0f; });
}

// Takes the value in the record's own range, such as 0..127 for pan, and goes through
// setParameter, so it is clamped and designed like a normalized one.
void CMixerVstBase::setValue (VstInt32 index, float value) noexcept
{
    const auto& r = kKindRecords[clampIndex (index) % 4];
    setParameter (index, static_cast<float> (normalizeInRange (value, r.min, r.max)));
}

float CMixerVstBase::getValue (VstInt32 index) noexcept
{
    const auto& r = kKindRecords[clampIndex (index) % 4];
    return static_cast<float> (denormalizeInRange (getParameter (index), r.min, r.max));
}

// Channels are counted from 1 in the text, so record 0 gives \"CH1 VOLUME\". The two records after
// the channels are the buses. The buffer must hold kNameBytes.
void CMixerVstBase::getChannelParameterName (VstInt32 record, VstInt32 kind, char* text) noexcept
{
    if (text == nullptr)
        return;
    record = clampRecord (record);
    kind = kind < 0 ? 0 : (kind > 3 ? 3 : kind);
    const char* name = kKindRecords[kind].name;
    const VstInt32 n = getChannelCount();
    if (record == n + 1)
        std::snprintf (text, kNameBytes, "OUT3/4 %s", name);
    else if (record == n)
        std::snprintf (text, kNameBytes, "MASTER %s", name);
    else
        std::snprintf (text, kNameBytes, "CH%d %s", record + 1, name);
}

void CMixerVstBase::formatDecibelText (float dB, char* text) noexcept
{
    if (text == nullptr)
        return;
    double x = dB;
    // The negated test also sends NaN and minus infinity here, before the conversion to int, which
    // is undefined for them.
    if (!(x > -99.95))
    {
        std::strcpy (text, "-oo");
        return;
    }
    char sign = ' ';
    if (x < 0.0)
    {
        sign = '-';
        x = -x;
    }
    int i = static_cast<int> (x);
    // The hundredths, used to round to one decimal. For 5.97 they are at least 95, so the whole
    // part is raised and the text reads \" 6.0\"; for 6.02 they are 2 and the decimal is 0.
    const int h = static_cast<int> (100.0 * x) - 100 * i;
    int decimal;
    if (h >= 95)
    {
        i += 1;
        decimal = 0;
    }
    else
    {
        decimal = (h + 5) / 10;
        // A small negative value such as -0.04 rounds to zero and would otherwise show a minus
        // sign before 0.0.
        if (sign == '-' && i == 0 && decimal == 0)
            sign = ' ';
    }
    if (i > 99)
        i = 99; // the text is five characters wide; the fader never goes near this
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%c%2d.%d", sign, i, decimal);
    std::memcpy (text, buffer, 6); // always five characters and the NUL
}

// Positions are shown as the distance from the centre: 32 becomes \"L31\" and 73 becomes \"R10\".
// The longest word needs seven bytes with its terminator.
void CMixerVstBase::formatPanText (VstInt32 p, char* text) noexcept
{
    if (text == nullptr)
        return;
    p = p < 0 ? 0 : (p > 126 ? 126 : p);
    if (p == 63)
        std::strcpy (text, "CENTER");
    else if (p == 0)
        std::strcpy (text, "LEFT");
    else if (p == 126)
        std::strcpy (text, "RIGHT");
    else if (p > 63)
        std::snprintf (text, 8, "R%02d", p - 63);
    else
        std::snprintf (text, 8, "L%02d", 63 - p);
}

void CMixerVstBase::getVolumeText (VstInt32 record, char* text) noexcept
{
    if (text == nullptr)
        return;
    const float g = getRecord (record).volumeGain;
    // An exact comparison works because designVolume stores this very constant for silence. The
    // trailing spaces match the five-character width of the other texts.
    if (g == kGainFloor)
        std::strcpy (text, "-oo  ");
    else
        formatDecibelText (static_cast<float> (20.0 * std::log10 (static_cast<double> (g))), text);
}

void CMixerVstBase::getPanText (VstInt32 record, char* text) noexcept
{
    const float v = getRecord (record).panValue;
    // Rounds as designPan does, so the text names the position the gains were taken from. A null
    // buffer is caught in formatPanText.
    formatPanText (static_cast<VstInt32> (v * 126.0f + 0.5f), text);
}

void CMixerVstBase::getMuteText (VstInt32 record, char* text) noexcept
{
    if (text != nullptr)
        std::strcpy (text, getRecord (record).muteGain == 0.0f ? "ON" : "OFF");
}

void CMixerVstBase::getRecText (VstInt32 record, char* text) noexcept
{
    if (text != nullptr)
        std::strcpy (text, getRecord (record).recEnabled == 0.0f ? "OFF" : "ON");
}

void CMixerVstBase::getProgramName (char* name) noexcept
{
    copyStringBounded (name, kProgramNameBytes, "unused");
}

void CMixerVstBase::getParameterLabel (VstInt32 index, char* text) noexcept
{
    copyStringBounded (text, kUnitBytes, kKindRecords[clampIndex (index) % 4].unit);
}

void CMixerVstBase::getParameterDisplay (VstInt32 index, char* text) noexcept
{
    index = clampIndex (index);
    const VstInt32 record = index / 4;
    switch (index % 4)
    {
        case kVolume: getVolumeText (record, text); break;
        case kPan: getPanText (record, text); break;
        case kMute: getMuteText (record, text); break;
        default: getRecText (record, text); break;
    }
}

void CMixerVstBase::getParameterName (VstInt32 index, char* text) noexcept
{
    index = clampIndex (index);
    getChannelParameterName (index / 4, index % 4, text);
}

void CMixerVstBase::getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept
{
    if (out == nullptr)
        return;
    index = clampIndex (index);
    // Clamped like the index, so an unknown field number yields the nearest known field.
    field = field < 0 ? 0 : (field > kFieldDefault ? kFieldDefault : field);
    if (field == kFieldName)
    {
        // The parameter's own name ("CH2 VOLUME"), not only its kind's.
        char name[kNameBytes] = {};
        getParameterName (index, name);
        // Copies the whole fixed-size array and not just the string, so `out` needs room for
        // kNameBytes.
        std::memcpy (out, name, kNameBytes);
        return;
    }
    copyParameterField (kKindRecords[index % 4], field, out, kFieldDefault);
}

// Returns the highest level since the last reset and asks for a new one. The peak itself is
// cleared by the audio thread at its next block, so two reads before that block can return the
// same value.
float CMixerVstBase::getChannelMeter (VstInt32 record, VstInt32 side) noexcept
{
    Meter& s = meters[clampRecord (record)];
    if (side <= 0)
    {
        const float v = s.peakLeft.load (kRelaxed);
        s.peakLeftReset.store (1.0f, kRelaxed);
        return v;
    }
    const float v = s.peakRight.load (kRelaxed);
    s.peakRightReset.store (1.0f, kRelaxed);
    return v;
}

void CMixerVstBase::getMeterValue (VstInt32 code, float* out) noexcept
{
    if (out != nullptr)
        *out = getChannelMeter (code / 2, code % 2);
}

// Serves the host's custom calls, with `ptr` as input or output depending on the selector. The
// return value is 0 in every case, so a caller cannot tell from it whether a selector was known or
// a null pointer was skipped.
VstIntPtr CMixerVstBase::vendorSpecific (VstInt32 selector, VstIntPtr lIndex, void* ptr, float opt) noexcept
{
    const auto index = static_cast<VstInt32> (lIndex);
    switch (selector)
    {
        case kSelectorSetValue:
            if (ptr != nullptr)
                setValue (index, *static_cast<const float*> (ptr));
            break;
        case kSelectorGetValue:
            if (ptr != nullptr)
                *static_cast<float*> (ptr) = getValue (index);
            break;
        case kSelectorParameterInfo:
            getParameterInfo (index, static_cast<VstInt32> (opt), ptr);
            break;
        case kSelectorValueText:
            if (ptr != nullptr)
            {
                auto* text = static_cast<char*> (ptr);
                getParameterDisplay (index, text);
                // The unit is added to the text already in the buffer, so the display call has to
                // come first.
                appendStringBounded (text, kValueTextBytes, kKindRecords[clampIndex (index) % 4].unit, kUnitBytes);
            }
            break;
        case kSelectorMeterValue:
            getMeterValue (index, static_cast<float*> (ptr));
            break;
        case kSelectorCount:
            if (ptr != nullptr)
                *static_cast<VstInt32*> (ptr) = recordCount() * 4;
            break;
        default:
            break;
    }
    return 0;
}

// Works in three steps: load the settings, glide positions and peaks of each record into local
// Work entries, process the block in chunks, then store positions and peaks back. Without both
// main outputs it returns before taking the settings, so pending resets wait for the next usable
// block.
void CMixerVstBase::processReplacing (float** inputs, float** outputs, VstInt32 frames) noexcept
{
    if (frames <= 0 || outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
        return;
    const int n = static_cast<int> (getChannelCount() < kMaxChannels ? getChannelCount() : kMaxChannels);
    const int nRecords = n + 2;

    // Per-record values for this block, on the stack: room for 10 channels and the two buses.
    Work w[kMaxRecords];
    const MixerSettings& now = settings.take();
    for (int r = 0; r < nRecords; ++r)
    {
        const ChannelSettings& c = now.channel[r];
        Smoothing& sm = smoothing[r];
        // A changed count means resetChannels ran since the last block, so the glides restart from
        // fixed positions and move to the default gains from there.
        if (sm.resetsSeen != c.smoothingResets)
        {
            sm.resetsSeen = c.smoothingResets;
            sm.volume = kDefaultVolume;
            sm.panLeft = sm.panRight = 0.5f;
        }
        Meter& s = meters[r];
        // Requests are served before the peaks are loaded, so the new measurement starts with this
        // block.
        if (s.peakLeftReset.load (kRelaxed) == 1.0f)
        {
            s.peakLeftReset.store (0.0f, kRelaxed);
            s.peakLeft.store (0.0f, kRelaxed);
        }
        if (s.peakRightReset.load (kRelaxed) == 1.0f)
        {
            s.peakRightReset.store (0.0f, kRelaxed);
            s.peakRight.store (0.0f, kRelaxed);
        }
        Work& k = w[r];
        k.target[kSmoothVolume] = c.volumeGain;
        k.smoothed[kSmoothVolume] = sm.volume;
        k.coeff[kSmoothVolume] = c.volumeCoefficient;
        k.oneMinus[kSmoothVolume] = 1.0f - c.volumeCoefficient;
        k.target[kSmoothPanLeft] = c.panGainLeft;
        k.smoothed[kSmoothPanLeft] = sm.panLeft;
        k.target[kSmoothPanRight] = c.panGainRight;
        k.smoothed[kSmoothPanRight] = sm.panRight;
        k.coeff[kSmoothPanLeft] = k.coeff[kSmoothPanRight] = c.panCoefficient;
        k.oneMinus[kSmoothPanLeft] = k.oneMinus[kSmoothPanRight] = 1.0f - c.panCoefficient;
        k.volumeGain = c.volumeGain;
        k.mute = c.muteGain;
        k.rec = c.recEnabled == 1.0f;
        k.peakLeft = s.peakLeft.load (kRelaxed);
        k.peakRight = s.peakRight.load (kRelaxed);
        // The two bus records have no inputs of their own; the test on r also keeps the index
        // within the channels' input pairs.
        k.inL = r < n && inputs != nullptr ? inputs[2 * r] : nullptr;
        k.inR = r < n && inputs != nullptr ? inputs[2 * r + 1] : nullptr;
    }
    float* out[4] = { outputs[0], outputs[1], outputs[2], outputs[3] };
    // The recording bus is written only when both of its outputs exist; a single one is left
    // untouched.
    const bool recBus = out[2] != nullptr && out[3] != nullptr;
    Work& master = w[n];
    Work& bus = w[n + 1];
    const int post = m_nPostProcessType.load (std::memory_order_relaxed);
    const bool clip = post == kPostProcessClipper;

    // The block goes by in chunks, channel by channel across each chunk instead of frame by frame
    // across the channels: the same products summed in the same order, four frames at a time.
    for (VstInt32 start = 0; start < frames; start += kChunk)
    {
        // A block of 150 frames goes by as 64, 64 and 22.
        const int m = static_cast<int> (frames - start < kChunk ? frames - start : kChunk);
        // Done for every record, even a channel without inputs, so its gains are up to date when a
        // signal arrives.
        for (int r = 0; r < nRecords; ++r)
            w[r].advanceSmoothing (m);
        // Fresh and zeroed for each chunk, and aligned for the vector loads. All channels are
        // summed here before an output sample of the chunk is written, so the host may pass the
        // same buffers for input and output.
        alignas (16) float masterAcc[2][kChunk] = {};
        alignas (16) float recAcc[2][kChunk] = {};
        for (int c = 0; c < n; ++c)
        {
            Work& k = w[c];
            // A channel needs both sides; with one missing it adds nothing and keeps the peaks it
            // had.
            if (k.inL == nullptr || k.inR == nullptr)
                continue;
            // Passing null for the recording bus is how REC off reaches mixChannel; the master
            // gets the channel either way.
            k.peakLeft = mixChannel (k.inL + start, k, kSmoothPanLeft, masterAcc[0], k.rec ? recAcc[0] : nullptr, k.peakLeft, m);
            k.peakRight = mixChannel (k.inR + start, k, kSmoothPanRight, masterAcc[1], k.rec ? recAcc[1] : nullptr, k.peakRight, m);
        }
        const int outs = recBus ? 4 : 2;
        // Saturation bends the unclipped sum; the meters then read what leaves the bus.
        if (post == kPostProcessSaturation)
        {
            // Holds the gained but unclamped bus signal for tanh. The peaks busOutput returns here
            // are dropped, and peakOf measures the bent signal instead.
            alignas (16) float bent[4][kChunk];
            busOutput (masterAcc[0], master, kSmoothPanLeft, bent[0], 0.0f, m, false);
            busOutput (masterAcc[1], master, kSmoothPanRight, bent[1], 0.0f, m, false);
            if (recBus)
            {
                busOutput (recAcc[0], bus, kSmoothPanLeft, bent[2], 0.0f, m, false);
                busOutput (recAcc[1], bus, kSmoothPanRight, bent[3], 0.0f, m, false);
            }
            for (int o = 0; o < outs; ++o)
            {
                saturate (bent[o], m);
                std::memcpy (out[o] + start, bent[o], sizeof (float) * static_cast<size_t> (m));
            }
            master.peakLeft = peakOf (bent[0], master.peakLeft, m);
            master.peakRight = peakOf (bent[1], master.peakRight, m);
            if (recBus)
            {
                bus.peakLeft = peakOf (bent[2], bus.peakLeft, m);
                bus.peakRight = peakOf (bent[3], bus.peakRight, m);
            }
            // Skips the direct path below, which would overwrite the saturated output.
            continue;
        }
        master.peakLeft = busOutput (masterAcc[0], master, kSmoothPanLeft, out[0] + start, master.peakLeft, m, clip);
        master.peakRight = busOutput (masterAcc[1], master, kSmoothPanRight, out[1] + start, master.peakRight, m, clip);
        if (recBus)
        {
            bus.peakLeft = busOutput (recAcc[0], bus, kSmoothPanLeft, out[2] + start, bus.peakLeft, m, clip);
            bus.peakRight = busOutput (recAcc[1], bus, kSmoothPanRight, out[3] + start, bus.peakRight, m, clip);
        }
    }

    // The glide positions carry over to the next block, so a fade longer than one block continues
    // without a step. The stored peaks include those held from earlier blocks.
    for (int r = 0; r < nRecords; ++r)
    {
        Meter& s = meters[r];
        const Work& k = w[r];
        smoothing[r].volume = k.smoothed[kSmoothVolume];
        smoothing[r].panLeft = k.smoothed[kSmoothPanLeft];
        smoothing[r].panRight = k.smoothed[kSmoothPanRight];
        s.peakLeft.store (k.peakLeft, kRelaxed);
        s.peakRight.store (k.peakRight, kRelaxed);
    }
}
