#include "DizezuZovevavo/src/CDizezuZovevavo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const ParameterRecord CDizezuZovevavo::kParameters[kNumParameters] = {
    {2, "Reduction/Extraction", "", 0, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0},
    {2, "On/Off", "", 0, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0},
    {1, "Beam Type", "", 0, 1.0f, 0.0f, 5.0f, 0.0f, 0, 0, 0},
    {0, "Beam Width", "", 0, 0.01f, 0.1f, 1.0f, 0.4f, 0, 0, 0},
    {0, "Beam Direction", "", 0, 0.01f, -2.0f, 2.0f, 0.0f, 0, 0, 0},
    {0, "Beam Gain", "", 0, 0.01f, 0.0f, 2.0f, 1.0f, 0, 0, 0},
    {0, "Band Min", "Hz", 0, 1.0f, 1.0f, 200.0f, 80.0f, 0, 0, 0},
    {0, "Band Max", "Hz", 0, 1.0f, 30.0f, 3000.0f, 1600.0f, 0, 0, 0},
    {2, "Algorithm", "", 0, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0},
    {1, "Sieve Version", "", 0, 1.0f, 1.0f, 2.0f, 2.0f, 0, 0, 0},
};

namespace
{
const char* const kBeamTypeNames[] = {"Beam", "Dip", "Left Shelf", "Right Shelf", "Beam 2", "Dip 2"};

// The band texts use this fixed factor (not 44100 / 8192), whatever the sample rate.
constexpr double kBinToHz = 5.3833;

bool inRange (VstInt32 index) noexcept
{
    return index >= 0 && index < CDizezuZovevavo::kNumParameters;
}

int roundedPercent (float v) noexcept
{
    return static_cast<int> (std::floor (static_cast<double> (v) * 100.0 + 0.5));
}
} // namespace

CDizezuZovevavo::CDizezuZovevavo (audioMasterCallback audioMaster) : CNQFXVst (audioMaster)
{
    ring[0].reset (new float[kLatency]);
    ring[1].reset (new float[kLatency]);
    setNumInputs (2);
    setNumOutputs (2);
    setUniqueID (makeFourCC ('Q', 'T', 'G', 'C'));
    setInitialDelay (kLatency);
    for (VstInt32 i = 0; i < kNumParameters; ++i)
        setValue (i, kParameters[i].defaultValue);
    resumeImpl();
}

CDizezuZovevavo::~CDizezuZovevavo() = default;

void CDizezuZovevavo::clearProcessingState() noexcept
{
    std::memset (ring[0].get(), 0, sizeof (float) * kLatency);
    std::memset (ring[1].get(), 0, sizeof (float) * kLatency);
}

void CDizezuZovevavo::resumeImpl() noexcept
{
    // The ring position is kept, so frames keep their phase across a resume.
    clearProcessingState();
}

void CDizezuZovevavo::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr)
        return;
    // The spectral stage is not built yet: the music leaves unchanged, at the announced latency,
    // so the player's alignment already holds.
    std::int32_t position = ringPosition;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float x = in[c] != nullptr ? in[c][i] : 0.0f;
            const float delayed = ring[c][position];
            ring[c][position] = x;
            if (out[c] != nullptr)
                out[c][i] = delayed;
        }
        position = (position + 1) & (kLatency - 1);
    }
    ringPosition = position;
}

void CDizezuZovevavo::setValue (VstInt32 index, float value) noexcept
{
    if (!inRange (index))
        return;
    version.store (2, std::memory_order_relaxed);
    const ParameterRecord& record = kParameters[index];
    const float v = clampToRange (value, record.min, record.max);
    switch (index)
    {
        case kExtraction: extraction.store (v >= 0.5f, std::memory_order_relaxed); break;
        case kOn: on.store (v >= 0.5f, std::memory_order_relaxed); break;
        case kBeamType: beamType.store (static_cast<std::int32_t> (v), std::memory_order_relaxed); break;
        case kBeamWidth: beamWidth.store (v, std::memory_order_relaxed); break;
        case kBeamDirection: beamDirection.store (v, std::memory_order_relaxed); break;
        case kBeamGain: beamGain.store (v, std::memory_order_relaxed); break;
        case kBandMin:
        {
            const auto lo = static_cast<std::int32_t> (v);
            bandMin.store (lo, std::memory_order_relaxed);
            if (bandMax.load (std::memory_order_relaxed) < lo)
                bandMax.store (lo, std::memory_order_relaxed);
            break;
        }
        case kBandMax:
        {
            const auto hi = static_cast<std::int32_t> (v);
            const std::int32_t lo = bandMin.load (std::memory_order_relaxed);
            bandMax.store (hi < lo ? lo : hi, std::memory_order_relaxed);
            break;
        }
        case kSmooth: smooth.store (v >= 0.5f, std::memory_order_relaxed); break;
        case kVersion: version.store (static_cast<std::int32_t> (v), std::memory_order_relaxed); break;
        default: break;
    }
}

void CDizezuZovevavo::getValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr || !inRange (index))
        return;
    switch (index)
    {
        case kExtraction: *out = extraction.load() ? 1.0f : 0.0f; break;
        case kOn: *out = on.load() ? 1.0f : 0.0f; break;
        case kBeamType: *out = static_cast<float> (beamType.load()); break;
        case kBeamWidth: *out = beamWidth.load(); break;
        case kBeamDirection: *out = beamDirection.load(); break;
        case kBeamGain: *out = beamGain.load(); break;
        case kBandMin: *out = static_cast<float> (bandMin.load()); break;
        case kBandMax: *out = static_cast<float> (bandMax.load()); break;
        case kSmooth: *out = smooth.load() ? 1.0f : 0.0f; break;
        case kVersion: *out = static_cast<float> (version.load()); break;
        default: break;
    }
}

void CDizezuZovevavo::getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept
{
    // The record has no flag fields: fields above 7 write nothing.
    answerParameterInfo (kParameters, kNumParameters, index, field, out, kFieldDefault);
}

void CDizezuZovevavo::getCount (VstInt32, VstInt32* out) noexcept
{
    if (out != nullptr)
        *out = kNumCountedParameters;
}

void CDizezuZovevavo::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr || !inRange (index))
        return;
    constexpr std::size_t size = kValueTextBytes;
    switch (index)
    {
        case kExtraction: copyStringBounded (out, size, extraction.load() ? "Extraction" : "Reduction"); break;
        case kOn: copyStringBounded (out, size, on.load() ? "On" : "Off"); break;
        case kBeamType:
        {
            const std::int32_t t = beamType.load();
            copyStringBounded (out, size, t >= 0 && t <= 5 ? kBeamTypeNames[t] : "");
            break;
        }
        case kBeamWidth: std::snprintf (out, size, "%d%%", roundedPercent (beamWidth.load())); break;
        case kBeamDirection:
        {
            const int c = roundedPercent (beamDirection.load());
            if (c == 0)
                std::snprintf (out, size, "C%03d", c);
            else if (c < 0)
                std::snprintf (out, size, "L%03d", -c);
            else
                std::snprintf (out, size, "R%03d", c);
            break;
        }
        case kBeamGain: std::snprintf (out, size, "%d%%", roundedPercent (beamGain.load())); break;
        case kBandMin: std::snprintf (out, size, "%.2f Hz", bandMin.load() * kBinToHz); break;
        case kBandMax: std::snprintf (out, size, "%.2f Hz", bandMax.load() * kBinToHz); break;
        case kSmooth: copyStringBounded (out, size, smooth.load() ? "Smooth" : "Strong"); break;
        case kVersion: copyStringBounded (out, size, version.load() == 1 ? "v1.0.0" : "v2.0.0"); break;
        default: break;
    }
}

void CDizezuZovevavo::setParameterImpl (VstInt32 index, float t, VstInt32) noexcept
{
    if (!inRange (index))
        return;
    const ParameterRecord& record = kParameters[index];
    const auto v = static_cast<float> (denormalizeInRange (t, record.min, record.max));
    setValue (index, clampToRange (v, record.min, record.max));
}

float CDizezuZovevavo::getParameterImpl (VstInt32 index) noexcept
{
    if (!inRange (index))
        return 0.0f;
    float v = 0.0f;
    getValue (index, &v);
    const ParameterRecord& record = kParameters[index];
    return static_cast<float> (normalizeInRange (v, record.min, record.max));
}

void CDizezuZovevavo::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    getValueText (index, text);
}

void CDizezuZovevavo::getParameterNameImpl (VstInt32 index, char* text) noexcept
{
    if (text != nullptr && inRange (index))
        copyStringBounded (text, kNameBytes, kParameters[index].name);
}
